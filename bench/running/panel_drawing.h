// Drawing a panel file as the simulator would show it: each module its
// places name is loaded once, with one instance per place (all of them share
// the module's state), set to the cruise state and any further tokens, run
// for two frames with every other module, and drawn into its places. What the
// simulator would simply not show (a module it cannot find, a gauge name the
// module does not hold, a module that fails) becomes a labelled placeholder
// and a note.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/run_steps.h"
#include "panels/panel_model.h"
#include "render/gauge_image.h"
#include "running/live_panel.h"
#include "running/panel_warnings.h"

namespace bench::running {

struct PanelDrawingOptions {
  std::filesystem::path panel_folder;                // holds the backgrounds; searched first for modules
  std::vector<std::filesystem::path> gauge_folders;  // searched for modules next, in this order
  WindowChoice windows;
  std::vector<host::SetToken> settings;  // set after the cruise state
  // Opens a module file; each module file the places name is opened once.
  std::function<std::unique_ptr<host::ModuleSession>(const std::filesystem::path&)> open =
      [](const std::filesystem::path& module) { return worker::open_module(module); };
  // Told each thing that is not drawn or not found, and why, one line each.
  std::function<void(const std::string&)> note = [](const std::string&) {};
};

struct PanelPicture {
  render::GaugeImage picture;
  bool anything_drawn = false;  // a gauge, a background bitmap or a background colour
  std::vector<PanelWarning> warnings;  // of the windows drawn
};

PanelPicture draw_panel(const panels::PanelFile& panel, const PanelDrawingOptions& options);

}  // namespace bench::running
