#include "panel_command.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "cruise_state.h"
#include "gauge_renderer.h"
#include "open_module.h"
#include "panel_picture.h"
#include "printable.h"

namespace bench {
namespace {

struct PanelOptions {
  std::string directory;
  std::string png;
};

std::vector<std::filesystem::path> modules_in(const std::filesystem::path& directory) {
  if (!std::filesystem::is_directory(directory))
    throw std::runtime_error(fmt::format("panel: {} is not a directory", directory.string()));
  std::vector<std::filesystem::path> modules;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (entry.path().extension() == ".gau") modules.push_back(entry.path());
  }
  std::sort(modules.begin(), modules.end());
  return modules;
}

void draw_panel(const PanelOptions& options) {
  const std::vector<std::filesystem::path> modules = modules_in(options.directory);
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
  if (!any_drawn) throw std::runtime_error(fmt::format("panel: no module in {} could be drawn", options.directory));
  compose_panel(gauges).save_png(options.png);
}

}  // namespace

void add_panel_command(CLI::App& app) {
  auto options = std::make_shared<PanelOptions>();
  auto* command = app.add_subcommand("panel", "Draw every module of a directory on one panel, cruising");
  command->add_option("directory", options->directory, "the directory of .gau modules")->required();
  command->add_option("--png", options->png, "the PNG file to write")->required();
  command->callback([options] { draw_panel(*options); });
}

}  // namespace bench
