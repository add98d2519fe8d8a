#include "live_server.h"

#include <fmt/format.h>
#include <httplib.h>

#include <sys/socket.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "cruise_state.h"
#include "folder_panel.h"
#include "page_files.h"
#include "panel_reader.h"
#include "png_bytes.h"
#include "presets.h"
#include "run_report.h"
#include "token_keys.h"

namespace bench::server {
namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

constexpr size_t largest_body = 64 * 1024;
// A timeline is sent as CSV: room for minutes of one row per frame.
constexpr size_t largest_timeline = 16 * 1024 * 1024;
const char* const timeline_path = "/api/timeline";
constexpr size_t key_events_kept = 200;
constexpr size_t faults_kept = 20;
constexpr double frame_cost_smoothing = 0.1;  // the share of each new frame in the smoothed cost
constexpr auto watch_interval = std::chrono::seconds(1);
constexpr auto stream_keep_alive = std::chrono::seconds(5);

// A request the client got wrong: answered with its status and {"error": ...}.
struct BadRequest {
  int status;
  std::string error;
};

void send_json(httplib::Response& response, const Json& body, int status = 200) {
  response.status = status;
  response.set_header("Cache-Control", "no-store");
  response.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

std::string too_large(size_t limit) {
  return fmt::format("the body is larger than {} bytes", limit);
}

Json read_body(const httplib::Request& request) {
  if (request.body.size() > largest_body) throw BadRequest{413, too_large(largest_body)};
  try {
    Json body = Json::parse(request.body);
    if (!body.is_object()) throw BadRequest{400, "the body must be a JSON object"};
    return body;
  } catch (const Json::exception& error) {  // malformed, or a number beyond a double (1e400)
    throw BadRequest{400, fmt::format("the body is not JSON: {}", error.what())};
  }
}

const Json& field(const Json& body, const char* name) {
  const auto found = body.find(name);
  if (found == body.end()) throw BadRequest{400, fmt::format("the body has no \"{}\"", name)};
  return *found;
}

int whole_number(const Json& body, const char* name) {
  const Json& value = field(body, name);
  const bool fits = value.is_number_unsigned()  ? value.get<uint64_t>() <= INT32_MAX
                    : value.is_number_integer() ? value.get<int64_t>() >= INT32_MIN && value.get<int64_t>() <= INT32_MAX
                                                : false;
  if (!fits) throw BadRequest{400, fmt::format("\"{}\" must be a whole number, not {}", name, value.dump())};
  return value.get<int>();
}

// Runs a handler, turning what it throws into the answer.
template <typename Handler>
httplib::Server::Handler answering(Handler handler) {
  return [handler](const httplib::Request& request, httplib::Response& response) {
    try {
      handler(request, response);
    } catch (const BadRequest& bad) {
      send_json(response, {{"error", bad.error}}, bad.status);
    } catch (const std::exception& error) {
      send_json(response, {{"error", error.what()}}, 500);
    }
  };
}

std::unique_ptr<panels::LivePanel> open_panel(const ServeOptions& options) {
  panels::LivePanelOptions panel_options{
      .gauge_folders = options.gauge_folders, .windows = panels::AllWindows{}, .note = options.note};
  if (std::filesystem::is_directory(options.panel)) {
    if (!options.gauge_folders.empty())
      throw std::runtime_error(
          fmt::format("serve: {} is a folder of modules; --gauges needs a panel file", options.panel.string()));
    return panels::open_folder_panel(options.panel, std::move(panel_options));
  }
  if (!std::filesystem::exists(options.panel))
    throw std::runtime_error(
        fmt::format("serve: {} is neither a panel file nor a folder of modules", options.panel.string()));
  for (const auto& folder : options.gauge_folders) {
    if (!std::filesystem::is_directory(folder))
      throw std::runtime_error(fmt::format("--gauges {}: not a folder", folder.string()));
  }
  panels::PanelFile file = panels::read_panel_file(options.panel);
  for (const std::string& text : file.notes) options.note(text);
  panel_options.panel_folder = options.panel.parent_path().empty() ? "." : options.panel.parent_path();
  return std::make_unique<panels::LivePanel>(std::move(file), std::move(panel_options));
}

std::pair<std::filesystem::file_time_type, uintmax_t> stamp_of(const std::filesystem::path& file) {
  std::error_code error;
  const auto time = std::filesystem::last_write_time(file, error);
  const auto size = std::filesystem::file_size(file, error);
  return {error ? std::filesystem::file_time_type{} : time, error ? 0 : size};
}

}  // namespace

LiveServer::LiveServer(ServeOptions options)
    : options_(std::move(options)), http_(std::make_unique<httplib::Server>()), recorder_(options_.rate) {
  panel_ = open_panel(options_);
  for (const SetToken& setting : cruise_state()) panel_->set_token(setting.token, setting.value);
  for (const auto& module : panel_->modules()) {
    records_[module.get()];
    file_stamps_[module->file] = stamp_of(module->file);
  }
  // The first frame runs before anyone is told the address: the page's first
  // look finds every gauge sized, placed and drawn, however slow the machine.
  tick();

  policy_.host = options_.host;
  if (!is_loopback(options_.host) || options_.require_token) policy_.token = random_token();
  add_routes();
  // The timeline's limit for every body: the JSON routes check their smaller one.
  http_->set_payload_max_length(largest_timeline);
  http_->set_keep_alive_timeout(1);
  // Each event stream holds a thread: room for several pages and their requests.
  http_->new_task_queue = [] { return new httplib::ThreadPool(32); };
  // Not the library's default, which lets a second server share the port
  // and take half its requests: a port another program holds is refused.
  http_->set_socket_options([](socket_t socket) {
    const int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  errno = 0;
  if (options_.port == 0) {
    policy_.port = http_->bind_to_any_port(options_.host);
  } else if (http_->bind_to_port(options_.host, options_.port)) {
    policy_.port = options_.port;
  } else {
    policy_.port = -1;
  }
  if (policy_.port <= 0) {
    const int cause = errno;
    throw std::runtime_error(fmt::format("serve: cannot listen on {} port {}: {}", options_.host, options_.port,
                                         cause == EADDRINUSE ? "the port is taken (another program listens on it)"
                                         : cause != 0        ? std::strerror(cause)
                                                             : "the address cannot be used"));
  }
}

LiveServer::~LiveServer() {
  stop();
  if (frame_thread_.joinable()) frame_thread_.join();
  if (watch_thread_.joinable()) watch_thread_.join();
}

std::string LiveServer::url() const {
  const std::string host = options_.host.find(':') != std::string::npos ? "[" + options_.host + "]" : options_.host;
  return fmt::format("http://{}:{}/{}", host, port(), policy_.token ? "?token=" + *policy_.token : "");
}

void LiveServer::run() {
  frame_thread_ = std::thread([this] {
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / options_.rate));
    auto next = Clock::now();
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      tick();
      lock.unlock();
      frame_done_.notify_all();
      next += period;
      const auto now = Clock::now();
      // Behind: no burst to catch up, and a moment for the requests waiting on the panel.
      if (next < now) next = now + std::chrono::milliseconds(1);
      std::this_thread::sleep_until(next);
      lock.lock();
    }
  });
  watch_thread_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    while (!stop_asked_.wait_for(lock, watch_interval, [this] { return stopping_; })) watch_files();
  });
  http_->listen_after_bind();
}

