// The options of the commands that load a panel file (panel, replay): where
// modules are searched after the panel's own folder, and which windows are
// shown and how.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <string>
#include <vector>

#include "running/live_panel.h"
#include "running/panel_argument.h"

namespace bench::cli {

// PANEL's help, the same for every command that takes one.
inline constexpr const char* panel_argument_help =
    "a panel file (panel.cfg), a folder holding one, or a folder of .gau modules (shown in a grid)";

struct PanelFileOptions {
  std::vector<std::string> gauge_folders;
  std::string window;
  std::string screen;

  // Throws UsageError naming the option that cannot be used.
  running::WindowChoice window_choice() const;
  std::vector<std::filesystem::path> gauge_paths() const;
  // The panel file's folder, where its backgrounds are and modules are searched first.
  static std::filesystem::path panel_folder(const std::filesystem::path& panel_file);
  // Throws PanelError when `panel` is a folder of modules and any of these was given.
  void refuse_for_module_folder(const running::PanelArgument& panel) const;
};

// --gauges, --window and --screen, filling `options`.
void add_panel_file_options(CLI::App& command, PanelFileOptions& options);

}  // namespace bench::cli
