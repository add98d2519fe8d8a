// What a panel configuration file says: its windows, their backgrounds and
// the places of their gauges, in the units the file gives them. Nothing here
// has been looked up yet: module and bitmap names are as written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bench::panels {

// One gauge line, gaugeNN=Module!Gauge, x, y[, w[, h]][, param].
struct GaugePlace {
  int number = 0;      // NN
  int line = 0;        // where the file gives it, for messages
  // The module's file name without ".gau", as written: a Windows path
  // relative to the panel's folder or a gauges folder ("..\Gauges\VSI").
  std::string module;
  std::string gauge;   // the gauge's name inside the module; empty (never read from a file): whichever it holds
  int x = 0;           // top-left corner in the window's design space
  int y = 0;
  // The box the gauge's background is stretched to; a missing one follows
  // the background's own size (both missing) or its aspect (one missing).
  std::optional<int> width;
  std::optional<int> height;
  std::string parameter;  // everything after the height's field, trimmed; empty when none

  // The module's name without the folders its path names.
  std::string_view module_name() const;
  bool operator==(const GaugePlace&) const = default;
};

// A gauge line whose number an earlier line of its window already gave: not read.
struct RepeatedGauge {
  int number = 0;
  int line = 0;
  int first_line = 0;  // the line that is read
  bool operator==(const RepeatedGauge&) const = default;
};

struct Colour {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const Colour&) const = default;
};

// size_mm=W[,H]: the design space in which gauge places are given.
struct DesignSize {
  int width = 0;
  std::optional<int> height;  // missing: follows the background's aspect
  bool operator==(const DesignSize&) const = default;
};

// window_pos=X[,Y] and window_size=W[,H]: fractions of the screen.
struct ScreenFractions {
  double x = 0;
  std::optional<double> y;
  bool operator==(const ScreenFractions&) const = default;
};

struct PanelWindow {
  int number = 0;  // NN of WindowNN
  std::string title;
  int line = 0;  // the line of its section, 0 when the file has none
  // Background bitmaps, Windows paths relative to the panel folder, empty
  // when not given: file= and file_1024=, the one for screens at least 1024
  // pixels wide.
  std::string file;
  std::string file_1024;
  std::optional<DesignSize> size_mm;
  std::optional<Colour> background_color;  // fill where there is no bitmap
  bool visible = true;                     // shown when the panel is loaded
  std::string ident;                       // a number or a name, as written; empty when not given
  int position = 0;                        // anchor on the screen: 0 top left ... 8 bottom right
  std::optional<ScreenFractions> window_pos;
  std::optional<ScreenFractions> window_size;
  double window_size_ratio = 1.0;
  std::vector<GaugePlace> gauges;  // gauge00 upward, to the first gap in the numbering
  std::vector<RepeatedGauge> repeated_gauges;

  bool is_main_panel() const;  // ident=MAIN_PANEL, in any letter case
  bool operator==(const PanelWindow&) const = default;
};

struct PanelFile {
  std::string file_name;             // as the reader was given it, for messages
  std::vector<PanelWindow> windows;  // Window00 upward, to the first gap in [Window Titles]
  // [fltsim] alias=: the file says to use another aircraft's panel folder, a
  // Windows path relative to the folder that holds the aircraft's folder.
  // Empty when it does not.
  std::string alias;
  int alias_line = 0;
  // What the reader passed over, one line each, "panel.cfg:12: ...": keys and
  // sections the bench does not use (each named once), repeated keys and
  // sections, numbering after a gap.
  std::vector<std::string> notes;

  // The window the simulator spans over the screen: the first whose ident is
  // MAIN_PANEL, else the first window. Null when there is none.
  const PanelWindow* main_window() const;
  const PanelWindow* window(int number) const;
};

}  // namespace bench::panels
