// `gauge-bench serve`: a live panel in the browser. The server holds the
// panel (LivePanel: each module in a worker of its own) and owns its clock:
// a frame thread runs one frame of every module per tick at the given rate.
// The HTTP API (bench/README.md) reads what the last frame placed and
// changes tokens, sends clicks, restarts modules, records the panel and plays
// timelines on it; the page follows the frames through server-sent events. A watch thread restarts a module whose
// file changes. One mutex guards the panel, which is not thread-safe.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "access_policy.h"
#include "bitmap_cache.h"
#include "flight_recorder.h"
#include "live_panel.h"
#include "panel_json.h"
#include "reactions.h"
#include "timeline_player.h"

namespace httplib {
class Server;
class Request;
class Response;
}  // namespace httplib

namespace bench::server {

struct ServeOptions {
  std::filesystem::path panel;  // a panel file, or a folder of modules
  std::vector<std::filesystem::path> gauge_folders;
  std::string host = "127.0.0.1";
  int port = 8080;   // 0: any free port
  double rate = 60;  // frames per second
  ReactionTable reactions;
  bool require_token = false;  // also on a loopback address
  std::function<void(const std::string&)> note = [](const std::string&) {};
};

class LiveServer {
 public:
  // Loads the panel in the cruise state, runs its first frame and binds the
  // address. Throws std::runtime_error naming what could not be done.
  explicit LiveServer(ServeOptions options);
  ~LiveServer();
  LiveServer(const LiveServer&) = delete;
  LiveServer& operator=(const LiveServer&) = delete;

  int port() const { return policy_.port; }
  // What to open in a browser, with the access token when one is required.
  std::string url() const;

  // Runs the frames, the watch and the HTTP server until stop().
  void run();
  // From any thread: ends run().
  void stop();

 private:
  void tick();
  void take_frame_reports();
  void react(const panels::LiveModule& module, const KeyEvent& event);
  void watch_files();
  void restart(panels::LiveModule& module);
  void panel_changed() { ++panel_generation_; }
  PanelView view() const;
  const std::string& state_text();
  panels::LiveModule* find_module(std::string_view name);
  std::optional<std::string> bitmap_png_bytes(const std::string& module, int32_t resource, std::string_view reading);

  void add_routes();
  void stream_events(const httplib::Request& request, httplib::Response& response);
  void set_tokens(const httplib::Request& request, httplib::Response& response);
  void choose_preset(const httplib::Request& request, httplib::Response& response);
  void click(const httplib::Request& request, httplib::Response& response);
  void restart_module(const httplib::Request& request, httplib::Response& response);
  void record(const httplib::Request& request, httplib::Response& response);
  void load_timeline(const httplib::Request& request, httplib::Response& response);
  void drive_playback(const httplib::Request& request, httplib::Response& response);
  void play_timeline();

  ServeOptions options_;
  AccessPolicy policy_;
  std::unique_ptr<httplib::Server> http_;

  std::mutex mutex_;                    // guards everything below
  std::condition_variable frame_done_;  // also told when stopping
  std::condition_variable stop_asked_;
  std::unique_ptr<panels::LivePanel> panel_;
  std::map<const panels::LiveModule*, ModuleRecord> records_;
  std::deque<LoggedKeyEvent> key_events_;
  FlightRecorder recorder_;
  TimelinePlayer player_;
  std::map<std::string, std::string> bitmaps_;                         // PNG bytes by URL
  std::map<std::string, std::unique_ptr<BitmapCache>> bitmap_caches_;  // by module name
  std::map<std::filesystem::path, std::pair<std::filesystem::file_time_type, uintmax_t>> file_stamps_;
  uint64_t frame_ = 0;
  uint64_t panel_generation_ = 0;
  uint64_t state_text_frame_ = UINT64_MAX;
  std::string state_text_;
  // The tokens, the playback and the recording as the last frame ran with
  // them: a change between two frames shows in the state only with the frame
  // that follows it, beside the needles it moved.
  std::map<uint32_t, double> frame_tokens_;
  nlohmann::ordered_json frame_playback_;
  nlohmann::ordered_json frame_recording_;
  bool stopping_ = false;

  std::thread frame_thread_;
  std::thread watch_thread_;
};

}  // namespace bench::server
