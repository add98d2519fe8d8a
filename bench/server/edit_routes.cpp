// The layout editor's routes (docs/http-api.md, "Editing the panel file"): each edit is
// made on the panel file's text (panels/panel_edits.h), which the panel is
// then laid out from; an edit whose text cannot be is refused and changes
// nothing. The server writes only the panel file it was started with.
#include <fmt/format.h>

#include <algorithm>

#include "model/letter_case.h"
#include "panels/panel_edits.h"
#include "panels/panel_reader.h"
#include "server/json_requests.h"
#include "server/live_server.h"
#include "server/panel_encoding.h"

namespace bench::server {
namespace {

using Json = nlohmann::ordered_json;

// A number from the path, which its pattern holds to nine digits.
int path_number(const std::string& text) {
  // At most 999999999, which fits an int, so stoi cannot run out of range here.
  return std::stoi(text);
}

// A string from the request in the panel file's character set. A control
// character is refused: a title is text the simulator shows, a file name
// one it opens, and neither may hold a NUL, an escape or a page break that
// the file would carry on to every reader.
std::string file_text(const Json& value, std::string_view name, const std::string& panel_text) {
  if (!value.is_string()) throw BadRequest{400, fmt::format("\"{}\" must be a string, not {}", name, value.dump())};
  refuse_control_characters(value.get_ref<const std::string&>(), fmt::format("\"{}\"", name),
                            "a panel file's text cannot hold one");
  // The result is in the panel file's encoding, not the request's UTF-8, so it can be put into the
  // text as it is. A character that encoding lacks refuses the request; none is replaced by
  // another.
  auto written = written_as_in(panel_text, value.get<std::string>());
  if (!written)
    throw BadRequest{400, fmt::format("\"{}\" holds a character the panel file's character set (Windows-1252) has not",
                                      name)};
  return *written;
}

// A window key's value as the file writes it: a string as it is, a number
// in its shortest form, true and false as 1 and 0; null removes the key.
std::optional<std::string> key_text(const std::string& key, const Json& value, const std::string& panel_text) {
  // No text stands for removal. An empty string is not the same: it goes through file_text and
  // comes back as a text.
  if (value.is_null()) return std::nullopt;
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  if (value.is_number_integer()) return value.dump();
  if (value.is_number_float()) return fmt::format("{}", value.get<double>());
  if (!value.is_string())
    throw BadRequest{400, fmt::format("\"{}\" must be a string, a number, true, false or null, not {}", key,
                                      value.dump())};
  return file_text(value, key, panel_text);
}

// Turns the body into a change and refuses all of it at the first unknown key, so no request is
// half applied. A key given as null stays in the change as an entry without a text, which sets it
// apart from a key the body does not name.
panels::WindowChange window_change(const Json& body, const std::string& panel_text) {
  panels::WindowChange change;
  for (const auto& [key, value] : body.items()) {
    // key is a std::string, so the search compares the spelling, letter case included, and not the
    // pointers in window_keys.
    if (std::ranges::find(window_keys, key) == std::end(window_keys)) {
      std::string known;
      for (const char* each : window_keys) known += (known.empty() ? "" : ", ") + std::string(each);
      throw BadRequest{400, fmt::format("no window key \"{}\": the keys are {}", key, known)};
    }
    change[key] = key_text(key, value, panel_text);
  }
  if (change.empty()) throw BadRequest{400, "the body names no window key to change"};
  return change;
}

}  // namespace

// Every change is answered aside: it may start a module's worker and reads
// the backgrounds; so are the palette, drawn by workers of its own, and the
// diff of a large file.
void LiveServer::add_edit_routes() {
  using Matches = std::smatch;
  // path_number relies on the limit of nine digits in both patterns: with ten, 9999999999 would be
  // beyond an int and stoi would throw.
  const std::string place = R"(/api/places/(\d{1,9}))";
  const std::string window = R"(/api/windows/(\d{1,9}))";
  routes_.add("PATCH", place, aside, [this](const http::HttpRequest& request, const Matches& matches) {
    return change_place(matches[1].str(), request);
  });
  routes_.add("DELETE", place, aside,
              [this](const http::HttpRequest&, const Matches& matches) { return remove_place(matches[1].str()); });
  routes_.add("POST", "/api/places", aside,
              [this](const http::HttpRequest& request, const Matches&) { return add_place(request); });
  routes_.add("POST", place + "/order", aside, [this](const http::HttpRequest& request, const Matches& matches) {
    return reorder_place(matches[1].str(), request);
  });
  routes_.add("PATCH", window, aside, [this](const http::HttpRequest& request, const Matches& matches) {
    return change_window(matches[1].str(), request);
  });
  routes_.add("DELETE", window, aside,
              [this](const http::HttpRequest&, const Matches& matches) { return remove_window(matches[1].str()); });
  routes_.add("POST", "/api/windows", aside,
              [this](const http::HttpRequest& request, const Matches&) { return add_window(request); });
  // Undo and redo share one handler; true goes back, false forward.
  routes_.add("POST", "/api/undo", aside, [this](const http::HttpRequest&, const Matches&) { return step(true); });
  routes_.add("POST", "/api/redo", aside, [this](const http::HttpRequest&, const Matches&) { return step(false); });
  routes_.add("GET", "/api/panel/diff", aside,
              [this](const http::HttpRequest&, const Matches&) { return panel_diff(); });
  routes_.add("POST", "/api/panel/save", aside,
              [this](const http::HttpRequest&, const Matches&) { return save_panel(); });
  routes_.add("POST", "/api/panel/reload", aside,
              [this](const http::HttpRequest&, const Matches&) { return reload_panel(); });
  routes_.add("GET", "/api/panel/bitmaps", at_once, [this](const http::HttpRequest&, const Matches&) {
    Json bitmaps = Json::array();
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception, and a failure while stepping through it ends the list at the names found so far.
    for (std::filesystem::directory_iterator entry(panel_file_edited().folder(), error), end; !error && entry != end;
         entry.increment(error)) {
      // The extension is compared without regard to case, so "PANEL.BMP" is listed as well as
      // "panel.bmp".
      if (entry->is_regular_file() && model::same_ignoring_case(entry->path().extension().string(), ".bmp"))
        names.push_back(entry->path().filename().string());
    }
    // A directory is read in no promised order; sorting keeps the answer the same from one request
    // to the next.
    std::ranges::sort(names);
    for (const std::string& name : names) bitmaps.push_back(name);
    return json_response(bitmaps);
  });
  routes_.add("GET", "/api/palette", aside, [this](const http::HttpRequest&, const Matches&) {
    // Called for its 409 alone: a folder of modules gets no palette.
    panel_file_edited();
    return json_response(palette_->list());
  });
  routes_.add("GET", R"(/api/palette/([^/]+)\.png)", aside, [this](const http::HttpRequest&, const Matches& matches) {
    panel_file_edited();
    auto png = palette_->picture(matches[1].str());
    if (!png) throw BadRequest{404, fmt::format("the palette has no picture of '{}'", matches[1].str())};
    return http::HttpResponse{.content_type = "image/png", .headers = {{"Cache-Control", "no-cache"}}, .body = std::move(*png)};
  });
}

// The panel file being edited; 409 for a folder of modules, which has none.
PanelEditing& LiveServer::panel_file_edited() {
  if (!editing_) throw BadRequest{409, "the panel is a folder of modules, not a panel file: there is nothing to edit"};
  return *editing_;
}

// Turns an id from a path, which is an index into the panel's places as now laid out, into the
// window and place numbers the file uses. Edits work by those numbers. An index may mean another
// place after the next layout, so handlers take the key under layout_mutex_ before the edit and
// ask place_id for the new id after it.
LiveServer::PlaceKey LiveServer::place_key(const std::string& id_text) {
  std::lock_guard lock(mutex_);
  const size_t id = static_cast<size_t>(path_number(id_text));
  // With 5 places the ids are 0 to 4, and 5 is refused. The size is made an int before 1 is taken
  // off, so an empty panel reads "0 to -1" and does not wrap round.
  if (id >= panel_->places().size())
    throw BadRequest{400, fmt::format("no place {}: the places are 0 to {}", id_text,
                                      static_cast<int>(panel_->places().size()) - 1)};
  const running::LivePlace& place = panel_->places()[id];
  return {panel_->windows()[place.window].window->number, place.place->number};
}

// The way back from place_key: searches the present layout for the place with these numbers, so
// after an edit it gives the id the place has now.
Json LiveServer::place_id(PlaceKey key) {
  std::lock_guard lock(mutex_);
  const auto& places = panel_->places();
  for (size_t id = 0; id < places.size(); ++id) {
    if (panel_->windows()[places[id].window].window->number == key.window && places[id].place->number == key.number)
      return id;
  }
  return nullptr;  // in a window that is not drawn
}

// The text changed by `edit`, and the panel laid out from it. Holds layout_mutex_.
void LiveServer::edit_panel(const std::function<std::string(const std::string& text)>& edit) {
  // editing_ is used unchecked from here on, so a handler must have called panel_file_edited
  // first. layout_mutex_, held by the caller, keeps the text from being changed by another edit
  // between reading it and replacing it.
  std::string text;
  try {
    text = edit(editing_->text());
  } catch (const panels::PanelEditError& refused) {
    throw BadRequest{400, refused.what()};
  }
  // An edit that changes nothing, such as moving a place to where it already is, ends here:
  // nothing is laid out and edit() is not called. The handler still answers as for any edit.
  if (text == editing_->text()) return;
  running::LivePanel::PreparedLayout prepared;
  try {
    // Laid out before mutex_ is taken, so that this function does not hold it during the long part
    // of the work. When the layout is refused, neither the text nor the panel has been touched.
    prepared = prepare_layout(text);
  } catch (const LayoutRefused& refused) {
    throw BadRequest{400, refused.why.text()};
  }
  // From here the edit goes through: the text and the layout made from it are both handed over
  // under this lock, which take_layout is given as well.
  std::unique_lock lock(mutex_);
  editing_->edit(std::move(text));
  take_layout(std::move(prepared), lock);
}

// Adds the edit state to a handler's own fields. It takes mutex_ itself, so it is called after
// edit_panel has returned and let go of its lock.
Json LiveServer::edit_answer(Json answer) {
  std::lock_guard lock(mutex_);
  // A handler with no fields of its own passes {}, a null value, which update turns into an object
  // first.
  answer.update(edit_state_json(*editing_));
  return answer;
}

http::HttpResponse LiveServer::change_place(const std::string& id, const http::HttpRequest& request) {
  // The body is read and checked before layout_mutex_ is taken, so a faulty request is refused
  // without waiting for a layout in progress.
  const Json body = read_body(request);
  panels::PlaceChange change;
  for (const auto& [key, value] : body.items()) {
    if (key == "x") {
      change.x = whole_number(value, key);
    } else if (key == "y") {
      change.y = whole_number(value, key);
    } else if (key == "width" || key == "height") {
      const bool width = key == "width";
      // Null asks for the size to be removed, which needs a flag of its own: a width left out of
      // the body must leave the file's width alone.
      if (value.is_null()) {
        (width ? change.clear_width : change.clear_height) = true;
      } else {
        (width ? change.width : change.height) = whole_number(value, key);
      }
    } else {
      throw BadRequest{400, fmt::format("a place has no \"{}\": give x, y, width or height", key)};
    }
  }
  if (body.empty()) throw BadRequest{400, "the body gives none of x, y, width and height"};
  std::lock_guard layout(layout_mutex_);
  panel_file_edited();
  // Taken before the edit, while the id still matches the layout the client saw it in.
  const PlaceKey key = place_key(id);
  edit_panel([&](const std::string& text) { return panels::change_place(text, key.window, key.number, change); });
  // place_id is worked out before edit_answer is entered, so each has finished with mutex_ before
  // the other takes it.
  return json_response(edit_answer({{"id", place_id(key)}}));
}

http::HttpResponse LiveServer::add_place(const http::HttpRequest& request) {
  const Json body = read_body(request);
  // Taken before the fields are read, unlike in change_place: file_text needs the panel's text to
  // know the character set, and that text must not change meanwhile.
  std::lock_guard layout(layout_mutex_);
  const std::string& text = panel_file_edited().text();
  panels::NewPlace place{.module = file_text(field(body, "module"), "module", text),
                         .gauge = file_text(field(body, "gauge"), "gauge", text),
                         .x = whole_number(body, "x"),
                         .y = whole_number(body, "y")};
  // A size given as null counts as one left out, since a new place has none to remove.
  if (body.contains("width") && !body["width"].is_null()) place.width = whole_number(body, "width");
  if (body.contains("height") && !body["height"].is_null()) place.height = whole_number(body, "height");
  const int window = whole_number(body, "window");
  int number = 0;
  // panels::add_place chooses the number and writes it to number while edit_panel runs, so it is
  // read only after the call. The lambda's own text is the one being edited; the outer reference
  // is not used after this, as the edit replaces what it refers to.
  edit_panel([&](const std::string& text) { return panels::add_place(text, window, place, &number); });
  return json_response(edit_answer({{"id", place_id({window, number})}}));
}

http::HttpResponse LiveServer::remove_place(const std::string& id) {
  std::lock_guard layout(layout_mutex_);
  panel_file_edited();
  // The place is gone after the edit, so its key serves the edit alone and the answer carries no
  // id.
  const PlaceKey key = place_key(id);
  edit_panel([&](const std::string& text) { return panels::remove_place(text, key.window, key.number); });
  return json_response(edit_answer({}));
}

http::HttpResponse LiveServer::reorder_place(const std::string& id, const http::HttpRequest& request) {
  const int index = whole_number(read_body(request), "index");
  std::lock_guard layout(layout_mutex_);
  panel_file_edited();
  const PlaceKey key = place_key(id);
  // index becomes the place's number in its window, so the place is found again by it: place 3 of
  // window 0 moved to 1 is looked up as window 0, number 1.
  edit_panel([&](const std::string& text) { return panels::reorder_place(text, key.window, key.number, index); });
  // The drawing order is the order of the numbers.
  return json_response(edit_answer({{"id", place_id({key.window, index})}}));
}

http::HttpResponse LiveServer::change_window(const std::string& number, const http::HttpRequest& request) {
  const Json body = read_body(request);
  std::lock_guard layout(layout_mutex_);
  // Read under layout_mutex_ because the strings are converted to the character set of the text as
  // it now stands.
  const panels::WindowChange change = window_change(body, panel_file_edited().text());
  // A window goes by the number the file gives it, not by an index into the layout, so no key has
  // to be looked up and the number still holds after the edit.
  edit_panel([&](const std::string& text) { return panels::change_window(text, path_number(number), change); });
  return json_response(edit_answer({{"number", path_number(number)}}));
}

http::HttpResponse LiveServer::add_window(const http::HttpRequest& request) {
  const Json body = read_body(request);
  std::lock_guard layout(layout_mutex_);
  const panels::WindowChange change = window_change(body, panel_file_edited().text());
  int number = 0;
  // number is filled in by panels::add_window during the edit, and the answer below gives it to
  // the client.
  edit_panel([&](const std::string& text) { return panels::add_window(text, change, &number); });
  return json_response(edit_answer({{"number", number}}));
}

http::HttpResponse LiveServer::remove_window(const std::string& number) {
  std::lock_guard layout(layout_mutex_);
  panel_file_edited();
  edit_panel([&](const std::string& text) { return panels::remove_window(text, path_number(number)); });
  return json_response(edit_answer({}));
}

// Undo (back) or redo: the text of the step laid out, then taken.
http::HttpResponse LiveServer::step(bool back) {
  std::lock_guard layout(layout_mutex_);
  PanelEditing& editing = panel_file_edited();
  // The history does not move yet: that waits for undo() or redo() below, after the layout is
  // ready, so a step that cannot be laid out leaves text and panel where they were. A null text
  // means there is no step that way.
  const std::string* text = back ? editing.previous_text() : editing.next_text();
  if (!text) throw BadRequest{409, back ? "there is nothing to undo" : "there is nothing to redo"};
  running::LivePanel::PreparedLayout prepared;
  try {
    prepared = prepare_layout(*text);
  } catch (const LayoutRefused& refused) {
    // 409 where an edit gets 400: the request itself is in order, but what the step needs, such as
    // the files it names, may no longer be as it was.
    throw BadRequest{409, fmt::format("the panel cannot be laid out as it was: {}", refused.why.text())};
  }
  std::unique_lock lock(mutex_);
  back ? editing.undo() : editing.redo();
  take_layout(std::move(prepared), lock);
  return json_response({{"undo", editing.undo_steps()}, {"redo", editing.redo_steps()}});
}

http::HttpResponse LiveServer::panel_diff() {
  // Held while the diff is made, so that no edit, undo or reload replaces the text under it.
  // no-store below, because the next edit makes the answer out of date.
  std::lock_guard layout(layout_mutex_);
  return {.content_type = "text/plain; charset=utf-8",
          .headers = {{"Cache-Control", "no-store"}},
          .body = panel_file_edited().diff()};
}

http::HttpResponse LiveServer::save_panel() {
  // Held from the writing to the noting, so that the text noted as written is the text that was
  // written. mutex_ is taken only for the short updates after the disk work.
  std::lock_guard layout(layout_mutex_);
  PanelEditing& editing = panel_file_edited();
  panels::SaveResult result{};
  try {
    result = editing.write();
  } catch (const panels::PanelFileChanged& changed) {
    // Stays empty when the file cannot be read again, and is noted like that, so a file that is
    // gone also counts as changed.
    std::string bytes;
    try {
      bytes = panels::read_panel_bytes(editing.file());
    } catch (const std::runtime_error&) {
      // gone: changed all the same
    }
    std::lock_guard lock(mutex_);
    editing.note_disk_bytes(bytes);
    panel_changed();
    throw BadRequest{409, changed.what()};
  } catch (const std::runtime_error& failed) {
    throw BadRequest{500, failed.what()};
  }
  // Any other result is not a failure: written() is noted all the same, and the answer has
  // "written" false and no backup.
  const bool written = result == panels::SaveResult::written;
  {
    std::lock_guard lock(mutex_);
    editing.written();
    panel_changed();
  }
  return json_response({{"written", written},
                        {"file", editing.file().string()},
                        {"backup", written ? Json(editing.backup_file().string()) : Json(nullptr)}});
}

http::HttpResponse LiveServer::reload_panel() {
  std::lock_guard layout(layout_mutex_);
  panel_file_edited();
  panels::ReplayedEdits replayed;
  try {
    // Lays the panel out from the file as it is on disk, with the edits made again on top. A
    // refusal reaches the client as 400 with the file, line and column at fault.
    replayed = reload_panel_file();
  } catch (const LayoutRefused& refused) {
    throw BadRequest{400, refused.why.text()};
  }
  // texts has one entry more than the edits replayed, so 4 texts are answered as 3. It must hold
  // at least one, since its size is unsigned.
  return json_response(
      edit_answer({{"replayed", replayed.texts.size() - 1}, {"left_out", Json(replayed.left_out)}}));
}

}  // namespace bench::server
