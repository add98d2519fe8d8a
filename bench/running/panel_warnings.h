// The warnings of a laid-out panel: what is most likely a designer's slip,
// worth failing a build on (`panel --strict`), unlike the reader's notes about
// keys the bench does not use. A gauge outside its window or partly so, two
// gauges overlapping, a module or gauge name not found, two lines with one
// gauge number.
//
// What counts of a gauge's box is the part its background shows in (the
// bounds of its pixels that are not transparent: a turn coordinator's case
// below a transparent margin), once its module has been drawn. Two gauges
// overlap when those parts share more than one pixel along both axes (a
// shared edge from rounding does not count). A gauge whose part lies wholly
// inside another's is taken as drawn on that gauge's face on purpose (a knob
// over a bezel, a display in its frame) and is no warning.
//
// The warnings are a plain function of the panel model and what the lookup
// found, cheap enough to compute after every edit: no file is read.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/gauge_model.h"
#include "panels/panel_model.h"
#include "panels/window_layout.h"
#include "running/live_panel.h"

namespace bench::running {

struct PanelWarning {
  int window = 0;                   // NN of WindowNN
  std::optional<int> gauge_number;  // NN of the gaugeNN it is about; none for the window as a whole
  int line = 0;                     // the line it is about
  std::string message;              // what is wrong, without the file and line
  bool operator==(const PanelWarning&) const = default;
};

// One gauge line as laid out.
struct LaidOutGauge {
  const panels::GaugePlace* place = nullptr;
  std::optional<model::Box> box;  // none while its size is unknown (no module to give it, no w and h)
  std::optional<model::Box> visible;  // the part of box its background shows in; none: all of box
  std::string problem;     // why its module or gauge was not found; empty when it was
};

struct LaidOutWindow {
  const panels::PanelWindow* window = nullptr;
  panels::PixelSize design;
  std::vector<LaidOutGauge> gauges;
};

// In window order, each window's by line.
std::vector<PanelWarning> panel_warnings(std::span<const LaidOutWindow> windows);

// The loaded windows of a live panel, as they stand now.
std::vector<PanelWarning> panel_warnings(const LivePanel& panel);

// "panel.cfg:12: warning: ...", for a terminal or a log.
std::string warning_line(std::string_view file_name, const PanelWarning& warning);

}  // namespace bench::running
