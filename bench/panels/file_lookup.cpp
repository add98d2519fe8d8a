/*
 * Walks a file name written the Windows way through folders whose names may be in another letter
 * case. The name is cut into parts once, and the parts are then followed from one search folder
 * after another until a whole walk succeeds. Steps before the last must land on a folder, the last
 * on a regular file. Errors the file system reports count as "not there", so an unreadable folder
 * only sends the search on to the next one.
 */
#include "panels/file_lookup.h"

#include <algorithm>
#include <string>
#include <vector>

namespace bench::panels {
namespace {

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

bool is_file(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

bool is_folder(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

// The entry of `folder` named `name`, in any letter case, that `wanted` accepts.
std::optional<std::filesystem::path> find_in(const std::filesystem::path& folder, std::string_view name,
                                             bool (*wanted)(const std::filesystem::path&)) {
  const std::filesystem::path exact = folder / name;
  if (wanted(exact)) return exact;
  std::vector<std::filesystem::path> matches;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    // `wanted` is asked here too, so a folder that has the file's name in another case does not
    // hide the file.
    if (model::same_ignoring_case(entry->path().filename().string(), name) && wanted(entry->path()))
      matches.push_back(entry->path());
  }
  if (matches.empty()) return std::nullopt;
  // Folder order is unspecified; the smallest path makes the choice repeatable, "VSI.GAU" before
  // "vsi.gau".
  return *std::min_element(matches.begin(), matches.end());
}

std::vector<std::string_view> path_parts(std::string_view file_name) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // "..\Gauges\VSI.gau" is cut at 2, 9 and 17, its size; `start` is then 18 and the loop ends. The
  // parts are views into `file_name`, which must outlive them.
  while (start <= file_name.size()) {
    const auto end = std::find_if(file_name.begin() + start, file_name.end(), is_separator) - file_name.begin();
    const std::string_view part = file_name.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

std::optional<std::filesystem::path> follow(const std::filesystem::path& folder,
                                            const std::vector<std::string_view>& parts) {
  std::filesystem::path at = folder;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i] == "..") {
      // Done on the text of the path: "panels/sub/.." becomes "panels/", even where "sub" is a
      // link to elsewhere.
      at = (at / "..").lexically_normal();
      if (!is_folder(at)) return std::nullopt;
      continue;
    }
    const auto next = find_in(at, parts[i], is_folder);
    if (!next) return std::nullopt;
    at = *next;
  }
  return find_in(at, parts.back(), is_file);
}

}  // namespace

std::optional<std::filesystem::path> find_file(std::span<const std::filesystem::path> folders,
                                               std::string_view file_name) {
  const std::vector<std::string_view> parts = path_parts(file_name);
  // `follow` takes `parts.back()` as a file name, so an empty list or a final ".." must stop here.
  if (is_absolute_path(file_name) || parts.empty() || parts.back() == "..") return std::nullopt;
  for (const std::filesystem::path& folder : folders) {
    if (auto found = follow(folder, parts)) return found;
  }
  return std::nullopt;
}

bool is_absolute_path(std::string_view file_name) {
  // A colon anywhere counts, so "C:VSI.gau" is absolute as well.
  return (!file_name.empty() && is_separator(file_name.front())) || file_name.find(':') != std::string_view::npos;
}

std::string_view last_path_part(std::string_view file_name) {
  const size_t separator = file_name.find_last_of("\\/");
  return separator == std::string_view::npos ? file_name : file_name.substr(separator + 1);
}

}  // namespace bench::panels
