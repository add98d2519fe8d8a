// The JSON the HTTP API sends about a live panel: what does not change from
// frame to frame (GET /api/panel) and the latest frame (GET /api/state, and
// each `frame` event of the stream). The fields are documented in
// docs/http-api.md; the page ignores what it does not know, so they only grow.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "running/live_panel.h"
#include "running/reactions.h"

namespace bench::server {

// One key event in the server's log.
struct LoggedKeyEvent {
  uint64_t frame = 0;
  double time = 0;
  std::string module;
  model::KeyEvent event;
  std::string name;      // the reaction table's name for it; empty when it has none
  std::string reaction;  // what the bench did: the reaction's description, or "none"
};

// What the server keeps of a module beyond the panel's own view of it.
struct ModuleRecord {
  std::vector<uint32_t> tokens;             // looked up in its first frame, each once, in order
  std::vector<model::KeyEvent> latest_key_events;  // sent since the frame before the latest
  std::deque<std::string> faults;           // the latest ones
  std::optional<double> frame_ms;           // processor time per frame, smoothed
  bool failed = false;                      // as last told to the page
  int loads = 1;                            // times opened: 1, and one more for each restart
};

struct PanelView {
  const running::LivePanel& panel;
  const std::map<const running::LiveModule*, ModuleRecord>& records;
  double rate = 60;
};

nlohmann::ordered_json panel_json(const PanelView& view, const running::ReactionTable& reactions);

struct FrameView {
  uint64_t frame = 0;
  double time = 0;
  const std::map<uint32_t, double>& tokens;  // as the frame ran with them
  const std::deque<LoggedKeyEvent>& key_events;
};

nlohmann::ordered_json state_json(const PanelView& view, const FrameView& frame);

// The panel's windows on a screen of `screen` pixels, as `panel --screen`
// places them (GET /api/screen): in the order they are drawn, the main window
// first, each with its box on the screen and whether it is shown at start.
nlohmann::ordered_json screen_json(const running::LivePanel& panel, panels::PixelSize screen);

// "/api/module/Tarvik_Oil/bitmap/4352.png": where the page fetches a module's bitmap.
std::string bitmap_url(const std::string& module, int32_t resource, std::string_view reading = "");

// A bitmap of an element, as bitmap_url names it.
struct ElementBitmap {
  int32_t resource = 0;
  std::string_view reading;  // "", "window" or "overlay"
};
// Every bitmap the page fetches to paint `element`, as GET /api/panel names
// them, in this order: its own (none for a string), then an icon's pictures,
// or a moving image's or sprite's mask read for the window and for the overlay.
std::vector<ElementBitmap> element_bitmaps(const model::Element& element);

// "/api/window/0/background.png": where the page fetches window 0's background.
std::string window_background_url(size_t window);

}  // namespace bench::server
