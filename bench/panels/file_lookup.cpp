#include "file_lookup.h"

#include <algorithm>
#include <string>
#include <vector>

namespace bench::panels {
namespace {

bool is_file(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

std::optional<std::filesystem::path> find_in(const std::filesystem::path& folder, std::string_view file_name) {
  const std::filesystem::path exact = folder / file_name;
  if (is_file(exact)) return exact;
  std::vector<std::filesystem::path> matches;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    if (same_ignoring_case(entry->path().filename().string(), file_name) && is_file(entry->path()))
      matches.push_back(entry->path());
  }
  if (matches.empty()) return std::nullopt;
  return *std::min_element(matches.begin(), matches.end());
}

}  // namespace

std::optional<std::filesystem::path> find_file(std::span<const std::filesystem::path> folders,
                                               std::string_view file_name) {
  for (const std::filesystem::path& folder : folders) {
    if (auto found = find_in(folder, file_name)) return found;
  }
  return std::nullopt;
}

}  // namespace bench::panels
