// Bytes as a panel configuration file, edited: the first four bytes choose
// the edit, the window, the gauge and a number; the rest is the file. An
// edit may refuse with a PanelEditError; what it gives back the reader reads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "panel_edits.h"
#include "panel_reader.h"
#include "unified_diff.h"

namespace {

using namespace bench::panels;

std::string edited(std::string_view text, uint8_t kind, int window, int gauge, int number) {
  switch (kind % 8) {
    case 0: return change_place(text, window, gauge, {.x = number, .width = number % 3 ? std::optional(number) : std::nullopt, .clear_height = number % 2 == 0});
    case 1: return add_place(text, window, {"Module", "Gauge", number, -number, number % 5 + 1});
    case 2: return remove_place(text, window, gauge);
    case 3: return reorder_place(text, window, gauge, number % 8);
    case 4: return change_window(text, window, {{"title", "T"}, {"size_mm", "100,100"}, {"ident", std::nullopt}});
    case 5: return add_window(text, {{"title", "New"}, {"visible", "0"}});
    case 6: return remove_window(text, window);
    default: return change_window(text, window, {{"position", std::to_string(number % 9)}});
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 4, size - 4);
  std::string result;
  try {
    result = edited(text, data[0], data[1] % 4, data[2] % 8, data[3]);
  } catch (const PanelEditError&) {
    return 0;
  }
  try {
    read_panel(result, "panel.cfg");
  } catch (const PanelFileError&) {
    __builtin_trap();  // an edit gave back a file the reader refuses
  }
  unified_diff(text, result, "panel.cfg");
  return 0;
}
