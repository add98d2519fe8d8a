// Bytes as a panel configuration file. The reader may refuse them with a
// PanelFileError, which names a line and a column counted from 1; a file it
// accepts holds its windows numbered from 0 without gaps.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "panel_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  bench::panels::PanelFile panel;
  try {
    panel = bench::panels::read_panel(text, "panel.cfg");
  } catch (const bench::panels::PanelFileError& error) {
    if (error.line() < 1 || error.column() < 1) __builtin_trap();
    return 0;
  }
  for (size_t window = 0; window < panel.windows.size(); ++window) {
    if (panel.windows[window].number != static_cast<int>(window)) __builtin_trap();
  }
  return 0;
}
