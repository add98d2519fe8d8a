/*
 * Finds installed folders by joining a relative path fixed at build time to the running
 * executable's folder, and gives nothing when no such folder exists.
 */
#include "cli/installed_data.h"

#include <system_error>

#include "model/own_executable.h"

namespace bench::cli {
namespace {

std::optional<std::filesystem::path> beside_executable(const std::filesystem::path& relative) {
  const std::filesystem::path executable = model::own_executable();
  if (executable.empty()) return std::nullopt;
  std::error_code error;
  const std::filesystem::path folder = executable.parent_path() / relative;
  // With the error_code overload, a path that cannot be examined counts as absent instead of
  // throwing.
  if (!std::filesystem::is_directory(folder, error)) return std::nullopt;
  return folder.lexically_normal();
}

}  // namespace

// GAUGE_DATA_FROM_EXECUTABLE and GAUGE_DOCUMENTATION_FROM_EXECUTABLE: the
// folders relative to the installed executable's folder.
std::optional<std::filesystem::path> installed_data_folder() { return beside_executable(GAUGE_DATA_FROM_EXECUTABLE); }

std::optional<std::filesystem::path> installed_documentation_folder() {
  return beside_executable(GAUGE_DOCUMENTATION_FROM_EXECUTABLE);
}

std::vector<std::filesystem::path> gauge_folders_or_installed(const std::vector<std::string>& folders) {
  // Folders given by the caller replace the installed one and are not checked here.
  if (!folders.empty()) return {folders.begin(), folders.end()};
  const auto data = installed_data_folder();
  if (!data || !std::filesystem::is_directory(*data / "Gauges")) return {};
  return {*data / "Gauges"};
}

}  // namespace bench::cli
