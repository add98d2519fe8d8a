/*
 * Decides what a path given by the user stands for and opens it as a live panel. `find_panel`
 * settles on either a panel file or a folder of modules, and the functions that take its result
 * branch on that choice. A path that fits neither ends in a PanelError that names it.
 */
#include "panel_argument.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "file_lookup.h"
#include "folder_panel.h"
#include "module_loader.h"
#include "panel_reader.h"

namespace bench::panels {

PanelArgument find_panel(const std::filesystem::path& given) {
  const std::string name = given.string();
  std::error_code error;
  const auto status = std::filesystem::status(given, error);
  // Tested before `error`, which a missing path can set as well; the other order would lose the
  // longer message.
  if (status.type() == std::filesystem::file_type::not_found)
    throw PanelError(
        fmt::format("{}: no such file or folder; expected a panel file ({}), a folder holding one, or a "
                    "folder of .gau modules",
                    name, panel_file_name));
  if (error) throw PanelError(fmt::format("{}: {}", name, error.message()));
  if (status.type() == std::filesystem::file_type::directory) {
    const std::array folder{given};
    // A panel file wins over modules in the same folder, and its name is matched in any letter
    // case.
    if (auto file = find_file(folder, panel_file_name)) return {.given = given, .panel_file = *file};
    if (!modules_in(given).empty()) return {.given = given, .module_folder = given};
    throw PanelError(fmt::format("{}: the folder holds neither a {} nor a .gau module", name, panel_file_name));
  }
  // Pipes, devices and the like are turned away before anything tries to read them.
  if (status.type() != std::filesystem::file_type::regular)
    throw PanelError(fmt::format("{} is {}, not a panel file", name, file_kind(status.type())));
  if (looks_like_module(given))
    throw PanelError(
        fmt::format("{} is a gauge module, not a panel file; describe, run and sweep take a module, and "
                    "its folder shows every module in it in a grid",
                    name));
  return {.given = given, .panel_file = given};
}

void refuse_for_module_folder(const PanelArgument& panel, std::string_view options) {
  if (panel.is_module_folder())
    throw PanelError(fmt::format("{} is a folder of modules: {} need a panel file", panel.given.string(), options));
}

std::vector<std::filesystem::path> modules_in(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> modules;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    // A file called just ".gau" has an empty extension and is not listed.
    if (same_ignoring_case(entry->path().extension().string(), ".gau")) modules.push_back(entry->path());
  }
  // Folder order is unspecified; sorting gives the same order on each run.
  std::sort(modules.begin(), modules.end());
  return modules;
}

std::unique_ptr<LivePanel> open_live_panel(const PanelArgument& panel, LivePanelOptions options,
                                           std::string* panel_text) {
  if (panel.is_module_folder()) return open_folder_panel(panel.module_folder, std::move(options));
  std::string text = read_panel_bytes(panel.panel_file);
  PanelFile file = read_panel(text, panel.panel_file.string());
  // Handed over only after `read_panel` succeeded, so the caller's string is unchanged when it
  // throws. A module folder has no text and leaves it unchanged too.
  if (panel_text) *panel_text = std::move(text);
  for (const std::string& text : file.notes) options.note(text);
  const std::filesystem::path folder = panel.panel_file.parent_path();
  // A bare file name has an empty parent path, which stands for the current folder. This replaces
  // any folder the caller had set.
  options.panel_folder = folder.empty() ? "." : folder;
  return std::make_unique<LivePanel>(std::move(file), std::move(options));
}

}  // namespace bench::panels
