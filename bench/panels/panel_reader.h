// Reads a panel configuration file (panel.cfg) into the panel model.
//
// The dialect: INI-like [sections] of key=value lines; keys and section names
// in any letter case; spaces and tabs around '=', ',' and values do not
// count; '//' starts a comment anywhere, ';' as a line's first character
// or after a space or tab; CR LF or LF line ends, an optional UTF-8
// byte-order mark (panel_line_reader.h reads each line). Which
// keys mean what, and what happens to gaps, repeats and keys the bench does not
// use, is in docs/file-formats.md.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "panels/panel_model.h"

namespace bench::panels {

// A line the reader cannot read. what() is "FILE:LINE:COLUMN: expected ...,
// found '...'", lines and columns counted from 1.
class PanelFileError : public std::runtime_error {
 public:
  PanelFileError(std::string_view file_name, int line, int column, std::string_view problem);
  int line() const { return line_; }
  int column() const { return column_; }

 private:
  int line_;
  int column_;
};

// `text` is the file's bytes; `file_name` names it in messages and notes.
// Throws PanelFileError.
PanelFile read_panel(std::string_view text, std::string_view file_name);

// Throws PanelFileError, or std::runtime_error when the file cannot be read.
PanelFile read_panel_file(const std::filesystem::path& path);
// The file's bytes, for read_panel; throws std::runtime_error when it is not
// a file, cannot be read or is larger than any panel file (4 MiB).
std::string read_panel_bytes(const std::filesystem::path& path);

// A text from a panel file as messages show it: printable ASCII as it is,
// any other byte as \xNN, a long text cut short.
std::string printable(std::string_view text);

// A window's title as messages show it: the file's Windows-1252 (or UTF-8) as
// UTF-8, control characters as \xNN, a long title cut short.
std::string printable_title(std::string_view title);

}  // namespace bench::panels