void LiveServer::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  frame_done_.notify_all();
  stop_asked_.notify_all();
  http_->stop();
}

void LiveServer::tick() {
  player_.advance(1.0 / options_.rate);
  play_timeline();
  panel_->run_frames(1);
  frame_tokens_ = panel_->tokens();
  ++frame_;
  take_frame_reports();
  recorder_.note_tokens(frame_, panel_->tokens());
  frame_playback_ = player_.json();
  frame_recording_ = recorder_.status_json(frame_);
}

// The timeline's values, over whatever the user set.
void LiveServer::play_timeline() {
  for (const flights::TokenValue& setting : player_.values()) panel_->set_token(setting.token, setting.value);
}

// What each module did in the frame: key events logged and reacted to, faults
// kept, the frame's cost; then forgotten by the session.
void LiveServer::take_frame_reports() {
  for (const auto& module : panel_->modules()) {
    ModuleRecord& record = records_[module.get()];
    record.latest_key_events.clear();
    if (!module->session) continue;
    const PanelServices& services = module->session->services();
    if (record.tokens.empty()) {
      for (uint32_t token : services.lookups()) {
        if (std::find(record.tokens.begin(), record.tokens.end(), token) == record.tokens.end())
          record.tokens.push_back(token);
      }
      if (!record.tokens.empty()) panel_changed();
    }
    for (const KeyEvent& event : services.key_events()) {
      record.latest_key_events.push_back(event);
      react(*module, event);
    }
    for (const std::string& fault : services.faults()) {
      record.faults.push_back(fault);
      if (record.faults.size() > faults_kept) record.faults.pop_front();
    }
    module->session->clear_history();
    if (module->frame_seconds) {
      const double cost = *module->frame_seconds * 1000.0;
      record.frame_ms = record.frame_ms ? *record.frame_ms + frame_cost_smoothing * (cost - *record.frame_ms) : cost;
    }
    const bool failed = module->failure.has_value();
    if (failed != record.failed) {
      record.failed = failed;
      panel_changed();
    }
  }
}

