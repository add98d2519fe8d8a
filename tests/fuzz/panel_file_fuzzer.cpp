// Bytes as a panel configuration file, read and then edited: the first four
// bytes choose the edit, the window, the gauge and a number; the rest is the
// file. The reader may refuse it with a PanelFileError, which names a line
// and a column counted from 1; a file it accepts holds its windows numbered
// from 0 without gaps, and the editor's lines of it find each window and
// gauge where the reader read it. An edit may refuse with a PanelEditError;
// what it gives back the reader reads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "panels/panel_edits.h"
#include "panels/panel_lines.h"
#include "panels/panel_reader.h"
#include "panels/unified_diff.h"

namespace {

using namespace bench::panels;

std::string edited(std::string_view text, uint8_t kind, int window, int gauge, int number) {
  switch (kind % 8) {
    case 0:
      return bench::panels::change_place(
          text, window, gauge,
          {.x = number, .width = number % 3 ? std::optional(number) : std::nullopt, .clear_height = number % 2 == 0});
    case 1:
      return bench::panels::add_place(text, window,
                       {.module = "Module", .gauge = "Gauge", .x = number, .y = -number, .width = number % 5 + 1});
    case 2:
      return bench::panels::remove_place(text, window, gauge);
    case 3:
      return bench::panels::reorder_place(text, window, gauge, number % 8);
    case 4:
      return bench::panels::change_window(text, window, {{"title", "T"}, {"size_mm", "100,100"}, {"ident", std::nullopt}});
    case 5:
      return bench::panels::add_window(text, {{"title", "New"}, {"visible", "0"}});
    case 6:
      return bench::panels::remove_window(text, window);
    default:
      return bench::panels::change_window(text, window, {{"position", std::to_string(number % 9)}});
  }
}

// The lines an edit rewrites are the lines the reader read: each title with
// the value the reader read, each window's section and each gauge.
void check_lines_agree(std::string_view text, const bench::panels::PanelFile& panel) {
  const bench::panels::PanelLines lines(text);
  if (lines.bytes() != text) __builtin_trap();
  const auto titles = lines.titles_section();
  for (const bench::panels::PanelWindow& window : panel.windows) {
    const auto title = lines.numbered_key_line(*titles, "window", window.number);
    if (!title || bench::panels::read_line(lines.lines[*title].text).value.text != window.title) __builtin_trap();
    const auto section = lines.window_section(window.number);
    if ((section ? static_cast<int>(section->header) + 1 : 0) != window.line) __builtin_trap();
    for (const bench::panels::GaugePlace& place : window.gauges) {
      const auto line = lines.numbered_key_line(*section, "gauge", place.number);
      if (!line || static_cast<int>(*line) + 1 != place.line) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 4, size - 4);
  try {
    const bench::panels::PanelFile panel = bench::panels::read_panel(text, "panel.cfg");
    for (size_t window = 0; window < panel.windows.size(); ++window)
      if (panel.windows[window].number != static_cast<int>(window)) __builtin_trap();
    check_lines_agree(text, panel);
  } catch (const bench::panels::PanelFileError& error) {
    if (error.line() < 1 || error.column() < 1) __builtin_trap();
  }
  std::string result;
  try {
    result = edited(text, data[0], data[1] % 4, data[2] % 8, data[3]);
  } catch (const bench::panels::PanelEditError&) {
    return 0;
  }
  try {
    bench::panels::read_panel(result, "panel.cfg");
  } catch (const bench::panels::PanelFileError&) {
    __builtin_trap();  // an edit gave back a file the reader refuses
  }
  bench::panels::unified_diff(text, result, "panel.cfg");
  return 0;
}
