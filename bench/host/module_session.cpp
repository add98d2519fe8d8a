/*
 * Runs frames in several sessions as one step: every session is started before any is waited for,
 * and a ModuleError from either half is kept at that session's index while the others carry on.
 */
#include "host/module_session.h"

namespace bench::host {

std::vector<std::optional<std::string>> run_frames_together(std::span<ModuleSession* const> sessions, int count) {
  std::vector<std::optional<std::string>> errors(sessions.size());
  std::vector<bool> started(sessions.size());
  for (size_t i = 0; i < sessions.size(); ++i) {
    try {
      sessions[i]->start_frames(count);
      started[i] = true;
    } catch (const model::ModuleError& error) {
      errors[i] = error.what();
    }
  }
  for (size_t i = 0; i < sessions.size(); ++i) {
    // A session whose start threw has nothing to finish, and its error must stay as recorded.
    if (!started[i]) continue;
    try {
      sessions[i]->finish_frames();
    } catch (const model::ModuleError& error) {
      errors[i] = error.what();
    }
  }
  return errors;
}

}  // namespace bench::host
