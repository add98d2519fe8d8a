#include "panel_command.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "cruise_state.h"
#include "gauge_renderer.h"
#include "open_module.h"
#include "panel_drawing.h"
#include "panel_picture.h"
#include "panel_reader.h"
#include "printable.h"
#include "run_steps.h"

namespace bench {
namespace {

// The largest screen the bench composes, as the largest bitmap it draws.
constexpr int largest_screen_side = 8192;

struct PanelOptions {
  std::string panel;
  std::string png;
  std::vector<std::string> gauge_folders;
  std::string window;
  std::string screen;
  std::vector<std::string> settings;
};

std::optional<int> whole_number(std::string_view text) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

panels::WindowChoice window_choice(const PanelOptions& options) {
  if (!options.screen.empty()) {
    const size_t by = options.screen.find('x');
    const auto width = whole_number(std::string_view(options.screen).substr(0, by));
    const auto height =
        by == std::string::npos ? std::nullopt : whole_number(std::string_view(options.screen).substr(by + 1));
    const auto fits = [](std::optional<int> side) { return side && *side >= 1 && *side <= largest_screen_side; };
    if (!fits(width) || !fits(height))
      throw UsageError(fmt::format("--screen {}: expected WIDTHxHEIGHT in pixels, 1 to {} each, such as 1600x1200",
                                   options.screen, largest_screen_side));
    return panels::OnScreen{*width, *height};
  }
  if (options.window.empty()) return panels::MainWindow{};
  if (options.window == "all") return panels::AllWindows{};
  const auto number = whole_number(options.window);
  if (!number || *number < 0)
    throw UsageError(fmt::format("--window {}: expected a window's number (00, 1, ...) or all", options.window));
  return panels::OneWindow{*number};
}

std::vector<SetToken> token_settings(const PanelOptions& options) {
  std::vector<SetToken> settings;
  for (const std::string& setting : options.settings) settings.push_back(parse_setting(setting));
  return settings;
}

std::vector<std::filesystem::path> modules_in(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> modules;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (entry.path().extension() == ".gau") modules.push_back(entry.path());
  }
  std::sort(modules.begin(), modules.end());
  return modules;
}

// A folder of modules: every one in a grid.
void draw_folder(const PanelOptions& options) {
  if (!options.gauge_folders.empty() || !options.window.empty() || !options.screen.empty())
    throw UsageError(fmt::format("panel: {} is a folder of modules; --gauges, --window and --screen need a panel file",
                                 options.panel));
  const std::vector<SetToken> settings = token_settings(options);
  const std::vector<std::filesystem::path> modules = modules_in(options.panel);
  std::vector<std::unique_ptr<ModuleSession>> sessions(modules.size());
  std::vector<std::optional<std::string>> errors(modules.size());
  const auto skip = [&](size_t gauge, const std::string& error) {
    if (!errors[gauge]) errors[gauge] = error;
    sessions[gauge].reset();
  };
  std::vector<ModuleSession*> running;
  std::vector<size_t> running_gauges;
  for (size_t gauge = 0; gauge < modules.size(); ++gauge) {
    try {
      sessions[gauge] = open_module(modules[gauge]);
      set_cruise_state(*sessions[gauge]);
      for (const SetToken& setting : settings) sessions[gauge]->set_token(setting.token, setting.value);
      sessions[gauge]->add_instance();
      running.push_back(sessions[gauge].get());
      running_gauges.push_back(gauge);
    } catch (const std::exception& error) {
      skip(gauge, error.what());
    }
  }
  // Two frames of the cruise state, every module's side by side: the first
  // frame's draw turns power_on off again, the second shows the powered gauge.
  const auto frame_errors = run_frames_together(running, 2);
  for (size_t i = 0; i < running.size(); ++i) {
    if (frame_errors[i]) skip(running_gauges[i], *frame_errors[i]);
  }

  std::vector<PanelGauge> gauges;
  bool any_drawn = false;
  for (size_t gauge = 0; gauge < modules.size(); ++gauge) {
    PanelGauge drawn{modules[gauge].stem().string(), std::nullopt};
    try {
      if (sessions[gauge]) {
        drawn.picture = GaugeRenderer(*sessions[gauge]).draw_frame(sessions[gauge]->last_frame());
        sessions[gauge]->kill_all();
        any_drawn = true;
      }
    } catch (const std::exception& error) {
      drawn.picture.reset();
      skip(gauge, error.what());
    }
    if (errors[gauge]) {
      std::cerr << "gauge-bench: panel: skipping " << printable(modules[gauge].filename().string()) << ": "
                << printable(*errors[gauge]) << "\n";
    }
    gauges.push_back(std::move(drawn));
  }
  if (!any_drawn) throw std::runtime_error(fmt::format("panel: no module in {} could be drawn", options.panel));
  compose_panel(gauges).save_png(options.png);
}

// A panel file: its windows as the simulator lays them out.
void draw_panel_file(const PanelOptions& options) {
  const auto note = [](const std::string& text) { std::cerr << "gauge-bench: panel: note: " << text << "\n"; };
  panels::PanelDrawingOptions drawing{.panel_folder = std::filesystem::path(options.panel).parent_path(),
                                      .gauge_folders = {options.gauge_folders.begin(), options.gauge_folders.end()},
                                      .windows = window_choice(options),
                                      .settings = token_settings(options),
                                      .note = note};
  if (drawing.panel_folder.empty()) drawing.panel_folder = ".";
  for (const auto& folder : drawing.gauge_folders) {
    if (!std::filesystem::is_directory(folder))
      throw UsageError(fmt::format("--gauges {}: not a folder", folder.string()));
  }
  const panels::PanelFile panel = panels::read_panel_file(options.panel);
  for (const std::string& text : panel.notes) note(text);
  const panels::PanelPicture drawn = panels::draw_panel(panel, drawing);
  if (!drawn.anything_drawn)
    throw std::runtime_error(fmt::format("panel: nothing in {} could be drawn", options.panel));
  drawn.picture.save_png(options.png);
}

}  // namespace

void add_panel_command(CLI::App& app) {
  auto options = std::make_shared<PanelOptions>();
  auto* command = app.add_subcommand(
      "panel",
      "Draw a panel file's windows as the simulator lays them out, or every module of a folder in a grid, cruising");
  command->add_option("panel", options->panel, "a panel file (panel.cfg), or a folder of .gau modules")
      ->type_name("PANEL")
      ->required();
  command->add_option("--png", options->png, "the PNG file to write")->type_name("FILE")->required();
  command
      ->add_option("--gauges", options->gauge_folders,
                   "a folder searched for modules after the panel's own; repeat it for more, searched in order")
      ->type_name("DIR")
      ->allow_extra_args(false);
  auto* window = command
                     ->add_option("--window", options->window,
                                  "window N (00, 1, ...) at its design size, or all windows side by side; "
                                  "default: the main window")
                     ->type_name("N|all");
  command->add_option("--screen", options->screen, "the visible windows placed on a screen of this size, in pixels")
      ->type_name("WxH")
      ->excludes(window);
  command->add_option("--set", options->settings, "set a token after the cruise state, such as 0x3D=95.5; repeatable")
      ->type_name("TOKEN=VALUE")
      ->allow_extra_args(false);
  command->callback([options] {
    if (std::filesystem::is_directory(options->panel)) {
      draw_folder(*options);
    } else if (std::filesystem::exists(options->panel)) {
      draw_panel_file(*options);
    } else {
      throw std::runtime_error(
          fmt::format("panel: {} is neither a panel file nor a folder of modules", options->panel));
    }
  });
}

}  // namespace bench
