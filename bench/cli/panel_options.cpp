/*
 * Turns the texts of --gauges, --window and --screen into checked values for the commands that
 * load a panel. Parsing only stores the texts in a PanelFileOptions, so a bad number or folder
 * goes unnoticed until a command asks for window_choice() or gauge_paths(), which throw a
 * UsageError. An empty text or list stands for an option that was not given, and each default
 * rests on that.
 */
#include "cli/panel_options.h"

#include <fmt/format.h>

#include <charconv>
#include <optional>
#include <string_view>

#include "cli/installed_data.h"
#include "host/run_steps.h"

namespace bench::cli {
namespace {

// The largest screen the bench composes, as the largest bitmap it draws.
constexpr int largest_screen_side = 8192;

// std::from_chars stops at the first character it cannot use, so the end is compared too: "12px"
// is refused, as are "", "+5" and a number too large for int. A minus sign passes, which leaves
// the range to the caller.
std::optional<int> whole_number(std::string_view text) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

}  // namespace

running::WindowChoice PanelFileOptions::window_choice() const {
  if (!screen.empty()) {
    // Without an "x" the width is the whole text and the height is nullopt, so "1600" is refused;
    // in "1600x1200x2" the height reads "1200x2" and fails as well.
    const size_t by = screen.find('x');
    const auto width = whole_number(std::string_view(screen).substr(0, by));
    const auto height = by == std::string::npos ? std::nullopt : whole_number(std::string_view(screen).substr(by + 1));
    const auto fits = [](std::optional<int> side) { return side && *side >= 1 && *side <= largest_screen_side; };
    if (!fits(width) || !fits(height))
      throw host::UsageError(fmt::format("--screen {}: expected WIDTHxHEIGHT in pixels, 1 to {} each, such as 1600x1200",
                                   screen, largest_screen_side));
    return running::OnScreen{*width, *height};
  }
  if (window.empty()) return running::MainWindow{};
  if (window == "all") return running::AllWindows{};
  // "00" and "0" both give window 0. Whether the panel has such a window is not checked here.
  const auto number = whole_number(window);
  if (!number || *number < 0)
    throw host::UsageError(fmt::format("--window {}: expected a window's number (00, 1, ...) or all", window));
  return running::OneWindow{*number};
}

std::vector<std::filesystem::path> PanelFileOptions::gauge_paths() const {
  for (const std::string& folder : gauge_folders) {
    if (!std::filesystem::is_directory(folder)) throw host::UsageError(fmt::format("--gauges {}: not a folder", folder));
  }
  return gauge_folders_or_installed(gauge_folders);
}

std::filesystem::path PanelFileOptions::panel_folder(const std::filesystem::path& panel_file) {
  // A bare "panel.cfg" has an empty parent path, which is turned into the current folder.
  const std::filesystem::path folder = panel_file.parent_path();
  return folder.empty() ? "." : folder;
}

void PanelFileOptions::refuse_for_module_folder(const running::PanelArgument& panel) const {
  if (!gauge_folders.empty() || !window.empty() || !screen.empty())
    running::refuse_for_module_folder(panel, "--gauges, --window and --screen");
}

void add_panel_file_options(CLI::App& command, PanelFileOptions& options) {
  // One value per --gauges: otherwise the list would also take the words after it, such as the
  // PANEL argument.
  command
      .add_option("--gauges", options.gauge_folders,
                  "a folder searched for modules after the panel's own; repeat it for more, searched in order; "
                  "default: the installed bench's own modules")
      ->type_name("DIR")
      ->allow_extra_args(false);
  // Kept so that --screen can exclude it; window_choice() would otherwise let --screen win
  // silently.
  auto* window = command
                     .add_option("--window", options.window,
                                 "window N (00, 1, ...) at its design size, or all windows side by side; "
                                 "default: the main window")
                     ->type_name("N|all");
  command.add_option("--screen", options.screen, "the visible windows placed on a screen of this size, in pixels")
      ->type_name("WxH")
      ->excludes(window);
}

}  // namespace bench::cli