void LiveServer::react(const panels::LiveModule& module, const KeyEvent& event) {
  LoggedKeyEvent logged{.frame = frame_,
                        .time = static_cast<double>(frame_) / options_.rate,
                        .module = module.name,
                        .event = event,
                        .reaction = "none"};
  if (const auto found = options_.reactions.find(event.event); found != options_.reactions.end()) {
    const Reaction& reaction = found->second;
    logged.name = reaction.name;
    if (!reaction.description.empty()) logged.reaction = reaction.description;
    const auto current = panel_->tokens().find(reaction.token);
    if (const auto setting = reaction.apply(current == panel_->tokens().end() ? 0.0 : current->second))
      panel_->set_token(setting->token, setting->value);
  }
  recorder_.note_key_event(frame_, module.name, event, logged.name);
  key_events_.push_back(std::move(logged));
  if (key_events_.size() > key_events_kept) key_events_.pop_front();
}

// A module whose file changed since the last look is opened afresh.
void LiveServer::watch_files() {
  for (const auto& module : panel_->modules()) {
    const auto stamp = stamp_of(module->file);
    auto& known = file_stamps_[module->file];
    if (stamp == known) continue;
    known = stamp;
    options_.note(fmt::format("{} changed: restarting it", module->file.string()));
    restart(*module);
  }
}

void LiveServer::restart(panels::LiveModule& module) {
  panel_->restart(module);
  ModuleRecord& record = records_[&module];
  record = ModuleRecord{.failed = module.failure.has_value(), .loads = record.loads + 1};
  bitmap_caches_.erase(module.name);
  const std::string urls = fmt::format("/api/module/{}/", module.name);
  std::erase_if(bitmaps_, [&](const auto& entry) { return entry.first.starts_with(urls); });
  panel_changed();
  frame_done_.notify_all();
}

PanelView LiveServer::view() const {
  return {*panel_, records_, options_.rate};
}

const std::string& LiveServer::state_text() {
  if (state_text_frame_ != frame_) {
    Json state = state_json(view(), {frame_, static_cast<double>(frame_) / options_.rate, frame_tokens_, key_events_});
    state["playback"] = frame_playback_;
    state["recording"] = frame_recording_;
    state_text_ = state.dump(-1, ' ', false, Json::error_handler_t::replace);
    state_text_frame_ = frame_;
  }
  return state_text_;
}

panels::LiveModule* LiveServer::find_module(std::string_view name) {
  for (const auto& module : panel_->modules()) {
    if (module->name == name) return module.get();
  }
  return nullptr;
}

std::optional<std::string> LiveServer::bitmap_png_bytes(const std::string& name, int32_t resource,
                                                        std::string_view reading) {
  const std::string url = bitmap_url(name, resource, reading);
  if (const auto cached = bitmaps_.find(url); cached != bitmaps_.end()) return cached->second;
  panels::LiveModule* module = find_module(name);
  if (!module || !module->session) return std::nullopt;
  auto& cache = bitmap_caches_[name];
  if (!cache) {
    cache = std::make_unique<BitmapCache>(
        [module](int32_t wanted) { return module->session ? module->session->bitmap(wanted) : std::nullopt; });
  }
  const BitmapReading how = reading == "window"    ? BitmapReading::mask_window
                            : reading == "overlay" ? BitmapReading::mask_overlay
                                                   : BitmapReading::picture;
  auto png = bitmap_png(*cache, resource, how);
  if (png) bitmaps_.emplace(url, *png);
  return png;
}

