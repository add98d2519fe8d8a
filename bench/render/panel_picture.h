// Panel pictures: gauge pictures laid out on a panel.
// - compose_panel: a folder's gauges in a grid on a dark panel, each with its
//   module's name under it.
// - compose_window: a panel window at its design size, its background
//   stretched over it and each gauge stretched into its box.
// - compose_side_by_side: several pictures in a row, each titled.
// - compose_screen: windows stretched into their places on a screen, over a
//   plain view of sky and ground.
// A gauge that could not be drawn leaves a crossed red placeholder with a label.
#pragma once

#include <gauge/bmp.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/gauge_model.h"
#include "render/gauge_image.h"

namespace bench::render {

struct PanelGauge {
  std::string name;
  std::optional<GaugeImage> picture;  // nothing: the module could not be drawn
};

GaugeImage compose_panel(const std::vector<PanelGauge>& gauges);

// A gauge in a window: its picture stretched to its box, or a placeholder
// whose label lines say what and why.
struct PlacedGauge {
  model::Box box;
  const GaugeImage* picture = nullptr;  // null: a placeholder
  std::vector<std::string> label;
};

struct WindowDrawing {
  int width = 0;
  int height = 0;
  const GaugeImage* background = nullptr;  // stretched over the whole window; may be null
  std::optional<gauge::bmp::Colour> fill;  // where there is no background; pure black stays transparent
  std::vector<PlacedGauge> gauges;         // drawn in this order, each over the ones before
};

GaugeImage compose_window(const WindowDrawing& window);

struct TitledPicture {
  std::string title;  // UTF-8, or else read as Latin-1
  const GaugeImage* picture = nullptr;
};

GaugeImage compose_side_by_side(std::span<const TitledPicture> pictures);

struct ScreenPlace {
  model::Box box;  // on the screen
  const GaugeImage* picture = nullptr;
};

GaugeImage compose_screen(int width, int height, std::span<const ScreenPlace> windows);

}  // namespace bench::render
