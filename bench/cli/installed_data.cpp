/*
 * Locates the data folder from the running executable's path and offers its Gauges folder when a
 * caller names no module folders.
 */
#include "installed_data.h"

#include <system_error>

#include "own_executable.h"

namespace bench {

std::optional<std::filesystem::path> installed_data_folder() {
  const std::filesystem::path executable = own_executable();
  if (executable.empty()) return std::nullopt;
  // Passed to is_directory so that a file-system error reads as "no data folder" instead of
  // throwing.
  std::error_code error;
  // GAUGE_DATA_FROM_EXECUTABLE: the data folder relative to the installed executable's folder.
  const std::filesystem::path folder = executable.parent_path() / GAUGE_DATA_FROM_EXECUTABLE;
  if (!std::filesystem::is_directory(folder, error)) return std::nullopt;
  return folder.lexically_normal();
}

std::vector<std::filesystem::path> gauge_folders_or_installed(const std::vector<std::string>& folders) {
  // Given folders replace the installed one and are not checked here.
  if (!folders.empty()) return {folders.begin(), folders.end()};
  const auto data = installed_data_folder();
  if (!data || !std::filesystem::is_directory(*data / "Gauges")) return {};
  return {*data / "Gauges"};
}

}  // namespace bench