void LiveServer::add_routes() {
  http_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
    const auto header = [&](const char* name) -> std::optional<std::string> {
      if (!request.has_header(name)) return std::nullopt;
      return request.get_header_value(name);
    };
    const auto refused = policy_.refusal(
        {.host_header = header("Host"),
         .origin = header("Origin"),
         .query_token = request.has_param("token") ? std::optional(request.get_param_value("token")) : std::nullopt,
         .authorization = header("Authorization")});
    if (!refused) return httplib::Server::HandlerResponse::Unhandled;
    send_json(response, {{"error", *refused}}, 403);
    return httplib::Server::HandlerResponse::Handled;
  });
  http_->set_error_handler([](const httplib::Request& request, httplib::Response& response) {
    if (!response.body.empty()) return;
    // The HTTP library holds a form-encoded body (what curl -d sends) to 8 KiB, whatever the route.
    const bool form = request.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded");
    const std::string error =
        response.status != 413 ? fmt::format("HTTP status {}", response.status)
        : form ? "a body sent as application/x-www-form-urlencoded may be at most 8192 bytes: send it as text/csv "
                 "or application/json"
        : request.path == timeline_path ? too_large(largest_timeline)
                                        : too_large(largest_body);
    send_json(response, {{"error", error}}, response.status);
  });

  const auto serve_page_file = [](httplib::Response& response, std::string_view name) {
    const auto file = page_file(name);
    if (!file) throw BadRequest{404, fmt::format("the page has no file '{}'", name)};
    response.set_content(std::string(file->bytes), std::string(file->content_type));
  };
  http_->Get("/", answering([=](const httplib::Request&, httplib::Response& response) {
               serve_page_file(response, "index.html");
             }));
  http_->Get(R"(/page/([^/]+))", answering([=](const httplib::Request& request, httplib::Response& response) {
               serve_page_file(response, request.matches[1].str());
             }));
  http_->Get("/api/panel", answering([this](const httplib::Request&, httplib::Response& response) {
               std::lock_guard lock(mutex_);
               send_json(response, panel_json(view(), options_.reactions));
             }));
  http_->Get("/api/state", answering([this](const httplib::Request&, httplib::Response& response) {
               std::lock_guard lock(mutex_);
               response.set_header("Cache-Control", "no-store");
               response.set_content(state_text(), "application/json");
             }));
  http_->Get("/api/events", [this](const httplib::Request& request, httplib::Response& response) {
    stream_events(request, response);
  });
  http_->Get(R"(/api/window/(\d+)/background\.png)",
             answering([this](const httplib::Request& request, httplib::Response& response) {
               std::lock_guard lock(mutex_);
               const std::string number = request.matches[1].str();
               size_t index = 0;
               if (std::from_chars(number.data(), number.data() + number.size(), index).ec != std::errc{})
                 throw BadRequest{400, fmt::format("window {} is not a window number", number)};
               if (index >= panel_->windows().size() || !panel_->windows()[index].background)
                 throw BadRequest{404, fmt::format("window {} has no background", number)};
               // One picture per window, however its number is spelled (0, 00, ...).
               const std::string url = window_background_url(index);
               auto cached = bitmaps_.find(url);
               if (cached == bitmaps_.end())
                 cached = bitmaps_.emplace(url, png_bytes(*panel_->windows()[index].background)).first;
               response.set_content(cached->second, "image/png");
             }));
  http_->Get(R"(/api/module/([^/]+)/bitmap/(-?\d{1,10})(?:\.(window|overlay))?\.png)",
             answering([this](const httplib::Request& request, httplib::Response& response) {
               std::lock_guard lock(mutex_);
               const std::string name = request.matches[1].str();
               const int64_t resource = std::stoll(request.matches[2].str());
               if (resource < INT32_MIN || resource > INT32_MAX)
                 throw BadRequest{404, fmt::format("no bitmap {}", request.matches[2].str())};
               const auto png = bitmap_png_bytes(name, static_cast<int32_t>(resource), request.matches[3].str());
               if (!png)
                 throw BadRequest{404, fmt::format("module '{}' has no bitmap {}", name, request.matches[2].str())};
               response.set_header("Cache-Control", "no-cache");
               response.set_content(*png, "image/png");
             }));
  http_->Post("/api/tokens", answering([this](const httplib::Request& request, httplib::Response& response) {
                set_tokens(request, response);
              }));
  http_->Post("/api/preset", answering([this](const httplib::Request& request, httplib::Response& response) {
                choose_preset(request, response);
              }));
  http_->Post("/api/click", answering([this](const httplib::Request& request, httplib::Response& response) {
                click(request, response);
              }));
  http_->Post("/api/restart", answering([this](const httplib::Request& request, httplib::Response& response) {
                restart_module(request, response);
              }));
  http_->Post("/api/recording", answering([this](const httplib::Request& request, httplib::Response& response) {
                record(request, response);
              }));
  http_->Get("/api/recording/timeline.csv", answering([this](const httplib::Request&, httplib::Response& response) {
               std::lock_guard lock(mutex_);
               if (recorder_.empty()) throw BadRequest{404, "nothing has been recorded"};
               response.set_header("Cache-Control", "no-store");
               response.set_header("Content-Disposition", "attachment; filename=\"recording.csv\"");
               response.set_content(recorder_.timeline_csv(), "text/csv");
             }));
  http_->Get("/api/recording/events.json", answering([this](const httplib::Request&, httplib::Response& response) {
               std::lock_guard lock(mutex_);
               if (recorder_.empty()) throw BadRequest{404, "nothing has been recorded"};
               response.set_header("Content-Disposition", "attachment; filename=\"recording-events.json\"");
               send_json(response, recorder_.events_json());
             }));
  http_->Post(timeline_path, answering([this](const httplib::Request& request, httplib::Response& response) {
                load_timeline(request, response);
              }));
  http_->Delete(timeline_path, answering([this](const httplib::Request&, httplib::Response& response) {
                  std::lock_guard lock(mutex_);
                  player_.unload();
                  send_json(response, {{"playback", player_.json()}});
                }));
  http_->Post("/api/playback", answering([this](const httplib::Request& request, httplib::Response& response) {
                drive_playback(request, response);
              }));
  const auto unknown = [](const httplib::Request& request, httplib::Response& response) {
    send_json(response, {{"error", fmt::format("no such path: {} {}", request.method, request.path)}}, 404);
  };
  http_->Get(".*", unknown);
  http_->Post(".*", unknown);
  http_->Put(".*", unknown);
  http_->Delete(".*", unknown);
}

