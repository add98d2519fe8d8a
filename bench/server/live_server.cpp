#include "server/live_server.h"

#include <fmt/format.h>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "host/cruise_state.h"
#include "host/token_catalogue.h"
#include "reports/run_report.h"
#include "running/frame_step.h"
#include "running/gauge_places.h"
#include "running/panel_argument.h"
#include "server/page_files.h"
#include "server/png_bytes.h"
#include "server/presets.h"
#include "server/token_keys.h"

namespace bench::server {
namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

constexpr size_t key_events_kept = 200;
constexpr size_t faults_kept = 20;
constexpr double frame_cost_smoothing = 0.1;  // the share of each new frame in the smoothed cost
constexpr auto watch_interval = std::chrono::seconds(1);

// `panel_text` receives a panel file's bytes as read.
std::unique_ptr<running::LivePanel> open_panel(const ServeOptions& options, running::PanelArgument& panel,
                                              std::string& panel_text) {
  panel = running::find_panel(options.panel);
  if (!options.gauge_folders.empty()) running::refuse_for_module_folder(panel, "--gauges folders");
  for (const auto& folder : options.gauge_folders) {
    if (!std::filesystem::is_directory(folder))
      throw std::runtime_error(fmt::format("--gauges {}: not a folder", folder.string()));
  }
  return running::open_live_panel(
      panel, {.gauge_folders = options.gauge_folders, .windows = running::AllWindows{}, .note = options.note},
      &panel_text);
}

}  // namespace

LiveServer::LiveServer(ServeOptions options) : options_(std::move(options)), recorder_(options_.rate) {
  running::PanelArgument argument;
  std::string panel_text;
  panel_ = open_panel(options_, argument, panel_text);
  if (!argument.is_module_folder()) start_editing(argument.panel_file, std::move(panel_text));
  for (const host::SetToken& setting : host::cruise_state()) panel_->set_token(setting.token, setting.value);
  for (const auto& module : panel_->modules()) {
    records_[module.get()];
    file_stamps_[module->file] = file_stamp(module->file);
  }
  // The first frame runs before anyone is told the address: the page's first
  // look finds every gauge sized, placed and drawn, however slow the machine.
  tick(true);
  for (const auto& module : panel_->modules()) keep_bitmaps(*module);

  policy_.host = options_.host;
  if (!http::is_loopback(options_.host) || options_.require_token) policy_.token = http::random_token();
  add_routes();
  http_ = std::make_unique<http::HttpServer>(
      options_.host, options_.port, options_.limits,
      http::HttpHandlers{.admit = [this](const http::HttpRequest& head) { return admit(head); },
                   .answer = [this](const http::HttpRequest& request) { return answer(request); }});
  policy_.port = http_->port();
  if (options_.feed_port) {
    // Beyond loopback, a forged sender address is anyone's to give.
    UdpFeed::Access access{.token = policy_.token, .in_every_datagram = !http::is_loopback(options_.host)};
    std::unique_ptr<FeedSource> source;
    if (options_.xplane) {
      // X-Plane's datagrams carry no token: where one is required, only X-Plane's address is heard.
      if (policy_.token && !options_.xplane->x_plane_host)
        throw std::runtime_error(
            "--feed xplane-data: beyond loopback or with --require-token, name X-Plane's address "
            "(xplane-data:PORT,from=ADDRESS): its datagrams cannot carry the access token");
      // X-Plane answers the socket that asked: one on loopback cannot be answered from another machine.
      if (options_.xplane->output == XPlaneFeed::Output::rref && http::is_loopback(options_.host) &&
          !http::is_loopback(*options_.xplane->x_plane_host))
        throw std::runtime_error(fmt::format(
            "--feed xplane-rref: X-Plane at {} cannot answer the bench on {}: give --host an address of this machine "
            "that X-Plane reaches (0.0.0.0: any)",
            *options_.xplane->x_plane_host, options_.host));
      access.only_from = options_.xplane->x_plane_host;
      source = xplane_source(*options_.xplane);
    }
    feed_ = std::make_unique<UdpFeed>(options_.host, *options_.feed_port, std::move(access), std::move(source));
    options_.note(fmt::format("taking token values on UDP {}", feed_->address()));
  }
}

