// GET /api/module/NAME/causes: what each element of a module follows at the
// panel's state now, found by probing a session of the module's own, opened
// beside the panel's, so that the live frames go on meanwhile and nothing of
// the probe shows on the panel. A probe runs thousands of frames: it runs only
// when asked, one at a time, and its answer is kept until the panel's tokens
// or the module change.
#include <fmt/format.h>

#include "reports/cause_report.h"
#include "reports/run_report.h"
#include "server/json_requests.h"
#include "server/live_server.h"

namespace bench::server {

http::HttpResponse LiveServer::module_causes(const std::string& name) {
  std::unique_lock probing(probe_mutex_, std::try_to_lock);
  if (!probing.owns_lock()) {
    http::HttpResponse busy = http::error_response(503, "another module is being probed: ask again in a moment");
    busy.headers.emplace_back("Retry-After", "1");
    return busy;
  }
  std::unique_lock lock(mutex_);
  running::LiveModule* module = find_module(name);
  if (!module || !module->running()) throw BadRequest{404, fmt::format("no running module '{}' in the panel", name)};
  const std::filesystem::path file = module->file;
  const std::map<uint32_t, double> state = panel_->tokens();
  const uint64_t frame = frame_;
  const auto record = records_.find(module);
  const int loads = record == records_.end() ? 1 : record->second.loads;
  if (const auto kept = probed_causes_.find(name); kept != probed_causes_.end() && kept->second.file == file &&
                                                   kept->second.loads == loads && kept->second.state == state)
    return json_response(kept->second.answer);
  lock.unlock();

  running::LivePanel::OpenedSession opened = panel_->open_session(file);
  if (!opened.session)
    throw BadRequest{409, fmt::format("module '{}' could not be opened again: {}", name, opened.error)};
  host::ModuleSession& session = *opened.session;
  for (const auto& [token, value] : state) session.set_token(token, value);
  std::vector<host::ElementCause> causes;
  try {
    causes = host::probe_causes(session, {.given_up = [this] {
                            std::lock_guard stopping(mutex_);
                            return stopping_;
                          }});
  } catch (const host::ProbeGivenUp&) {
    throw BadRequest{503, "the server is stopping"};
  }
  nlohmann::ordered_json answer{
      {"module", name},
      {"frame", frame},
      {"causes", reports::causes_report(causes, [&](uint32_t token) { return session.services().token(token); })}};
  opened.session.reset();  // its worker's end waited for here, with the panel let go

  lock.lock();
  probed_causes_[name] = {.file = file, .loads = loads, .state = state, .answer = answer};
  return json_response(answer);
}

}  // namespace bench::server