// Sends the latest frame whenever one is done, as fast as the client takes
// them (a slow one skips frames: nothing queues), and `panel` when the panel changed.
void LiveServer::stream_events(const httplib::Request&, httplib::Response& response) {
  struct Sent {
    uint64_t frame = 0;
    uint64_t panel_generation = 0;
  };
  auto sent = std::make_shared<Sent>();
  {
    std::lock_guard lock(mutex_);
    sent->panel_generation = panel_generation_;
  }
  response.set_header("Cache-Control", "no-store");
  response.set_chunked_content_provider("text/event-stream", [this, sent](size_t, httplib::DataSink& sink) {
    std::unique_lock lock(mutex_);
    frame_done_.wait_for(lock, stream_keep_alive, [&] {
      return stopping_ || frame_ > sent->frame || panel_generation_ != sent->panel_generation;
    });
    if (stopping_) {
      sink.done();
      return false;
    }
    std::string message;
    if (panel_generation_ != sent->panel_generation) {
      message += "event: panel\ndata: {}\n\n";
      sent->panel_generation = panel_generation_;
    }
    if (frame_ > sent->frame) {
      message += "event: frame\ndata: " + state_text() + "\n\n";
      sent->frame = frame_;
    }
    lock.unlock();
    if (message.empty()) message = ": still here\n\n";  // finds a page that has gone
    return sink.write(message.data(), message.size());
  });
}

void LiveServer::set_tokens(const httplib::Request& request, httplib::Response& response) {
  const Json body = read_body(request);
  std::vector<SetToken> settings;
  for (const auto& [key, value] : body.items()) {
    const auto token = parse_token_key(key);
    if (!token) throw BadRequest{400, fmt::format("no token '{}': give 0x3D, 61 or a catalogue name", key)};
    const auto number = parse_token_value(value);
    if (!number)
      throw BadRequest{400,
                       fmt::format("token '{}': {} is not a number, \"nan\", \"inf\" or \"-inf\"", key, value.dump())};
    settings.push_back({*token, *number});
  }
  std::lock_guard lock(mutex_);
  for (const SetToken& setting : settings) panel_->set_token(setting.token, setting.value);
  Json tokens = Json::object();
  for (const auto& [token, value] : panel_->tokens()) tokens[token_key(token)] = json_number(value);
  send_json(response, {{"tokens", std::move(tokens)}});
}

void LiveServer::choose_preset(const httplib::Request& request, httplib::Response& response) {
  const Json body = read_body(request);
  const Json& name = field(body, "preset");
  const auto settings = name.is_string() ? preset_tokens(name.get<std::string>()) : std::nullopt;
  if (!settings) {
    std::string known;
    for (std::string_view preset : preset_names()) known += (known.empty() ? "" : ", ") + std::string(preset);
    throw BadRequest{400, fmt::format("no preset {}; the presets are {}", name.dump(), known)};
  }
  std::lock_guard lock(mutex_);
  for (const SetToken& setting : *settings) panel_->set_token(setting.token, setting.value);
  send_json(response, {{"preset", name}});
}

