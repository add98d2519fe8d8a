// Edits of a panel file as text: each takes the file's bytes and returns new
// bytes in which only the lines of what was edited differ. Every other byte
// stays as the designer wrote it: comments, blank lines, sections and keys the
// bench does not use, other makers' gauges, repeated keys, line ends (CR LF or
// LF, and a missing final newline), a UTF-8 byte-order mark, and bytes in any
// single-byte character set (the text is bytes, never decoded).
//
// A line an edit writes follows the file's own style: a new gauge or window
// line takes the spacing around '=' and ',', the key's letter case and number
// width (gauge00 or gauge0) and the line end of its neighbours; a changed
// number keeps the column its field was aligned to where the padding allows.
//
// Numbers are those the reader gives (PanelWindow::number, GaugePlace::number):
// the reader stops at the first gap in a numbering, so removing or moving a
// gauge or a window renumbers the ones after it, and the new text holds those
// lines too. Every result is read back with read_panel; an edit whose result
// would read as anything but the edit (a line passed over now, as a repeat or
// after a gap, that the edit would bring in) is refused. Messages name the
// file "panel.cfg".
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bench::panels {

// What is given is set. A side cleared is left empty in the file, so that it
// follows the gauge's background (width and clear_width together are refused).
struct PlaceChange {
  std::optional<int> x, y, width, height;
  bool clear_width = false;
  bool clear_height = false;
};

// A new gauge line: gaugeNN=module!gauge, x, y[, width[, height]]. A height
// without a width leaves the width's field empty.
struct NewPlace {
  std::string module, gauge;
  int x = 0, y = 0;
  std::optional<int> width, height;
};

// A window's keys as the file spells them, lower case: title (its [Window
// Titles] entry), file, file_1024, size_mm, position, window_pos, window_size,
// window_size_ratio, visible, ident, background_color. A value is the text to
// write after '='; nullopt removes every line of the key in the window's
// section (the title cannot be removed: remove the window).
using WindowChange = std::map<std::string, std::optional<std::string>>;

// Names what is wrong: an unknown window or gauge, a size below 1, a value
// that cannot stand on one line, or the reader's message for a result it
// refuses. The text given is never changed.
class PanelEditError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Rewrites the numbers of the gauge's line; its module, gauge, parameter
// field, spacing and trailing comment stay.
std::string change_place(std::string_view text, int window, int gauge_number, const PlaceChange& change);

// The new line comes right after the window's last gauge (after its last key,
// or in a new [WindowNN] section at the end of the file, when it has none)
// and takes the next number, given back in `new_number`.
std::string add_place(std::string_view text, int window, const NewPlace& place, int* new_number = nullptr);

// Removes the gauge's line; the gauges after it move down one number (only
// their keys change).
std::string remove_place(std::string_view text, int window, int gauge_number);

// Moves the gauge to `new_index` in the drawing order, which is the order of
// the numbers: the keys of the gauges between change, the lines stay where
// they stand.
std::string reorder_place(std::string_view text, int window, int gauge_number, int new_index);

// Sets or removes keys of the window; a key the section does not hold yet is
// written after its last key that is not a gauge (first, when there is none).
std::string change_window(std::string_view text, int window, const WindowChange& change);

// A new window, given at least its title: its title line after the last
// window's, and its section [WindowNN] at the end of the file, after a blank
// line. Its number is given back in `new_number`.
std::string add_window(std::string_view text, const WindowChange& window, int* new_number = nullptr);

// Removes the window's title line and its section, from its [WindowNN] line
// to its last key (and the blank lines after it, when one stands before it);
// comments above the section stay. The windows after it move down one number
// (their title keys and section names change).
std::string remove_window(std::string_view text, int window);

}  // namespace bench::panels
