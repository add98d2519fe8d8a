// What a command's PANEL names, read the same way by every command that shows
// a panel (panel, serve, replay, and a scenario's "panel"):
//
// - a panel file;
// - a folder holding a panel.cfg (the name in any letter case): that file, as
//   the simulator reads an aircraft's panel folder;
// - a folder of .gau modules, without a panel.cfg: every module in a grid.
//
// A panel file that says `[fltsim] alias=Other\panel` stands for that other
// aircraft's panel, as in the simulator: the path is taken from the folder
// holding the aircraft folders (the panel folder's grandparent), and that
// folder's panel.cfg is the panel file, its folder the panel's folder.
//
// Anything else is refused by what it is: a module file is told as a module,
// a folder with neither as such.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "running/live_panel.h"

namespace bench::running {

struct PanelArgument {
  std::filesystem::path given;          // as the user wrote it, for messages
  std::filesystem::path panel_file;     // the panel file, when it is one
  std::filesystem::path module_folder;  // the folder, when it is a folder of modules
  std::vector<std::string> notes;       // the aliases followed to reach panel_file, one line each

  bool is_module_folder() const { return !module_folder.empty(); }
};

// The file name the simulator gives a panel folder's panel file.
inline constexpr std::string_view panel_file_name = "panel.cfg";

// Throws PanelError saying what `given` is instead and what is expected, or
// which alias leads nowhere.
PanelArgument find_panel(const std::filesystem::path& given);

// Throws PanelError "DIR is a folder of modules: OPTIONS need a panel file"
// when `panel` is a folder of modules; `options` names what the command was
// given that only a panel file can use.
void refuse_for_module_folder(const PanelArgument& panel, std::string_view options);

// The .gau files of a folder (the extension in any letter case), sorted by
// name; none when it cannot be read.
std::vector<std::filesystem::path> modules_in(const std::filesystem::path& folder);

// The panel, live: a panel file's windows as `options.windows` chooses, its
// folder searched first (its notes and the aliases followed told to
// options.note), or a folder's
// modules in a grid (options.panel_folder and windows are set here).
// `panel_text`, when given, receives the panel file's bytes as read.
std::unique_ptr<LivePanel> open_live_panel(const PanelArgument& panel, LivePanelOptions options,
                                           std::string* panel_text = nullptr);

}  // namespace bench::running
