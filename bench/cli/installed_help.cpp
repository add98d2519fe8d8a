/*
 * Replaces source-tree paths in help text with installed ones. The formatter looks up both folders
 * once, when it is built, and passes each help text CLI11 makes through with_installed_paths,
 * which asks installed_folder about one path-like word at a time.
 */
#include "cli/installed_help.h"

#include <utility>

#include "cli/installed_data.h"

namespace bench::cli {
namespace {

bool in_path(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == '/';
}

// The installed folder of a source-tree path, or nothing when it is not one the bench installs.
std::optional<std::filesystem::path> installed_folder(std::string_view path,
                                                      const std::optional<std::filesystem::path>& data,
                                                      const std::optional<std::filesystem::path>& documentation) {
  // The folder returned may itself be empty, when nothing is installed; the caller then keeps the
  // word as written.
  if (path == "README.md" || path.ends_with("/README.md") || path.starts_with("docs/")) return documentation;
  if (path.starts_with("feeds/")) return data;
  return std::nullopt;
}

}  // namespace

std::string with_installed_paths(std::string_view text, const std::optional<std::filesystem::path>& data,
                                 const std::optional<std::filesystem::path>& documentation) {
  std::string result;
  size_t at = 0;
  while (at < text.size()) {
    if (!in_path(text[at])) {
      result += text[at++];
      continue;
    }
    // The character at this position is already known to belong to a path, so end moves at least
    // one further and the outer loop always advances.
    size_t end = at;
    while (end < text.size() && in_path(text[end])) ++end;
    // For "docs/commands.md." the word looked up is docs/commands.md, and the dot is added back
    // after the replacement.
    size_t path_end = end;
    while (path_end > at && text[path_end - 1] == '.') --path_end;  // a sentence's full stop
    const std::string_view word = text.substr(at, path_end - at);
    const auto folder = installed_folder(word, data, documentation);
    result += folder ? (*folder / word).string() : std::string(word);
    result += text.substr(path_end, end - path_end);
    at = end;
  }
  return result;
}

InstalledHelpFormatter::InstalledHelpFormatter()
    : data_(installed_data_folder()), documentation_(installed_documentation_folder()) {}

std::string InstalledHelpFormatter::make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const {
  return with_installed_paths(CLI::Formatter::make_help(app, std::move(name), mode), data_, documentation_);
}

}  // namespace bench::cli