LiveServer::~LiveServer() {
  stop();
  if (frame_thread_.joinable()) frame_thread_.join();
  if (watch_thread_.joinable()) watch_thread_.join();
  if (panel_watch_thread_.joinable()) panel_watch_thread_.join();
  http_.reset();  // first: a request being answered aside ends while what it reads is still there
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
      tick(false);
      lock.unlock();
      frame_ran_.notify_all();
      publish_frame();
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
    while (!stop_asked_.wait_for(lock, watch_interval, [this] { return stopping_; })) watch_files(lock);
  });
  if (editing_) panel_watch_thread_ = std::thread([this] { watch_panel_file(); });
  http_->run();
}

void LiveServer::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_asked_.notify_all();
  frame_ran_.notify_all();
  http_->stop();
}

// The event streams are sent the frame just run, when there are any.
void LiveServer::publish_frame() {
  if (http_->streams() == 0) return;
  std::shared_ptr<const FrameNews> news;
  {
    std::lock_guard lock(mutex_);
    news = std::make_shared<FrameNews>(frame_, panel_generation_, state_text());
  }
  http_->publish(std::move(news));
}

void LiveServer::tick(bool wait_for_every_module) {
  player_.advance(1.0 / options_.rate);
  // The clock waits for no module: one that is late shows its last frame.
  const auto wait = options_.frame_deadline.value_or(
      std::chrono::ceil<std::chrono::milliseconds>(std::chrono::duration<double>(1.0 / options_.rate)));
  // What the feed sent since the last frame, the latest of each token; a
  // loaded timeline's values and clicks go over it, as if the user made them.
  const running::FrameReport report = running::FrameStep(*panel_, options_.reactions, options_.note).run({
      .feed = feed_ ? feed_->take() : std::vector<timelines::TokenValue>(),
      .timeline = &player_,
      .click = [this](const timelines::TimelineClick& click, size_t place) { return click_place(place, click.point); },
      .deadline = wait_for_every_module ? std::nullopt : std::optional(Clock::now() + wait)});
  frame_tokens_ = report.tokens;
  ++frame_;
  take_frame_report(report);
  // As the frame ran with them: a reaction's token is the next frame's.
  recorder_.note_tokens(frame_, frame_tokens_);
  frame_playback_ = player_.json();
  frame_recording_ = recorder_.status_json(frame_);
  if (feed_) frame_feed_ = feed_->status_json();
}

// What each module did in the frame: key events logged, faults kept, the
// frame's cost.
void LiveServer::take_frame_report(const running::FrameReport& report) {
  for (const auto& module : panel_->modules()) records_[module.get()].latest_key_events.clear();
  for (const running::ModuleFrame& frame : report.modules) {
    ModuleRecord& record = records_[frame.module];
    if (record.tokens.empty()) {
      for (uint32_t token : frame.lookups) {
        if (std::find(record.tokens.begin(), record.tokens.end(), token) == record.tokens.end())
          record.tokens.push_back(token);
      }
      if (!record.tokens.empty()) panel_changed();
    }
    record.latest_key_events = frame.key_events;
    for (const model::KeyEvent& event : frame.key_events) log_key_event(*frame.module, event);
    for (const std::string& fault : frame.faults) {
      record.faults.push_back(fault);
      if (record.faults.size() > faults_kept) record.faults.pop_front();
    }
    if (frame.seconds) {
      const double cost = *frame.seconds * 1000.0;
      record.frame_ms = record.frame_ms ? *record.frame_ms + frame_cost_smoothing * (cost - *record.frame_ms) : cost;
    }
    if (frame.failed != record.failed) {
      record.failed = frame.failed;
      panel_changed();
    }
  }
}

void LiveServer::log_key_event(const running::LiveModule& module, const model::KeyEvent& event) {
  LoggedKeyEvent logged{.frame = frame_,
                        .time = static_cast<double>(frame_) / options_.rate,
                        .module = module.name,
                        .event = event,
                        .reaction = "none"};
  if (const auto found = options_.reactions.find(event.event); found != options_.reactions.end()) {
    const running::Reaction& reaction = found->second;
    logged.name = reaction.name;
    if (!reaction.description.empty()) logged.reaction = reaction.description;
  }
  recorder_.note_key_event(frame_, module.name, event, logged.name);
  key_events_.push_back(std::move(logged));
  if (key_events_.size() > key_events_kept) key_events_.pop_front();
}

// The timeline's values, over whatever the user set: at once when it is
// loaded or sought, not only with the next frame.
void LiveServer::play_timeline() {
  for (const timelines::TokenValue& setting : player_.values()) panel_->set_token(setting.token, setting.value);
}

