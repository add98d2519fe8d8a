// What GET /api/panel says of the panel file being edited, beside the panel
// itself: the file, the state of its edits, why the last reload failed, and
// each window's keys as the file writes them.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/panel_editing.h"

namespace bench::server {

// Why the panel file, read again, could not be laid out; the layout before stays.
struct LoadError {
  std::string file;
  std::optional<int> line;    // from 1; nothing when no line is to blame
  std::optional<int> column;  // from 1
  std::string message;        // what is wrong, without the place
  std::string text() const;   // "file:line:column: message"
};

// A text that cannot be laid out, and why.
struct LayoutRefused {
  LoadError why;
};

// The keys a window's edits may set, as the file spells them.
inline constexpr const char* window_keys[] = {"title",       "file",        "file_1024",         "size_mm",
                                              "position",    "window_pos",  "window_size",       "window_size_ratio",
                                              "visible",     "ident",       "background_color"};

// {"unsaved", "undo", "redo", "changed_on_disk"}
nlohmann::ordered_json edit_state_json(const PanelEditing& editing);

// Adds to panel_json's object: "file", "edit", "load_error", and each
// window's "keys". `editing` is null for a folder of modules, which has no
// panel file: then "file" and "edit" are null and the windows have no keys.
void add_edit_fields(nlohmann::ordered_json& panel, const PanelEditing* editing,
                     const std::optional<LoadError>& load_error);

}  // namespace bench::server
