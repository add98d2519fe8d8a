/*
 * Draws a PNG in one of two ways, depending on what find_panel makes of the argument. For a folder
 * of modules, draw_folder opens each one, runs them together and composes a grid, skipping those
 * that fail. For a panel file, draw_panel_file leaves the layout to running::draw_panel and
 * returns the number of warnings, which --strict turns into exit status 1. Both throw, and write
 * no picture, when nothing could be drawn.
 */
#include "cli/panel_command.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "cli/panel_options.h"
#include "host/cruise_state.h"
#include "host/run_steps.h"
#include "model/printable.h"
#include "panels/panel_reader.h"
#include "render/gauge_renderer.h"
#include "render/output_extension.h"
#include "render/panel_picture.h"
#include "running/panel_argument.h"
#include "running/panel_drawing.h"
#include "worker/open_module.h"

namespace bench::cli {
namespace {

struct PanelOptions {
  std::string panel;
  std::string png;
  PanelFileOptions panel_file;
  std::vector<std::string> settings;
  bool strict = false;
};

// Used for both kinds of panel; the settings keep their command-line order, so a later one for the
// same token is applied last.
std::vector<host::SetToken> token_settings(const PanelOptions& options) {
  std::vector<host::SetToken> settings;
  for (const std::string& setting : options.settings) settings.push_back(host::parse_setting(setting));
  return settings;
}

// A folder of modules: every one in a grid.
void draw_folder(const PanelOptions& options, const running::PanelArgument& folder) {
  options.panel_file.refuse_for_module_folder(folder);
  // Parsed before any module is opened, so that a bad setting ends the command at once instead of
  // being reported as a failure of each module.
  const std::vector<host::SetToken> settings = token_settings(options);
  const std::vector<std::filesystem::path> modules = running::modules_in(folder.module_folder);
  // sessions and errors run parallel to modules: the same index means the same module in all
  // three. A null session marks one that is not running.
  std::vector<std::unique_ptr<host::ModuleSession>> sessions(modules.size());
  std::vector<std::optional<std::string>> errors(modules.size());
  // Keeps the first error of a module and releases its session; the drawing loop below then finds
  // null and does not touch it.
  const auto skip = [&](size_t gauge, const std::string& error) {
    if (!errors[gauge]) errors[gauge] = error;
    sessions[gauge].reset();
  };
  std::vector<host::ModuleSession*> running;
  // Maps a position in running back to the module's index, as modules that failed to open are not
  // in running. If the second of three fails, this holds {0, 2}, and a frame error at position 1
  // belongs to module 2.
  std::vector<size_t> running_gauges;
  for (size_t gauge = 0; gauge < modules.size(); ++gauge) {
    try {
      sessions[gauge] = worker::open_module(modules[gauge]);
      // The cruise state comes first, so that the user's settings override it, and the instance is
      // added when both are in place.
      host::set_cruise_state(*sessions[gauge]);
      for (const host::SetToken& setting : settings) sessions[gauge]->set_token(setting.token, setting.value);
      sessions[gauge]->add_instance();
      // Reached only when the steps above succeeded, so running holds no pointer to a session that
      // skip has already released.
      running.push_back(sessions[gauge].get());
      running_gauges.push_back(gauge);
    } catch (const std::exception& error) {
      skip(gauge, error.what());
    }
  }
  // Two frames of the cruise state, every module's side by side, so that the
  // picture is of a frame past the first draw's one-off values.
  const auto frame_errors = host::run_frames_together(running, 2);
  for (size_t i = 0; i < running.size(); ++i) {
    // Releases the session, which leaves its pointer in running dangling; running must not be
    // dereferenced after this loop.
    if (frame_errors[i]) skip(running_gauges[i], *frame_errors[i]);
  }

  std::vector<render::PanelGauge> gauges;
  bool any_drawn = false;
  for (size_t gauge = 0; gauge < modules.size(); ++gauge) {
    // Added to the list with or without a picture, so that compose_panel gets one entry for each
    // module, in folder order.
    render::PanelGauge drawn{modules[gauge].stem().string(), std::nullopt};
    try {
      if (sessions[gauge]) {
        drawn.picture = render::GaugeRenderer(*sessions[gauge]).draw_frame(sessions[gauge]->last_frame());
        sessions[gauge]->kill_all();
        any_drawn = true;
      }
    } catch (const std::exception& error) {
      // Needed when kill_all throws after the drawing succeeded: a module reported as skipped
      // shows no picture.
      drawn.picture.reset();
      skip(gauge, error.what());
    }
    // Told here and not where they occur, so that the messages come in module order whichever step
    // failed.
    if (errors[gauge]) {
      std::cerr << "gauge-bench: panel: skipping " << model::printable(modules[gauge].filename().string()) << ": "
                << model::printable(*errors[gauge]) << "\n";
    }
    gauges.push_back(std::move(drawn));
  }
  // Also the result for a folder without modules, where the loops above never run.
  if (!any_drawn) throw std::runtime_error(fmt::format("panel: no module in {} could be drawn", options.panel));
  render::compose_panel(gauges).save_png(options.png);
}

// A panel file: its windows as the simulator lays them out. Returns the
// number of warnings, each told on standard error.
size_t draw_panel_file(const PanelOptions& options, const running::PanelArgument& argument) {
  const std::filesystem::path& panel_file = argument.panel_file;
  const auto note = [](const std::string& text) { std::cerr << "gauge-bench: panel: note: " << text << "\n"; };
  // Built before the panel file is read, so an error in the window choice or the settings is
  // reported first.
  const running::PanelDrawingOptions drawing{.panel_folder = PanelFileOptions::panel_folder(panel_file),
                                            .gauge_folders = options.panel_file.gauge_paths(),
                                            .windows = options.panel_file.window_choice(),
                                            .settings = token_settings(options),
                                            .note = note};
  const panels::PanelFile panel = panels::read_panel_file(panel_file);
  // Notes on finding the file and on reading it are printed before drawing starts, which can add
  // more through the note callback.
  for (const std::string& text : argument.notes) note(text);
  for (const std::string& text : panel.notes) note(text);
  const running::PanelPicture drawn = running::draw_panel(panel, drawing);
  if (!drawn.anything_drawn)
    throw std::runtime_error(fmt::format("panel: nothing in {} could be drawn", options.panel));
  // Saved before the warnings are printed and counted, so that the picture is there even when
  // --strict makes the command fail.
  drawn.picture.save_png(options.png);
  for (const running::PanelWarning& warning : drawn.warnings)
    std::cerr << running::warning_line(panel.file_name, warning) << "\n";
  return drawn.warnings.size();
}

}  // namespace

void add_panel_command(CLI::App& app) {
  // The callback holds a share of this, so that the fields CLI11 fills in are still there when it
  // runs.
  auto options = std::make_shared<PanelOptions>();
  auto* command = app.add_subcommand(
      "panel",
      "Draw a panel file's windows as the simulator lays them out, or every module of a folder in a grid, cruising");
  command->add_option("panel", options->panel, panel_argument_help)->type_name("PANEL")->required();
  command->add_option("--png", options->png, "the PNG file to write")->type_name("FILE")->required();
  add_panel_file_options(*command, options->panel_file);
  command->add_option("--set", options->settings, "set a token after the cruise state, such as 0x3D=95.5; repeatable")
      ->type_name("TOKEN=VALUE")
      ->allow_extra_args(false);
  command->add_flag("--strict", options->strict,
                    "exit with 1 when the panel has a warning, after writing the picture (for a build that must "
                    "fail on them)");
  command->footer(
      "Notes (gauge-bench: panel: note: ...) tell what the bench passed over or could not find. Warnings "
      "(FILE:LINE: warning: ...), after the notes, are what is most likely a slip in the panel file: a gauge "
      "wholly or partly outside its window, two gauges overlapping (one wholly inside another counts as drawn on "
      "its face on purpose), a module or gauge name not found, two lines with one gauge number; they cover the "
      "windows drawn (--window all for every one).\n"
      "Exit status: 0 the picture was written; 1 it was written and --strict was given and there is a warning; 2 "
      "nothing could be drawn, or the panel file cannot be read.");
  command->callback([options] {
    // Checked before the panel is looked up, so that a wrong file name is refused before any
    // module is run.
    render::expect_extension(options->png, "a PNG picture", {".png"});
    const running::PanelArgument panel = running::find_panel(options->panel);
    if (panel.is_module_folder()) {
      draw_folder(*options, panel);
    } else if (draw_panel_file(*options, panel) > 0 && options->strict) {
      // Carries only the exit status: main returns it without printing anything more, since the
      // warnings have already been told.
      throw CLI::RuntimeError(1);
    }
  });
}

}  // namespace bench::cli