// A module whose file changed since the last look is opened afresh.
void LiveServer::watch_files(std::unique_lock<std::mutex>& lock) {
  // While the panel is laid out anew, its modules are looked at the next time.
  const std::unique_lock layout(layout_mutex_, std::try_to_lock);
  if (!layout) return;
  std::vector<running::LiveModule*> changed;
  for (const auto& module : panel_->modules()) {
    const auto stamp = file_stamp(module->file);
    auto& known = file_stamps_[module->file];
    if (stamp == known) continue;
    known = stamp;
    options_.note(fmt::format("{} changed: restarting it", module->file.string()));
    changed.push_back(module.get());
  }
  for (running::LiveModule* module : changed) restart(*module, lock);
}

// The new worker starts, and loads its module, with the panel let go: the
// frames go on meanwhile (the modules live as long as the panel).
void LiveServer::restart(running::LiveModule& module, std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  running::LivePanel::OpenedSession opened = panel_->open_session(module);
  lock.lock();
  std::unique_ptr<host::ModuleSession> replaced = panel_->restart(module, std::move(opened));
  ModuleRecord& record = records_[&module];
  record = ModuleRecord{.failed = module.failure.has_value(), .loads = record.loads + 1};
  bitmap_caches_.erase(module.name);
  const std::string urls = fmt::format("/api/module/{}/", module.name);
  std::erase_if(bitmaps_, [&](const auto& entry) { return entry.first.starts_with(urls); });
  keep_bitmaps(module);
  panel_changed();
  // The old worker's end is waited for with the panel let go as well.
  lock.unlock();
  replaced.reset();
  lock.lock();
}

PanelView LiveServer::view() const {
  return {*panel_, records_, options_.rate};
}

std::shared_ptr<const std::string> LiveServer::state_text() {
  if (state_text_frame_ != frame_) {
    Json state = state_json(view(), {frame_, static_cast<double>(frame_) / options_.rate, frame_tokens_, key_events_});
    state["playback"] = frame_playback_;
    state["recording"] = frame_recording_;
    if (feed_) state["feed"] = frame_feed_;
    state_text_ = std::make_shared<const std::string>(state.dump(-1, ' ', false, Json::error_handler_t::replace));
    state_text_frame_ = frame_;
  }
  return state_text_;
}

running::LiveModule* LiveServer::find_module(std::string_view name) {
  for (const auto& module : panel_->modules()) {
    if (module->name == name) return module.get();
  }
  return nullptr;
}

bool LiveServer::knows_token(uint32_t token) const {
  if (host::find_token(token)) return true;
  return std::ranges::any_of(records_, [&](const auto& entry) { return std::ranges::find(entry.second.tokens, token) != entry.second.tokens.end(); });
}

std::optional<std::string> LiveServer::bitmap_png_bytes(const std::string& name, int32_t resource,
                                                        std::string_view reading) {
  const std::string url = bitmap_url(name, resource, reading);
  if (const auto cached = bitmaps_.find(url); cached != bitmaps_.end()) return cached->second;
  running::LiveModule* module = find_module(name);
  if (!module || !module->session) return std::nullopt;
  auto& cache = bitmap_caches_[name];
  if (!cache) {
    cache = std::make_unique<render::BitmapCache>(
        [module](int32_t wanted) { return module->session ? module->session->bitmap(wanted) : std::nullopt; });
  }
  const BitmapReading how = reading == "window"    ? BitmapReading::mask_window
                            : reading == "overlay" ? BitmapReading::mask_overlay
                                                   : BitmapReading::picture;
  auto png = bitmap_png(*cache, resource, how);
  if (png) bitmaps_.emplace(url, *png);
  return png;
}

// Every bitmap the module's elements show, made while its worker has no frame
// under way (just opened, or between frames): the page's requests for them
// are answered from here, also while the module is late with its frames and
// could not be asked. One that cannot be had now is left to those requests.
void LiveServer::keep_bitmaps(const running::LiveModule& module) {
  if (!module.running() || module.stale || module.places == 0) return;
  try {
    for (const model::Element& element : module.session->description().elements) {
      for (const ElementBitmap& bitmap : element_bitmaps(element))
        bitmap_png_bytes(module.name, bitmap.resource, bitmap.reading);
    }
  } catch (const std::exception&) {
  }
}

}  // namespace bench::server