void LiveServer::click(const httplib::Request& request, httplib::Response& response) {
  const Json body = read_body(request);
  const int place = whole_number(body, "gauge");
  const Point point{whole_number(body, "x"), whole_number(body, "y")};
  std::lock_guard lock(mutex_);
  if (place < 0 || static_cast<size_t>(place) >= panel_->places().size())
    throw BadRequest{
        400, fmt::format("no gauge {}: the places are 0 to {}", place, static_cast<int>(panel_->places().size()) - 1)};
  // Its key events are logged and reacted to with the next frame's.
  const bool taken = panel_->click(static_cast<size_t>(place), point);
  const panels::LivePlace& clicked = panel_->places()[static_cast<size_t>(place)];
  recorder_.note_click(frame_ + 1, static_cast<size_t>(place), clicked.module ? clicked.module->name : "", point,
                       taken);
  send_json(response, {{"taken", taken}});
}

void LiveServer::restart_module(const httplib::Request& request, httplib::Response& response) {
  const Json body = read_body(request);
  const Json& name = field(body, "module");
  std::lock_guard lock(mutex_);
  panels::LiveModule* module = name.is_string() ? find_module(name.get<std::string>()) : nullptr;
  if (!module) throw BadRequest{400, fmt::format("no module {} in the panel", name.dump())};
  restart(*module);
  send_json(response, {{"state", module->running() ? "running" : "failed"},
                       {"error", module->failure ? Json(*module->failure) : Json(nullptr)}});
}

void LiveServer::record(const httplib::Request& request, httplib::Response& response) {
  const Json body = read_body(request);
  const Json& action = field(body, "action");
  std::lock_guard lock(mutex_);
  if (action == "start") {
    recorder_.start(frame_, panel_->tokens());
  } else if (action == "stop") {
    recorder_.stop(frame_);
  } else {
    throw BadRequest{400, fmt::format("\"action\" must be \"start\" or \"stop\", not {}", action.dump())};
  }
  send_json(response, {{"recording", recorder_.status_json(frame_)}});
}

// The body is the CSV; ?name= gives the file's name for the reader's messages.
void LiveServer::load_timeline(const httplib::Request& request, httplib::Response& response) {
  const std::string name = request.has_param("name") ? request.get_param_value("name") : "timeline.csv";
  flights::Timeline timeline;
  try {
    timeline = flights::read_timeline(request.body, name);
  } catch (const flights::TimelineError& error) {
    throw BadRequest{400, error.what()};
  }
  Json columns = Json::array();
  for (const flights::TimelineColumn& column : timeline.columns) columns.push_back(token_key(column.token));
  std::lock_guard lock(mutex_);
  player_.load(std::move(timeline), name);
  play_timeline();
  send_json(response, {{"playback", player_.json()}, {"columns", std::move(columns)}});
}

// {"speed": S}, {"seek": T}, {"play": true}, {"pause": true}: any of them, taken in that order, so
// that a speed out of range changes nothing.
void LiveServer::drive_playback(const httplib::Request& request, httplib::Response& response) {
  const Json body = read_body(request);
  for (const auto& [key, value] : body.items()) {
    if (key != "seek" && key != "speed" && key != "play" && key != "pause")
      throw BadRequest{400, fmt::format("no playback command \"{}\": give seek, speed, play or pause", key)};
    const bool wants_number = key == "seek" || key == "speed";
    if (wants_number ? !value.is_number() : value != true)
      throw BadRequest{400,
                       fmt::format("\"{}\" must be {}, not {}", key, wants_number ? "a number" : "true", value.dump())};
  }
  std::lock_guard lock(mutex_);
  try {
    if (body.contains("speed")) player_.set_speed(body["speed"].get<double>());
    if (body.contains("seek")) player_.seek(body["seek"].get<double>());
    if (body.contains("play")) player_.play();
    if (body.contains("pause")) player_.pause();
  } catch (const PlaybackError& error) {
    throw BadRequest{player_.loaded() ? 400 : 409, error.what()};
  }
  play_timeline();
  send_json(response, {{"playback", player_.json()}});
}

}  // namespace bench::server
