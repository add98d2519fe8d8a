// The live panel's HTTP API (docs/http-api.md): who may ask, the routes, and
// what each answers. Every answer is taken under the panel's lock, briefly.
#include <fmt/format.h>

#include <charconv>
#include <nlohmann/json.hpp>

#include "reports/run_report.h"
#include "running/gauge_places.h"
#include "server/json_requests.h"
#include "server/live_server.h"
#include "server/page_files.h"
#include "server/png_bytes.h"
#include "server/presets.h"
#include "server/recording_scenario.h"
#include "server/token_keys.h"
#include "timelines/flight_file.h"
#include "timelines/flight_time.h"

namespace bench::server {
namespace {

using Json = nlohmann::ordered_json;

// A timeline is sent as CSV: room for minutes of one row per frame. Read
// aside, as it takes long.
constexpr size_t largest_timeline = 16 * 1024 * 1024;
// Both the POST and the DELETE of timeline_path are registered with this, so admit gives either of
// them the 16777216-byte limit.
constexpr http::RouteServing timeline_serving{.aside = true, .largest_body = largest_timeline};
const char* const timeline_path = "/api/timeline";
// A timeline may drive every catalogued token and more: far fewer than this.
constexpr size_t largest_timeline_columns = 256;

// An unknown name throws, so this may only be called where BadRequest is caught, as it is for
// handlers run by answer.
http::HttpResponse page_file_response(std::string_view name) {
  const auto file = page_file(name);
  if (!file) throw BadRequest{404, fmt::format("the page has no file '{}'", name)};
  return {.content_type = std::string(file->content_type), .body = std::string(file->bytes)};
}

// A screen's side from the query: a whole number of pixels from 1 to 8192, as `panel --screen` takes it.
int screen_side(const http::HttpRequest& request, const char* name) {
  // A missing parameter becomes an empty text, which from_chars rejects, so it gets the same 400
  // as a malformed one.
  const std::string text = request.query_value(name).value_or("");
  int side = 0;
  // from_chars stops at the first character that is no digit, so its end must be the text's end:
  // "800px" gives 800 but stops at the p and is refused. A number too large for an int comes back
  // as an error and leaves side at 0.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), side);
  if (error != std::errc{} || end != text.data() + text.size() || side < 1 || side > 8192)
    throw BadRequest{
        400, fmt::format("the screen's {} must be a whole number of pixels from 1 to 8192, not '{}'", name, text)};
  return side;
}

// Callers pass "no-cache", which lets a browser keep the picture but makes it ask again before
// using it: after a new layout the same URL may stand for another picture.
http::HttpResponse png_response(std::string bytes, const char* cache_control) {
  return {.content_type = "image/png", .headers = {{"Cache-Control", cache_control}}, .body = std::move(bytes)};
}

}  // namespace

// Decides from the request's head alone whether it is let in, how large its body may be and
// whether it is served aside.
http::Admission LiveServer::admit(const http::HttpRequest& head) const {
  const auto refused = policy_.refusal({.host_header = head.header("Host"),
                                        .origin = head.header("Origin"),
                                        .query_token = head.query_value("token"),
                                        .authorization = head.header("Authorization")});
  // The policy is asked before the routes, so a refused request gets 403 whether or not its path
  // exists.
  if (refused) return {.refusal = http::error_response(403, *refused)};
  // A path without a route is let in with the at_once serving, so that answer can give it a proper
  // 404.
  const http::RouteServing serving = routes_.serving(head).value_or(at_once);
  return {.largest_body = serving.largest_body, .aside = serving.aside};
}

// Handlers report a client's mistake by throwing BadRequest from any depth. It does not derive
// from std::exception, so it needs its own catch. By the time either catch runs, the handler's
// locks have been released by unwinding.
http::HttpResponse LiveServer::answer(const http::HttpRequest& request) {
  try {
    if (auto response = routes_.answer(request)) return std::move(*response);
    throw BadRequest{404, fmt::format("no such path: {} {}", request.method, request.path)};
  } catch (const BadRequest& bad) {
    return http::error_response(bad.status, bad.error);
  } catch (const std::exception& error) {
    return http::error_response(500, error.what());
  }
}

// Ties each method and path to a handler and a serving. The handlers capture this, so they are
// valid only while the server lives. A handler that may wait, as click does for late frames,
// belongs to aside rather than at_once.
void LiveServer::add_routes() {
  using Matches = std::smatch;
  routes_.add("GET", "/", at_once,
              [](const http::HttpRequest&, const Matches&) { return page_file_response("index.html"); });
  routes_.add("GET", "/page/([^/]+)", at_once,
              [](const http::HttpRequest&, const Matches& matches) { return page_file_response(matches[1].str()); });
  // The browser asks every site for its icon: the page's own, so that none is missing.
  routes_.add("GET", "/favicon.ico", at_once,
              [](const http::HttpRequest&, const Matches&) { return page_file_response("icon.svg"); });
  routes_.add("GET", "/api/screen", at_once, [this](const http::HttpRequest& request, const Matches&) {
    // Both sides are checked before the lock is taken, so a bad query never holds up a frame.
    // Braces evaluate in order: a wrong width is told before a wrong height.
    const panels::PixelSize screen{screen_side(request, "width"), screen_side(request, "height")};
    std::lock_guard lock(mutex_);
    return json_response(screen_json(*panel_, screen));
  });
  routes_.add("GET", "/api/panel", at_once, [this](const http::HttpRequest&, const Matches&) {
    std::lock_guard lock(mutex_);
    Json panel = panel_json(view(), options_.reactions);
    // The edit fields get a null pointer when the panel was not opened for editing, as editing_ is
    // then empty.
    add_edit_fields(panel, editing_ ? &*editing_ : nullptr, load_error_);
    return json_response(panel);
  });
  routes_.add("GET", "/api/state", at_once, [this](const http::HttpRequest&, const Matches&) {
    std::lock_guard lock(mutex_);
    // state_text is already JSON text, so it goes out as it is; json_response would need it parsed
    // first.
    return http::HttpResponse{
        .content_type = "application/json", .headers = {{"Cache-Control", "no-store"}}, .body = *state_text()};
  });
  routes_.add("GET", "/api/feed", at_once, [this](const http::HttpRequest&, const Matches&) {
    if (!feed_) throw BadRequest{404, "no feed: serve takes one with --feed udp:PORT"};
    return json_response(feed_->status_json());
  });
  routes_.add("GET", "/api/events", at_once, [this](const http::HttpRequest&, const Matches&) {
    std::lock_guard lock(mutex_);
    // Frame number, generation and state are read under one lock, so the stream starts from a
    // single moment and not from a mix of two frames.
    return http::HttpResponse{.headers = {{"Cache-Control", "no-store"}},
                              .event_stream = frame_stream_start(frame_, panel_generation_, state_text(), panel_generation_)};
  });
  routes_.add("GET", R"(/api/window/(\d+)/background\.png)", at_once,
              [this](const http::HttpRequest&, const Matches& matches) { return window_background(matches[1].str()); });
  // For "/api/module/alt/bitmap/-12.overlay.png" the groups are "alt", "-12" and "overlay";
  // without the middle part the third is empty. The limit of ten digits keeps the number within
  // what std::stoll can hold in module_bitmap.
  routes_.add("GET", R"(/api/module/([^/]+)/bitmap/(-?\d{1,10})(?:\.(window|overlay))?\.png)", at_once,
              [this](const http::HttpRequest&, const Matches& matches) {
                return module_bitmap(matches[1].str(), matches[2].str(), matches[3].str());
              });
  routes_.add("GET", "/api/module/([^/]+)/causes", aside,
              [this](const http::HttpRequest&, const Matches& matches) { return module_causes(matches[1].str()); });
  routes_.add("POST", "/api/tokens", at_once,
              [this](const http::HttpRequest& request, const Matches&) { return set_tokens(request); });
  routes_.add("POST", "/api/preset", at_once,
              [this](const http::HttpRequest& request, const Matches&) { return choose_preset(request); });
  routes_.add("POST", "/api/click", aside,
              [this](const http::HttpRequest& request, const Matches&) { return click(request); });
  routes_.add("POST", "/api/restart", aside,
              [this](const http::HttpRequest& request, const Matches&) { return restart_module(request); });
  routes_.add("POST", "/api/recording", at_once,
              [this](const http::HttpRequest& request, const Matches&) { return record(request); });
  routes_.add("GET", "/api/recording/timeline.csv", aside,
              [this](const http::HttpRequest&, const Matches&) { return recording_download(Download::timeline); });
  routes_.add("GET", "/api/recording/events.json", aside,
              [this](const http::HttpRequest&, const Matches&) { return recording_download(Download::events); });
  routes_.add("GET", "/api/recording/scenario", aside,
              [this](const http::HttpRequest&, const Matches&) { return recording_download(Download::scenario); });
  routes_.add("POST", timeline_path, timeline_serving,
              [this](const http::HttpRequest& request, const Matches&) { return load_timeline(request); });
  routes_.add("DELETE", timeline_path, timeline_serving,
              [this](const http::HttpRequest&, const Matches&) { return unload_timeline(); });
  routes_.add("POST", "/api/playback", at_once,
              [this](const http::HttpRequest& request, const Matches&) { return drive_playback(request); });
  add_edit_routes();
}

// Encodes a window's background at its first request and keeps the PNG in bitmaps_. take_layout
// drops these pictures again, as a window's number may mean another window afterwards.
http::HttpResponse LiveServer::window_background(const std::string& number) {
  std::lock_guard lock(mutex_);
  size_t index = 0;
  // The route lets only digits through, so what fails here is a number too large for size_t.
  if (std::from_chars(number.data(), number.data() + number.size(), index).ec != std::errc{})
    throw BadRequest{400, fmt::format("window {} is not a window number", number)};
  // The range is tested first, since the second half indexes the windows with the same number.
  if (index >= panel_->windows().size() || !panel_->windows()[index].background)
    throw BadRequest{404, fmt::format("window {} has no background", number)};
  // One picture per window, however its number is spelled (0, 00, ...).
  const std::string url = window_background_url(index);
  // The encoding runs under the lock, but only once for each window until the entry is dropped.
  auto cached = bitmaps_.find(url);
  if (cached == bitmaps_.end()) cached = bitmaps_.emplace(url, png_bytes(*panel_->windows()[index].background)).first;
  return png_response(cached->second, "no-cache");
}

http::HttpResponse LiveServer::module_bitmap(const std::string& name, const std::string& resource_text,
                                       const std::string& reading) {
  // Cannot overflow: the route allows at most ten digits and a minus sign.
  const int64_t resource = std::stoll(resource_text);
  // Ten digits reach beyond 32 bits, and the casts below would wrap: 4294967297 would be answered
  // as bitmap 1.
  if (resource < INT32_MIN || resource > INT32_MAX) throw BadRequest{404, fmt::format("no bitmap {}", resource_text)};
  std::lock_guard lock(mutex_);
  // A bitmap already made is answered whatever the module is doing (the
  // server makes them all as a module is opened); another can only be had
  // from a module whose frames are done.
  if (const auto kept = bitmaps_.find(bitmap_url(name, static_cast<int32_t>(resource), reading));
      kept != bitmaps_.end())
    return png_response(kept->second, "no-cache");
  if (const running::LiveModule* module = find_module(name); module && module->stale) {
    // Returned rather than thrown, as BadRequest carries only a status and a text and this answer
    // needs a Retry-After header as well.
    http::HttpResponse late = http::error_response(503, fmt::format("module '{}' is late with its frames: ask again in a moment", name));
    late.headers.emplace_back("Retry-After", "1");
    return late;
  }
  const auto png = bitmap_png_bytes(name, static_cast<int32_t>(resource), reading);
  if (!png) throw BadRequest{404, fmt::format("module '{}' has no bitmap {}", name, resource_text)};
  return png_response(*png, "no-cache");
}

// All or nothing: every key and value is parsed before the lock, and every token is looked up
// before the first is set, so a refused body leaves the panel's tokens as they were.
http::HttpResponse LiveServer::set_tokens(const http::HttpRequest& request) {
  const Json body = read_body(request);
  std::vector<host::SetToken> settings;
  for (const auto& [key, value] : body.items()) {
    const auto token = parse_token_key(key);
    if (!token) throw BadRequest{400, fmt::format("no token '{}': give 0x3D, 61 or a catalogue name", key)};
    const auto number = parse_token_value(value);
    if (!number)
      throw BadRequest{400,
                       fmt::format("token '{}': {} is not a number, \"nan\", \"inf\" or \"-inf\"", key, value.dump())};
    // Two spellings of one token, such as "0x3D" and "61", make two settings. They are applied in
    // the order of the body, which ordered_json keeps.
    settings.push_back({*token, *number});
  }
  std::lock_guard lock(mutex_);
  std::string unknown;
  for (const host::SetToken& setting : settings) {
    // The unknown tokens are gathered over the whole list, so one answer names them all.
    if (!knows_token(setting.token)) unknown += (unknown.empty() ? "" : ", ") + token_key(setting.token);
  }
  // Kept, a token no one reads would only grow the state every frame sends.
  if (!unknown.empty())
    throw BadRequest{400, fmt::format("no module of the panel reads {} and the catalogue does not know it", unknown)};
  for (const host::SetToken& setting : settings) panel_->set_token(setting.token, setting.value);
  // The answer holds all the tokens of the panel, not just those set by this request.
  Json tokens = Json::object();
  for (const auto& [token, value] : panel_->tokens()) tokens[token_key(token)] = reports::json_number(value);
  return json_response({{"tokens", std::move(tokens)}});
}

http::HttpResponse LiveServer::choose_preset(const http::HttpRequest& request) {
  const Json body = read_body(request);
  // A reference into body, which must therefore live until the answer has been built from it.
  const Json& name = field(body, "preset");
  // get<std::string> would throw on a number or null and end as a 500; the is_string test sends
  // those to the 400 that lists the presets.
  const auto settings = name.is_string() ? preset_tokens(name.get<std::string>()) : std::nullopt;
  if (!settings) {
    std::string known;
    for (std::string_view preset : preset_names()) known += (known.empty() ? "" : ", ") + std::string(preset);
    throw BadRequest{400, fmt::format("no preset {}; the presets are {}", name.dump(), known)};
  }
  std::lock_guard lock(mutex_);
  for (const host::SetToken& setting : *settings) panel_->set_token(setting.token, setting.value);
  return json_response({{"preset", name}});
}

// Waits until the gauge's module can take the click, then applies it in the same hold of the lock,
// so no frame comes between the check and the click.
http::HttpResponse LiveServer::click(const http::HttpRequest& request) {
  const Json body = read_body(request);
  // The numbers are read before the lock is taken, so a malformed body is refused without waiting.
  const int place = whole_number(body, "gauge");
  const model::Point point{whole_number(body, "x"), whole_number(body, "y")};
  std::unique_lock lock(mutex_);
  // The sign is tested before the cast, which would turn -1 into a huge size_t.
  if (place < 0 || static_cast<size_t>(place) >= panel_->places().size())
    throw BadRequest{
        400, fmt::format("no gauge {}: the places are 0 to {}", place, static_cast<int>(panel_->places().size()) - 1)};
  // A module still busy with late frames takes the click once it has caught
  // up, or failed for its silence: on a busy machine a click is not lost.
  // The timeline's clicks already due, waiting likewise, go first.
  const auto generation = panel_generation_;
  // wait lets go of mutex_ while it sleeps, so the panel may be laid out anew and the place number
  // then mean another gauge, or none. The generation is compared before late(place) is asked, so
  // the old number is never looked up in a new layout. When nothing is late or due, the wait ends
  // at once.
  frame_ran_.wait(lock, [&] {
    return stopping_ || panel_generation_ != generation || (!panel_->late(place) && !player_.next_due_click());
  });
  // The wait ends for three reasons; the two that rule out a click are sorted out here, stopping
  // first.
  if (stopping_) throw BadRequest{503, "the server is stopping"};
  if (panel_generation_ != generation)
    throw BadRequest{409, "the panel was laid out again while the click waited for its gauge; click again"};
  // The place was checked against this same generation, so it is still a valid index.
  return json_response({{"taken", click_place(static_cast<size_t>(place), point)}});
}

// Its key events are logged and reacted to with the next frame's.
bool LiveServer::click_place(size_t place, model::Point point) {
  // Indexes the places unchecked and touches the panel and the recorder: callers hold mutex_ and
  // pass a place within range.
  const bool taken = panel_->click(place, point);
  const running::LivePlace& clicked = panel_->places()[place];
  // The click is noted for the frame to come: with frame_ at 120 it is recorded at 121. A place
  // without a module is noted with an empty gauge reference and name, as gauge_at is asked only
  // where there is a module.
  recorder_.note_click(frame_ + 1, place, clicked.module ? running::gauge_at(*panel_, place) : timelines::GaugeRef{},
                       clicked.module ? clicked.module->name : "", point, taken);
  return taken;
}

http::HttpResponse LiveServer::restart_module(const http::HttpRequest& request) {
  const Json body = read_body(request);
  const Json& name = field(body, "module");
  // layout_mutex_ comes before mutex_, the order look_at_panel_file keeps too; the other way round
  // the two could deadlock. restart is handed the lock itself, and layout_mutex_ keeps a change on
  // disk from replacing the modules should it be let go.
  std::lock_guard layout(layout_mutex_);
  std::unique_lock lock(mutex_);
  // A name that is not a string takes the same path as an unknown one and gets the same 400.
  running::LiveModule* module = name.is_string() ? find_module(name.get<std::string>()) : nullptr;
  if (!module) throw BadRequest{400, fmt::format("no module {} in the panel", name.dump())};
  restart(*module, lock);
  // A module that is not running after the restart is still a normal answer: the client must look
  // at "state", with the reason in "error", not at the HTTP status.
  return json_response({{"state", module->running() ? "running" : "failed"},
                        {"error", module->failure ? Json(*module->failure) : Json(nullptr)}});
}

http::HttpResponse LiveServer::record(const http::HttpRequest& request) {
  const Json body = read_body(request);
  const Json& action = field(body, "action");
  std::lock_guard lock(mutex_);
  // An action that is not a string equals none of these texts and falls through to the 400.
  if (action == "start") {
    // The recording starts from the current frame and the token values held with it.
    recorder_.start(frame_, frame_tokens_);
  } else if (action == "stop") {
    recorder_.stop(frame_);
  } else if (action == "mark") {
    // mark gives false when no recording runs, which is told as a conflict with the state (409),
    // not as a malformed request.
    if (!recorder_.mark({frame_, element_values(*panel_)})) throw BadRequest{409, "not recording: press Record first"};
  } else {
    throw BadRequest{400, fmt::format("\"action\" must be \"start\", \"stop\" or \"mark\", not {}", action.dump())};
  }
  return json_response({{"recording", recorder_.status_json(frame_)}});
}

std::shared_ptr<const std::string> LiveServer::written_download(Download download) {
  // Taken under the lock, written out after it: the frames go on meanwhile.
  std::unique_lock lock(mutex_);
  // An empty recording is refused before the cache is looked at.
  if (recorder_.empty()) throw BadRequest{404, "nothing has been recorded"};
  // The version is read in the same hold of the lock as the snapshot, so it names exactly the
  // content written out below.
  const uint64_t version = recorder_.version();
  const WrittenDownload& written = written_downloads_[download];
  // The first request for a kind finds no bytes. Later ones share the text already written for as
  // long as the recorder's version stays the same.
  if (written.bytes && written.version == version) return written.bytes;
  // The text is written from this copy, as the recorder may go on changing once the lock is
  // released.
  const RecordingSnapshot recording = recorder_.snapshot();
  lock.unlock();
  std::string bytes;
  if (download == Download::timeline) bytes = recording.timeline_csv();
  if (download == Download::events) bytes = recording.events_json().dump(-1, ' ', false, Json::error_handler_t::replace);
  if (download == Download::scenario) {
    try {
      // A file a person reads and edits.
      bytes = recording_scenario(recording, {options_.panel, options_.gauge_folders, options_.rate})
                  .dump(2, ' ', false, Json::error_handler_t::replace) +
              "\n";
    } catch (const std::invalid_argument& error) {
      // Thrown with the lock released and nothing stored, so the next request tries again.
      throw BadRequest{409, error.what()};
    }
  }
  auto shared = std::make_shared<const std::string>(std::move(bytes));
  // The entry is looked up anew, as another client may have replaced it while the lock was free.
  lock.lock();
  // Only the latest is kept: an older one, written meanwhile, goes with its last client.
  WrittenDownload& latest = written_downloads_[download];
  // If a client writing version 7 finishes after one that wrote version 9, the entry keeps 9, and
  // the slower client still gets its own 7.
  if (!latest.bytes || latest.version <= version) latest = {version, shared};
  return shared;
}

http::HttpResponse LiveServer::recording_download(Download download) {
  static const std::map<Download, std::pair<const char*, const char*>> files = {
      {Download::timeline, {"text/csv", "recording.csv"}},
      {Download::events, {"application/json", "recording-events.json"}},
      {Download::scenario, {"application/json", "recording-scenario.json"}}};
  // at throws for a kind the table lacks, so a new Download needs an entry here as well as its
  // branch in written_download.
  const auto& [content_type, name] = files.at(download);
  // The body is shared, not copied: clients fetching the same version hold one text, which lives
  // until the last of them is done, even after the cache has moved on.
  return {.content_type = content_type,
          .headers = {{"Cache-Control", "no-store"},
                      {"Content-Disposition", fmt::format("attachment; filename=\"{}\"", name)}},
          .shared_body = written_download(download)};
}

// The body is the CSV (a timeline or an avionics flight-data log); ?name= gives the file's name for the
// reader's messages.
http::HttpResponse LiveServer::load_timeline(const http::HttpRequest& request) {
  // Reading and counting come before the lock, so the frames go on while a large file is parsed.
  // All checks come before player_.load, so a refused file leaves the timeline loaded before in
  // place.
  const std::string name = request.query_value("name").value_or("timeline.csv");
  refuse_control_characters(name, "the timeline's name (?name=)", "a file's name cannot hold one");
  timelines::Timeline timeline;
  try {
    timeline = timelines::read_flight(request.body, name);
  } catch (const timelines::TimelineError& error) {
    throw BadRequest{400, error.what()};
  }
  if (timeline.columns.size() > largest_timeline_columns)
    throw BadRequest{400, fmt::format("{}: {} tokens; a timeline may hold at most {}", name, timeline.columns.size(),
                                      largest_timeline_columns)};
  // Gathered now, because the timeline is moved into the player before the answer is written.
  Json columns = Json::array();
  for (const timelines::TimelineColumn& column : timeline.columns) columns.push_back(token_key(column.token));
  std::lock_guard lock(mutex_);
  for (const timelines::TimelineColumn& column : timeline.columns) {
    if (!knows_token(column.token))
      throw BadRequest{400, fmt::format("{}: no module of the panel reads token {} and the catalogue does not know it",
                                        name, token_key(column.token))};
  }
  for (const timelines::TimelineClick& click : timeline.clicks) {
    try {
      // Called only for its exception: a click on a gauge the panel lacks is refused at loading,
      // with the file's name and line, instead of turning up in the middle of playback.
      running::place_of(*panel_, click.gauge);
    } catch (const running::GaugeNotFound& error) {
      throw BadRequest{400, fmt::format("{}:{}: the click on {}: {}", name, click.line, click.gauge.module, error.what())};
    }
  }
  player_.load(std::move(timeline), name);
  // Runs after the load and under the same lock, so the playback state answered below is the one
  // after this step.
  play_timeline();
  return json_response({{"playback", player_.json()}, {"columns", std::move(columns)}});
}

http::HttpResponse LiveServer::unload_timeline() {
  std::lock_guard lock(mutex_);
  player_.unload();
  return json_response({{"playback", player_.json()}});
}

// {"speed": S}, {"seek": T}, {"play": true}, {"pause": true}: any of them, taken in that order, so
// that a speed out of range changes nothing. T is seconds, or a time as text as the commands take it
// ("1:05:30", "10:30:00" on a log's clock).
http::HttpResponse LiveServer::drive_playback(const http::HttpRequest& request) {
  const Json body = read_body(request);
  std::optional<timelines::WrittenTime> written_seek;
  // Every key is checked before the lock is taken, so one bad command refuses the whole body. An
  // empty object passes: it changes nothing and gets the playback state as its answer.
  for (const auto& [key, value] : body.items()) {
    if (key != "seek" && key != "speed" && key != "play" && key != "pause")
      throw BadRequest{400, fmt::format("no playback command \"{}\": give seek, speed, play or pause", key)};
    if (key == "seek" && value.is_string()) {
      try {
        // Only the form of the time is checked here; where it lies in the flight depends on the
        // loaded timeline, so time_of is asked later, under the lock.
        written_seek = timelines::read_written_time(value.get<std::string>());
      } catch (const timelines::FlightTimeError& error) {
        throw BadRequest{400, fmt::format("\"seek\" must be a number or a time, not {}: {}", value.dump(), error.what())};
      }
      // A time as text has had its check, and the number test below would refuse it.
      continue;
    }
    const bool wants_number = key == "seek" || key == "speed";
    // play and pause take nothing but true: {"play": false} is refused and not read as a pause.
    if (wants_number ? !value.is_number() : value != true)
      throw BadRequest{400, fmt::format("\"{}\" must be {}, not {}", key,
                                        key == "seek" ? "a number or a time" : wants_number ? "a number" : "true",
                                        value.dump())};
  }
  std::lock_guard lock(mutex_);
  try {
    // A time as text is placed in the flight before anything changes: one outside it changes nothing.
    const std::optional<double> seek = written_seek ? std::optional(player_.time_of(*written_seek))
                                       : body.contains("seek") ? std::optional(body["seek"].get<double>())
                                                               : std::nullopt;
    // For {"seek": "1:05:30", "speed": 2} the time is placed first, then the speed is set, then
    // the seek made, whatever order the body has.
    if (body.contains("speed")) player_.set_speed(body["speed"].get<double>());
    if (seek) player_.seek(*seek);
    if (body.contains("play")) player_.play();
    // Comes last, so a body with both play and pause ends paused.
    if (body.contains("pause")) player_.pause();
  } catch (const PlaybackError& error) {
    // With a timeline loaded the value asked for is at fault (400); with none, the request came at
    // the wrong time (409).
    throw BadRequest{player_.loaded() ? 400 : 409, error.what()};
  } catch (const timelines::FlightTimeError& error) {
    throw BadRequest{400, fmt::format("\"seek\" \"{}\": {}", written_seek->text, error.what())};
  }
  play_timeline();
  return json_response({{"playback", player_.json()}});
}

}  // namespace bench::server
