/*
 * Turns the path given to a command into either one panel file or one folder of modules, then
 * opens the result as a live panel. find_panel sorts the path by what is on disk and, for a panel
 * file, follows its aliases to the file that is finally read. The outcome travels in a
 * PanelArgument whose module_folder is filled only for a module folder, and open_live_panel
 * branches on that. Problems found on the way are thrown as PanelError with the path in the
 * message.
 */
#include "running/panel_argument.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "host/module_loader.h"
#include "panels/file_lookup.h"
#include "panels/panel_reader.h"
#include "running/folder_panel.h"

namespace bench::running {
namespace {

// Aliases may lead to a panel that has one itself; a few steps are plenty.
constexpr int most_aliases = 4;

// The panel file `panel` stands for: itself, or where its alias leads.
PanelArgument follow_aliases(PanelArgument panel) {
  // The loop ends only by return or throw. Steps 0 to 3 each follow one alias, so a fifth file
  // that still has an alias is refused, which also stops files that name each other.
  for (int step = 0;; ++step) {
    panels::PanelFile file;
    try {
      file = panels::read_panel_file(panel.panel_file);
    } catch (const std::exception&) {
      return panel;  // the command that reads it tells what is wrong with it
    }
    if (file.alias.empty()) return panel;
    // Built before panel_file is replaced below, so the message and the note name the file that
    // holds the alias, not the one it leads to.
    const std::string where = fmt::format("{}:{}: [fltsim] alias={}", panel.panel_file.string(), file.alias_line,
                                          panels::printable(file.alias));
    if (step == most_aliases)
      throw PanelError(fmt::format("{}: more than {} aliases in a row (do they lead in a circle?)", where, most_aliases));
    // The path is made absolute first because a bare "panel.cfg" has no parents to climb. For
    // Aircraft/B/panel/panel.cfg the three steps up give Aircraft, where alias=Other\panel leads
    // to Aircraft/Other/panel/panel.cfg.
    const std::filesystem::path aircraft_folders =
        std::filesystem::absolute(panel.panel_file).lexically_normal().parent_path().parent_path().parent_path();
    const std::array folders{aircraft_folders};
    // An absolute alias is not looked up at all and ends in the same error as one that leads
    // nowhere.
    const auto aliased = panels::is_absolute_path(file.alias)
                             ? std::nullopt
                             : panels::find_file(folders, file.alias + "\\" + std::string(panel_file_name));
    if (!aliased)
      throw PanelError(fmt::format(
          "{}: the file says to use the panel folder of another aircraft, and there is no {} there (the path is "
          "taken from {}, the folder that holds the aircraft folders, as the simulator takes it)",
          where, panel_file_name, aircraft_folders.string()));
    panel.notes.push_back(fmt::format("{}: the panel is that of {}{}", where, aliased->string(),
                                      file.windows.empty() ? "" : "; this file's own windows are not read"));
    panel.panel_file = *aliased;
  }
}

}  // namespace

PanelArgument find_panel(const std::filesystem::path& given) {
  const std::string name = given.string();
  std::error_code error;
  const auto status = std::filesystem::status(given, error);
  // Tested before the error code, since a missing path may set that too and would then get the
  // system's message without the list of what is expected.
  if (status.type() == std::filesystem::file_type::not_found)
    throw PanelError(
        fmt::format("{}: no such file or folder; expected a panel file ({}), a folder holding one, or a "
                    "folder of .gau modules",
                    name, panel_file_name));
  if (error) throw PanelError(fmt::format("{}: {}", name, error.message()));
  if (status.type() == std::filesystem::file_type::directory) {
    const std::array folder{given};
    // The panel file is looked for before the modules, so a folder holding both opens as a panel,
    // not as a grid.
    if (auto file = panels::find_file(folder, panel_file_name)) return follow_aliases({.given = given, .panel_file = *file});
    // panel_file stays empty here; is_module_folder() must be asked before it is used.
    if (!modules_in(given).empty()) return {.given = given, .module_folder = given};
    throw PanelError(fmt::format("{}: the folder holds neither a {} nor a .gau module", name, panel_file_name));
  }
  if (status.type() != std::filesystem::file_type::regular)
    throw PanelError(fmt::format("{} is {}, not a panel file", name, host::file_kind(status.type())));
  // A module is a regular file too, so it has to be turned away before the last line, which takes
  // a regular file of whatever name as a panel file.
  if (host::looks_like_module(given))
    throw PanelError(
        fmt::format("{} is a gauge module, not a panel file; describe, run and sweep take a module, and "
                    "its folder shows every module in it in a grid",
                    name));
  return follow_aliases({.given = given, .panel_file = given});
}

void refuse_for_module_folder(const PanelArgument& panel, std::string_view options) {
  if (panel.is_module_folder())
    throw PanelError(fmt::format("{} is a folder of modules: {} need a panel file", panel.given.string(), options));
}

std::vector<std::filesystem::path> modules_in(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> modules;
  std::error_code error;
  // A folder that cannot be opened gives no entries, and an error part of the way through ends the
  // loop with the modules found so far.
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    if (model::same_ignoring_case(entry->path().extension().string(), ".gau")) modules.push_back(entry->path());
  }
  // Directory order is unspecified; sorting keeps the result the same from run to run.
  std::sort(modules.begin(), modules.end());
  return modules;
}

std::unique_ptr<LivePanel> open_live_panel(const PanelArgument& panel, LivePanelOptions options,
                                           std::string* panel_text) {
  // On this path panel_text is left untouched, as there is no panel file to copy.
  if (panel.is_module_folder()) return open_folder_panel(panel.module_folder, std::move(options));
  std::string text = panels::read_panel_bytes(panel.panel_file);
  // Parsed before the text is moved out below; if reading throws, the caller's panel_text keeps
  // its old content.
  panels::PanelFile file = panels::read_panel(text, panel.panel_file.string());
  if (panel_text) *panel_text = std::move(text);
  // The aliases are told first, then the notes of the file they led to. Both loops must come
  // before options is moved into the panel.
  for (const std::string& text : panel.notes) options.note(text);
  for (const std::string& text : file.notes) options.note(text);
  const std::filesystem::path folder = panel.panel_file.parent_path();
  // A bare file name has an empty parent path, which stands for the current folder.
  options.panel_folder = folder.empty() ? "." : folder;
  return std::make_unique<LivePanel>(std::move(file), std::move(options));
}

}  // namespace bench::running
