/*
 * Turns the MODULE argument into the path of a file to open. A name that exists goes through
 * refuse_panel_given, which throws a UsageError for panel files and folders it recognises and
 * leaves anything else to the loader. A name that does not exist is searched for folder by folder,
 * with and without .gau, and refuse_not_found ends a failed search with an error that lists near
 * names.
 */
#include "cli/module_argument.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/installed_data.h"
#include "host/module_loader.h"
#include "host/run_steps.h"
#include "model/edit_distance.h"
#include "model/letter_case.h"
#include "panels/file_lookup.h"
#include "panels/panel_reader.h"
#include "running/panel_argument.h"

namespace bench::cli {
namespace {

// Near names listed when a module is not found.
constexpr size_t near_names_shown = 5;

bool ends_in_gau(std::string_view name) {
  // The length test comes first because size() - 4 would wrap around for a shorter name.
  return name.size() >= 4 && model::same_ignoring_case(name.substr(name.size() - 4), ".gau");
}

// How far a module's name is from the name asked for, in any letter case;
// nothing when it is not near: a few letters off, or one holding the other.
std::optional<size_t> nearness(std::string_view asked, std::string_view module) {
  const std::string a = model::lower_case(asked), b = model::lower_case(module);
  // An empty name is contained in every string and would otherwise count as near to each module.
  if (a.empty()) return std::nullopt;
  // Distance 0 puts names that contain one another at the front of the list.
  if (b.find(a) != std::string::npos || a.find(b) != std::string::npos) return 0;
  const size_t distance = model::edit_distance(a, b);
  // Allows two edits for names of up to 11 characters and a quarter of the length beyond that: 12
  // allows 3, 20 allows 5.
  if (distance <= std::max<size_t>(2, a.size() / 4)) return distance;
  return std::nullopt;
}

std::string listed(const std::vector<std::filesystem::path>& paths) {
  std::string text;
  for (const auto& path : paths) text += (text.empty() ? "" : ", ") + path.string();
  return text;
}

// Always throws. The noreturn attribute lets find_module_argument end with this call and no return
// statement.
[[noreturn]] void refuse_not_found(const std::string& stem, const std::string& file_name,
                                   const std::vector<std::filesystem::path>& folders) {
  std::vector<std::pair<size_t, std::filesystem::path>> near;
  // Counts near and other modules alike, so that the message can tell an empty folder from one
  // with no similar name.
  size_t modules = 0;
  for (const auto& folder : folders) {
    for (const auto& module : running::modules_in(folder)) {
      ++modules;
      if (const auto distance = nearness(stem, module.stem().string())) near.emplace_back(*distance, module);
    }
  }
  // Stable, so that modules at the same distance keep the order of the folders searched.
  std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string advice;
  if (!near.empty()) {
    std::vector<std::filesystem::path> names;
    for (size_t i = 0; i < near.size() && i < near_names_shown; ++i) names.push_back(near[i].second);
    advice = "; near it: " + listed(names);
  } else {
    advice =
        modules == 0 ? "; no .gau module is there" : fmt::format("; none of the {} modules there is near it", modules);
  }
  throw host::UsageError(
      fmt::format("module {}: no such file: {} in {}, in any letter case{}", stem, file_name, listed(folders), advice));
}

// A file or folder that exists but is no module, told for what it is.
void refuse_panel_given(const std::filesystem::path& given) {
  // Returning normally means the path is not refused here, and the loader gets to judge it.
  std::error_code error;
  if (std::filesystem::is_directory(given, error)) {
    running::PanelArgument panel;
    try {
      panel = running::find_panel(given);
    } catch (const std::exception&) {
      return;  // neither a panel's folder nor one of modules: the loader says what it is
    }
    if (!panel.is_module_folder())
      throw host::UsageError(
          fmt::format("{} is a directory holding a panel file, not a module file; panel, serve and replay take it",
                      given.string()));
    std::vector<std::filesystem::path> names;
    for (const auto& module : running::modules_in(given)) {
      // Stops at the limit; the message below adds "..." when the folder holds more modules than
      // were listed.
      if (names.size() == near_names_shown) break;
      names.push_back(module.filename());
    }
    throw host::UsageError(
        fmt::format("{} is a directory of modules, not a module file; name one of them ({}{}), or give "
                    "the directory to panel or serve",
                    given.string(), listed(names), names.size() < running::modules_in(given).size() ? ", ..." : ""));
  }
  if (!std::filesystem::is_regular_file(given, error) || host::looks_like_module(given)) return;
  // The .cfg extension is enough by itself, even if reading fails below; with another extension
  // the file has to yield a window or an alias.
  bool panel_file = model::same_ignoring_case(given.extension().string(), ".cfg");
  try {
    const panels::PanelFile read = panels::read_panel_file(given);
    panel_file = panel_file || !read.windows.empty() || !read.alias.empty();
  } catch (const std::exception&) {
    // not a panel file either: the loader says what it is
  }
  if (panel_file)
    throw host::UsageError(
        fmt::format("{} is a panel file, not a gauge module; panel, serve and replay take it, and "
                    "describe, run and sweep a module it names",
                    given.string()));
}

}  // namespace

std::filesystem::path find_module_argument(const std::string& given) {
  const std::filesystem::path path(given);
  std::error_code error;
  // symlink_status does not follow links, so a link whose target is gone still counts as existing
  // and is returned instead of starting a search.
  if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
    refuse_panel_given(path);
    return path;
  }
  const std::string name = path.filename().string();
  std::vector<std::filesystem::path> folders{path.parent_path().empty() ? "." : path.parent_path()};
  // Installed modules are searched for a bare name only; a name with a folder in it is looked for
  // in that folder alone.
  if (!path.has_parent_path()) {
    for (const auto& installed : gauge_folders_or_installed({})) folders.push_back(installed);
  }
  // The name as given is tried before the one with .gau, and both are tried in one folder before
  // the next: "fuel", then "fuel.gau".
  std::vector<std::string> names{name};
  if (!ends_in_gau(name)) names.push_back(name + ".gau");
  for (const auto& folder : folders) {
    const std::filesystem::path one[] = {folder};
    for (const std::string& candidate : names) {
      if (auto found = panels::find_file(one, candidate)) return *found;
    }
  }
  // names.back() is the form that ends in .gau, whichever way the name was given.
  refuse_not_found(ends_in_gau(name) ? name.substr(0, name.size() - 4) : name, names.back(), folders);
}

}  // namespace bench::cli
