/*
 * Writes as JSON what the panel file's text holds and how its edits stand. add_edit_fields splits
 * the text into lines once and looks up each window's keys in them; the text is the edited one, so
 * changes not yet saved show too.
 */
#include "server/edit_json.h"

#include <fmt/format.h>

#include "panels/panel_lines.h"
#include "server/panel_encoding.h"

namespace bench::server {
namespace {

using Json = nlohmann::ordered_json;

// The value of the line the reader reads for the key, as written (trimmed,
// without a comment); nothing when the section has no such line.
std::optional<std::string> written_value(const panels::PanelLines& lines, std::optional<size_t> line) {
  if (!line) return std::nullopt;
  const panels::PanelFileLine read = panels::read_line(lines.lines[*line].text);
  if (read.kind != panels::LineKind::key) return std::nullopt;
  return std::string(read.value.text);
}

// Every name in window_keys gets an entry, null when no line gives it, so the reader of the JSON
// always finds the same keys. The title alone is not in the window's own section: it is a numbered
// line of the titles section.
Json keys_json(const panels::PanelLines& lines, const std::string& text, int window) {
  Json keys = Json::object();
  const auto titles = lines.titles_section();
  const auto section = lines.window_section(window);
  for (const char* key : window_keys) {
    std::optional<size_t> line;
    if (std::string_view(key) == "title") {
      if (titles) line = lines.numbered_key_line(*titles, "window", window);
    } else if (section) {
      const auto found = lines.key_lines(*section, key);
      // When a section writes the key more than once, the first line counts.
      if (!found.empty()) line = found.front();
    }
    const auto value = written_value(lines, line);
    keys[key] = value ? Json(shown_as_utf8(text, *value)) : Json(nullptr);
  }
  return keys;
}

}  // namespace

std::string LoadError::text() const {
  if (!line) return fmt::format("{}: {}", file, message);
  return fmt::format("{}:{}:{}: {}", file, *line, column.value_or(1), message);
}

Json edit_state_json(const PanelEditing& editing) {
  return {{"unsaved", editing.unsaved()},
          {"undo", editing.undo_steps()},
          {"redo", editing.redo_steps()},
          {"changed_on_disk", editing.changed_on_disk()}};
}

void add_edit_fields(Json& panel, const PanelEditing* editing, const std::optional<LoadError>& load_error) {
  panel["file"] = editing ? Json(editing->file().string()) : Json(nullptr);
  panel["edit"] = editing ? edit_state_json(*editing) : Json(nullptr);
  panel["load_error"] = load_error ? Json{{"file", load_error->file},
                                          {"line", load_error->line ? Json(*load_error->line) : Json(nullptr)},
                                          {"column", load_error->column ? Json(*load_error->column) : Json(nullptr)},
                                          {"message", load_error->message}}
                                   : Json(nullptr);
  if (!editing) return;
  const panels::PanelLines lines(editing->text());
  // The window objects must already hold their "number", since it finds the section in the file.
  for (Json& window : panel["windows"]) window["keys"] = keys_json(lines, editing->text(), window["number"].get<int>());
}

}  // namespace bench::server
