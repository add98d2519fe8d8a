/*
 * Turns the live panel into the JSON the page works from. panel_json() gives what the page is
 * built with: windows, places, modules and their elements, tokens, reactions, presets and
 * warnings. state_json() gives what a frame changes, and screen_json() the windows' boxes on a
 * screen of a given size. The answers refer to each other by position, a place's id and a window's
 * index being places in the panel's own lists, so they fit together only while those lists stay
 * the same. No lock is taken here: the caller must keep the panel and its records from changing
 * during a call.
 */
#include "server/panel_json.h"

#include <fmt/format.h>

#include "host/token_catalogue.h"
#include "host/units.h"
#include "model/latin1.h"
#include "model/windows1252.h"
#include "reports/run_report.h"
#include "running/panel_warnings.h"
#include "server/presets.h"
#include "server/token_keys.h"

namespace bench::server {
namespace {

using Json = nlohmann::ordered_json;

// An absent value becomes an explicit null, so its key is in the answer either way.
template <typename Value>
Json or_null(const std::optional<Value>& value) {
  return value ? Json(*value) : Json(nullptr);
}

Json point_json(model::Point point) {
  return Json::array({point.x, point.y});
}

Json box_json(const model::Box& box) {
  return {{"x", box.x}, {"y", box.y}, {"width", box.width}, {"height", box.height}};
}

// Where the gauge line puts the gauge, in the window's design units; a side it leaves empty is null.
Json place_json(const panels::GaugePlace& place) {
  return {{"x", place.x}, {"y", place.y}, {"width", or_null(place.width)}, {"height", or_null(place.height)}};
}

// Any kind other than continuous is told as a switch.
std::string_view kind_word(host::TokenKind kind) {
  return kind == host::TokenKind::continuous ? "continuous" : "switch";
}

// A token the catalogue does not know still gets its number and key; its name, unit, range and
// kind are then null rather than left out.
Json token_json(uint32_t token) {
  Json entry{{"token", token}, {"hex", token_key(token)}};
  const host::TokenInfo* info = host::find_token(token);
  entry["name"] = info ? Json(info->name) : Json(nullptr);
  entry["unit"] = info ? Json(host::unit_name(info->unit)) : Json(nullptr);
  entry["min"] = info ? Json(info->min) : Json(nullptr);
  entry["max"] = info ? Json(info->max) : Json(nullptr);
  entry["kind"] = info ? Json(kind_word(info->kind)) : Json(nullptr);
  return entry;
}

// An element as describe gives it, with what the page needs to paint it: its
// points, its bitmaps' URLs and its kind's fixed fields.
Json fixed_element_json(const std::string& module, const model::Element& element, size_t index) {
  // The report is made without a frame, from no values and a default placement, so what it says of
  // the fields erased below would be meaningless. frame_element_json() makes the same report with
  // the real values and placement.
  Json entry = reports::element_report(element, index, nullptr, render::Placement{});
  entry.erase("text");  // a string's text, flags, hidden and lit change with every frame
  entry.erase("flags");
  entry.erase("hidden");
  entry.erase("lit");
  entry["position"] = point_json(element.position);
  entry["offset"] = point_json(element.offset);
  // The addresses come from the one list of an element's bitmaps, the list
  // the server makes them from before the page asks.
  const std::vector<ElementBitmap> bitmaps = element_bitmaps(element);
  const auto url = [&](const ElementBitmap& bitmap) { return bitmap_url(module, bitmap.resource, bitmap.reading); };
  // The first entry is the element's own picture. A string has no bitmaps, so it gets no "bitmap"
  // key, and front() is not called on an empty list.
  if (!bitmaps.empty()) entry["bitmap"] = url(bitmaps.front());
  switch (element.kind) {
    case model::ElementKind::needle: {
      Json calibration = Json::array();
      for (const auto& point : element.needle.calibration)
        calibration.push_back({{"point", point_json(point.point)}, {"value", reports::json_number(point.value)}});
      entry["calibration"] = std::move(calibration);
      break;
    }
    case model::ElementKind::icon: {
      Json pictures = Json::array();
      // Starts at 1 because entry 0 is the element's own resource, already given as "bitmap". An
      // icon with icon_count 3 has four entries and so gives three pictures.
      for (size_t picture = 1; picture < bitmaps.size(); ++picture) pictures.push_back(url(bitmaps[picture]));
      entry["pictures"] = std::move(pictures);
      break;
    }
    case model::ElementKind::moving_image:
    case model::ElementKind::sprite: {
      // For these kinds element_bitmaps() gives three entries: the picture, then the mask read as
      // "window" and as "overlay". The fixed indexes 1 and 2 depend on that order.
      entry["mask_window"] = url(bitmaps[1]);
      entry["mask_overlay"] = url(bitmaps[2]);
      if (element.kind == model::ElementKind::moving_image) {
        const auto& moving = element.moving;
        entry["range"] = {{"min_x", reports::json_number(moving.min_x)},
                          {"max_x", reports::json_number(moving.max_x)},
                          {"min_y", reports::json_number(moving.min_y)},
                          {"max_y", reports::json_number(moving.max_y)}};
      }
      break;
    }
    case model::ElementKind::string:
      entry["box_width"] = element.string.box_width;
      entry["box_height"] = element.string.box_height;
      entry["fore_color"] = element.string.fore_color;
      entry["back_color"] = element.string.back_color;
      // Names from a module are Latin-1, and the JSON library throws when it writes a string that
      // is not UTF-8, so each must be converted before it goes in.
      entry["font"] = model::latin1_to_utf8(element.string.font_name);
      break;
    default:
      break;
  }
  return entry;
}

// An element as run --json gives it after the frame, with where it is drawn.
Json frame_element_json(const model::Element& element, size_t index, const host::ElementValues* values, const render::Placement& placement) {
  Json entry = reports::element_report(element, index, values, placement);
  entry["drawn"] = placement.drawn;
  if (element.kind == model::ElementKind::moving_image || element.kind == model::ElementKind::sprite)
    entry["shift"] = Json::array({reports::json_number(placement.shift_x), reports::json_number(placement.shift_y)});
  if (element.kind == model::ElementKind::sprite) entry["rotation"] = reports::json_number(placement.rotation);
  // For these kinds the answer comes from the placement's image flags, which belong to this frame.
  // A string keeps whatever the report says of it.
  if (element.kind != model::ElementKind::string) entry["hidden"] = (placement.image_flags & render::hidden_bit) != 0;
  if (!placement.note.empty()) entry["note"] = placement.note;
  return entry;
}

std::string_view state_word(const running::LiveModule& module) {
  return module.running() ? "running" : "failed";
}

// A module without a session still gets its entry: format, gauge and tooltip are null and the
// elements and click areas empty, while its name, state and error remain for the page to show.
Json module_json(const PanelView& view, const running::LiveModule& module) {
  Json entry{{"name", module.name}};
  const host::ModuleSession* session = module.session.get();
  const model::GaugeDescription* gauge = session ? &session->description() : nullptr;
  entry["format"] = session ? Json(session->format()) : Json(nullptr);
  entry["gauge"] = gauge ? Json(model::latin1_to_utf8(gauge->gauge_name)) : Json(nullptr);
  entry["tooltip"] = gauge && gauge->tooltip ? Json(model::latin1_to_utf8(*gauge->tooltip)) : Json(nullptr);
  entry["size"] = module.size ? Json{{"width", module.size->width}, {"height", module.size->height}} : Json(nullptr);
  Json elements = Json::array();
  if (gauge) {
    for (size_t index = 0; index < gauge->elements.size(); ++index)
      elements.push_back(fixed_element_json(module.name, gauge->elements[index], index));
  }
  entry["elements"] = std::move(elements);
  entry["click_areas"] = gauge ? reports::click_areas_report(*gauge) : Json::array();
  // Records are found by the module's address, so the view's records must belong to the same
  // loaded modules as its panel. A module without a record has an empty token list.
  const auto record = view.records.find(&module);
  Json tokens = Json::array();
  if (record != view.records.end()) {
    for (uint32_t token : record->second.tokens) tokens.push_back(token_json(token));
  }
  entry["tokens"] = std::move(tokens);
  entry["state"] = state_word(module);
  entry["error"] = or_null(module.failure);
  // Without a record the module counts as loaded once, the same default that module_causes() uses
  // when it compares load counts.
  entry["loads"] = record != view.records.end() ? record->second.loads : 1;
  return entry;
}

// Why the place shows no gauge: no module, or its module failed. A running
// module whose first frame has not run yet has no problem.
std::optional<std::string> place_problem(const running::LivePlace& place) {
  if (!place.module) return place.problem;
  if (!place.module->running()) return "module failed";
  return std::nullopt;
}

// The panel's warnings, each with the window's index in "windows" and the id
// of the place it is about (null when the line is not a loaded place).
Json warnings_json(const running::LivePanel& panel) {
  const std::string file_name = std::filesystem::path(panel.file().file_name).filename().string();
  Json warnings = Json::array();
  for (const running::PanelWarning& warning : running::panel_warnings(panel)) {
    // A warning gives the window's number from the panel file, while the page needs its index.
    // With windows numbered 0, 2 and 5, a warning for window 5 gives index 2; a number that none
    // of them has gives 3, the length of the list.
    size_t window = 0;
    while (window < panel.windows().size() && panel.windows()[window].window->number != warning.window) ++window;
    Json id = nullptr;
    for (size_t place = 0; place < panel.places().size(); ++place) {
      // Matched by window and line rather than by gauge number, since a warning may come without
      // one. The line alone tells places of one window apart.
      const running::LivePlace& each = panel.places()[place];
      if (each.window == window && each.place->line == warning.line) id = place;
    }
    warnings.push_back({{"window", window},
                        {"number", or_null(warning.gauge_number)},
                        {"id", std::move(id)},
                        {"line", warning.line},
                        {"message", fmt::format("{}:{}: {}", file_name, warning.line, warning.message)}});
  }
  return warnings;
}

}  // namespace

// A reading goes before the ending: module "Alt", resource 12 and reading "window" give
// /api/module/Alt/bitmap/12.window.png, and an empty reading gives 12.png, with no second dot.
std::string bitmap_url(const std::string& module, int32_t resource, std::string_view reading) {
  return fmt::format("/api/module/{}/bitmap/{}{}{}.png", module, resource, reading.empty() ? "" : ".", reading);
}

// The order is a rule that fixed_element_json() depends on, as it picks entries by position. A
// string gives none, a needle one, a moving image or a sprite three, and an icon one more than its
// icon_count. A new kind of bitmap must go after the existing ones or the indexes there must
// change with it.
std::vector<ElementBitmap> element_bitmaps(const model::Element& element) {
  std::vector<ElementBitmap> bitmaps;
  if (element.kind != model::ElementKind::string) bitmaps.push_back({element.resource, ""});
  if (element.kind == model::ElementKind::icon) {
    for (uint32_t picture = 0; picture < element.icon.icon_count; ++picture)
      bitmaps.push_back({render::resource_after(element.resource, picture), ""});
  }
  if (element.kind == model::ElementKind::moving_image || element.kind == model::ElementKind::sprite) {
    // One mask resource is listed twice; only the reading keeps the two pictures' URLs apart.
    const int32_t mask = render::resource_after(element.resource, 1);
    bitmaps.push_back({mask, "window"});
    bitmaps.push_back({mask, "overlay"});
  }
  return bitmaps;
}

// Takes the window's index in the panel's list, not the number the panel file gives it.
std::string window_background_url(size_t window) {
  return fmt::format("/api/window/{}/background.png", window);
}

// Windows and places are listed in the panel's own order, with none skipped, because "window" and
// "id" elsewhere in the answers are positions in these lists. Leaving out a window or a place
// would shift every later one.
Json panel_json(const PanelView& view, const running::ReactionTable& reactions) {
  const running::LivePanel& panel = view.panel;
  Json windows = Json::array();
  for (size_t index = 0; index < panel.windows().size(); ++index) {
    const running::LiveWindow& window = panel.windows()[index];
    // The colour is optional, and "fill" is null without it. Red 255, green 128 and blue 0 give
    // #ff8000; the padding to two digits keeps the last zero pair.
    const auto& fill = window.window->background_color;
    windows.push_back(
        {{"number", window.window->number},
         {"title", model::windows_text_to_utf8(window.window->title)},
         {"width", window.design.width},
         {"height", window.design.height},
         {"background", window.background ? Json(window_background_url(index)) : Json(nullptr)},
         {"fill",
          fill ? Json(fmt::format("#{:02x}{:02x}{:02x}", fill->red, fill->green, fill->blue)) : Json(nullptr)}});
  }
  Json places = Json::array();
  for (size_t id = 0; id < panel.places().size(); ++id) {
    const running::LivePlace& place = panel.places()[id];
    // A line that names no gauge shows the name the module itself gives, provided the module has a
    // session. Otherwise the line's own text is used, which may be empty.
    places.push_back({{"id", id},
                      {"window", place.window},
                      // The module found, as "modules" names it (the line may
                      // spell it in another letter case, or with a folder).
                      {"module", place.module ? place.module->name : model::latin1_to_utf8(place.place->module)},
                      {"gauge", place.place->gauge.empty() && place.module && place.module->session
                                    ? model::latin1_to_utf8(place.module->session->description().gauge_name)
                                    : model::latin1_to_utf8(place.place->gauge)},
                      {"box", box_json(place.box())},
                      {"problem", or_null(place_problem(place))},
                      {"number", place.place->number},
                      {"line", place.place->line},
                      {"place", place_json(*place.place)}});
  }
  Json modules = Json::array();
  for (const auto& module : panel.modules()) modules.push_back(module_json(view, *module));
  Json catalogue = Json::array();
  // Built by token_json() like a module's own tokens, so the page reads one shape in both lists.
  for (const host::TokenInfo& info : host::token_catalogue()) catalogue.push_back(token_json(info.token));
  Json reaction_list = Json::array();
  for (const auto& [event, reaction] : reactions) {
    Json entry{
        {"event", event}, {"hex", token_key(event)}, {"name", reaction.name}, {"description", reaction.description}};
    // A reaction of kind none has only its name and description. A step by 5 adds "step" with the
    // token's key and "by" 5; the remaining case adds "set" with the token's key and "value".
    if (reaction.kind != running::Reaction::Kind::none) {
      entry[reaction.kind == running::Reaction::Kind::step ? "step" : "set"] = {
          {"token", token_key(reaction.token)},
          {reaction.kind == running::Reaction::Kind::step ? "by" : "value", reports::json_number(reaction.amount)}};
    }
    reaction_list.push_back(std::move(entry));
  }
  Json presets = Json::array();
  for (std::string_view name : preset_names()) presets.push_back(name);
  return {{"panel", std::filesystem::path(panel.file().file_name).filename().string()},
          {"rate", view.rate},
          {"windows", std::move(windows)},
          {"places", std::move(places)},
          {"modules", std::move(modules)},
          {"catalogue", std::move(catalogue)},
          {"reactions", std::move(reaction_list)},
          {"presets", std::move(presets)},
          {"warnings", warnings_json(panel)}};
}

Json screen_json(const running::LivePanel& panel, panels::PixelSize screen) {
  const auto& loaded = panel.windows();
  // The main window spans the screen; without one loaded, the first does.
  size_t spanning = 0;
  for (size_t index = 0; index < loaded.size(); ++index) {
    if (loaded[index].window == panel.file().main_window()) spanning = index;
  }
  Json windows = Json::array();
  // Each box depends on the spanning window's design size as well as on the window's own, so the
  // spanning window has to be settled before the first call.
  const auto add = [&](size_t index) {
    const running::LiveWindow& window = loaded[index];
    windows.push_back(
        {{"window", index},
         {"visible", window.window->visible},
         {"box", box_json(panels::screen_box(*window.window, window.design, loaded[spanning].design, screen))}});
  };
  // The spanning window goes first and the others follow in panel order: with three windows and
  // the main one at index 1, the order is 1, 0, 2. That is why each entry carries its index. With
  // no windows loaded the check keeps loaded[0] from being read, and the list stays empty.
  if (!loaded.empty()) add(spanning);
  for (size_t index = 0; index < loaded.size(); ++index) {
    if (index != spanning) add(index);
  }
  return {{"width", screen.width}, {"height", screen.height}, {"windows", std::move(windows)}};
}

Json state_json(const PanelView& view, const FrameView& frame) {
  const running::LivePanel& panel = view.panel;
  Json tokens = Json::object();
  // Keyed by token_key(), the same text panel_json() gives as "hex", so the page can match a value
  // to its token.
  for (const auto& [token, value] : frame.tokens) tokens[token_key(token)] = reports::json_number(value);
  Json modules = Json::array();
  for (const auto& module : panel.modules()) {
    const auto record = view.records.find(module.get());
    // A module with no record, or whose record holds no frame time, reports "frame_ms" as null.
    const bool known = record != view.records.end();
    modules.push_back(
        {{"name", module->name},
         {"state", state_word(*module)},
         {"stale", module->stale},
         {"error", or_null(module->failure)},
         {"frame_ms", known && record->second.frame_ms ? reports::json_number(*record->second.frame_ms) : Json(nullptr)}});
  }
  Json places = Json::array();
  for (size_t id = 0; id < panel.places().size(); ++id) {
    const running::LivePlace& place = panel.places()[id];
    Json elements = Json::array();
    Json key_events = Json::array();
    Json faults = Json::array();
    // A place that shows nothing keeps its entry with three empty lists, so that the ids still run
    // in step with those of panel_json().
    if (place.shown()) {
      const running::LiveModule& module = *place.module;
      const auto& gauge = module.session->description();
      const auto& values = module.session->last_frame();
      // Goes no further than the shorter of the elements and their placements. The frame's values
      // may be fewer still: with 5 elements, 5 placements and 3 values, elements 3 and 4 are
      // reported with their placement and null values.
      for (size_t index = 0; index < gauge.elements.size() && index < module.placements.size(); ++index) {
        elements.push_back(frame_element_json(
            gauge.elements[index], index, index < values.size() ? &values[index] : nullptr, module.placements[index]));
      }
      if (const auto record = view.records.find(&module); record != view.records.end()) {
        for (const model::KeyEvent& event : record->second.latest_key_events) key_events.push_back({event.event, event.value});
        for (const std::string& fault : record->second.faults) faults.push_back(fault);
      }
      // Sound faults are held by the session's own sound service, not by the record, so they are
      // added after the record's faults and even when there is no record.
      for (const std::string& fault : module.session->services().sound().faults()) faults.push_back(fault);
    }
    places.push_back({{"id", id},
                      {"elements", std::move(elements)},
                      {"key_events", std::move(key_events)},
                      {"faults", std::move(faults)}});
  }
  Json log = Json::array();
  // Unlike the lists under "places", which hold bare event and value pairs, this log is the frame
  // view's own, so each entry names its module, frame and time. An event without a name gives
  // null.
  for (const LoggedKeyEvent& logged : frame.key_events) {
    log.push_back({{"frame", logged.frame},
                   {"time", reports::json_number(logged.time)},
                   {"module", logged.module},
                   {"event", logged.event.event},
                   {"value", logged.event.value},
                   {"name", logged.name.empty() ? Json(nullptr) : Json(logged.name)},
                   {"reaction", logged.reaction}});
  }
  return {{"frame", frame.frame},          {"time", reports::json_number(frame.time)}, {"tokens", std::move(tokens)},
          {"modules", std::move(modules)}, {"places", std::move(places)},     {"key_events", std::move(log)}};
}

}  // namespace bench::server
