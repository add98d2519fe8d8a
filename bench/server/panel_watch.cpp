/*
 * Detects edits by comparing each file's current stamp with the one last seen, which is then
 * replaced, so that a change is reported once; the set of backgrounds can be swapped without
 * losing a pending change.
 */
#include "server/panel_watch.h"

namespace bench::server {

FileStamp file_stamp(const std::filesystem::path& file) {
  std::error_code error;
  const auto time = std::filesystem::last_write_time(file, error);
  const auto size = std::filesystem::file_size(file, error);
  return {error ? std::filesystem::file_time_type{} : time, error ? 0 : size};
}

// The stamp is taken from the member because the parameter is already moved from; panel_file_ must
// stay declared before panel_stamp_.
PanelWatch::PanelWatch(std::filesystem::path panel_file)
    : panel_file_(std::move(panel_file)), panel_stamp_(file_stamp(panel_file_)) {}

void PanelWatch::watch_backgrounds(const std::vector<std::filesystem::path>& files) {
  std::map<std::filesystem::path, FileStamp> watched;
  for (const auto& file : files) {
    // One watched already keeps what was last seen of it, so that a change since is not missed.
    const auto known = backgrounds_.find(file);
    watched.emplace(file, known != backgrounds_.end() ? known->second : file_stamp(file));
  }
  backgrounds_ = std::move(watched);
}

bool PanelWatch::changed(const std::filesystem::path& file, FileStamp& known) {
  const FileStamp now = file_stamp(file);
  if (now == known) return false;
  known = now;
  return true;
}

PanelWatch::Changes PanelWatch::look() {
  Changes changes{.panel_file = changed(panel_file_, panel_stamp_)};
  // |= does not short-circuit, so each stamp is refreshed; stopping at the first change would
  // report the others at later looks.
  for (auto& [file, stamp] : backgrounds_) changes.backgrounds |= changed(file, stamp);
  return changes;
}

}  // namespace bench::server
