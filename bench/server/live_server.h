// `gauge-bench serve`: a live panel in the browser. The server holds the
// panel (LivePanel: each module in a worker of its own) and owns its clock:
// a frame thread runs one frame of every module per tick at the given rate.
// The HTTP API (docs/http-api.md) reads what the last frame placed and
// changes tokens, sends clicks, restarts modules, records the panel and plays
// timelines on it (its routes are in live_routes.cpp); the page follows the
// frames through server-sent events. The connections are HttpServer's, on a
// thread of their own. A watch thread restarts a module whose file changes.
// One mutex guards the panel, which is not thread-safe. The layout editor's
// edits change the panel file's text and lay the panel out anew from it
// (edit_routes.cpp, live_layout.cpp); another thread watches the panel file.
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

#include "http/access_policy.h"
#include "http/http_server.h"
#include "http/route_table.h"
#include "render/bitmap_cache.h"
#include "running/frame_step.h"
#include "running/live_panel.h"
#include "running/reactions.h"
#include "server/edit_json.h"
#include "server/flight_recorder.h"
#include "server/frame_news.h"
#include "server/palette.h"
#include "server/panel_editing.h"
#include "server/panel_json.h"
#include "server/panel_watch.h"
#include "server/timeline_player.h"
#include "server/udp_feed.h"
#include "server/xplane_feed.h"

namespace bench::server {

struct ServeOptions {
  std::filesystem::path panel;  // a panel file, or a folder of modules
  std::vector<std::filesystem::path> gauge_folders;
  std::string host = "127.0.0.1";
  int port = 8080;   // 0: any free port
  double rate = 60;  // frames per second
  // How long a frame waits for a module before it shows the module's last
  // frame, marked stale; nothing: one frame's time.
  std::optional<std::chrono::milliseconds> frame_deadline;
  running::ReactionTable reactions;
  bool require_token = false;  // also on a loopback address
  std::optional<int> feed_port;  // a UDP feed on the same host (0: any free port)
  std::optional<XPlaneFeed> xplane;  // the feed's datagrams are X-Plane's
  http::HttpLimits limits;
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
  void tick(bool wait_for_every_module);
  void take_frame_report(const running::FrameReport& report);
  void log_key_event(const running::LiveModule& module, const model::KeyEvent& event);
  // Both hold `lock` on mutex_, and let it go while a worker starts.
  void watch_files(std::unique_lock<std::mutex>& lock);
  void restart(running::LiveModule& module, std::unique_lock<std::mutex>& lock);
  void panel_changed() { ++panel_generation_; }
  PanelView view() const;
  std::shared_ptr<const std::string> state_text();
  running::LiveModule* find_module(std::string_view name);
  // Whether the catalogue knows the token or a module of the panel reads it.
  bool knows_token(uint32_t token) const;
  std::optional<std::string> bitmap_png_bytes(const std::string& module, int32_t resource, std::string_view reading);
  void keep_bitmaps(const running::LiveModule& module);
  void play_timeline();

  void publish_frame();

  // live_routes.cpp
  void add_routes();
  http::Admission admit(const http::HttpRequest& head) const;
  // How the routes are served: a JSON body at most, on the connections'
  // thread, or aside for what takes long (a module's new worker loading, a
  // recording written out, a click waiting for a late module, a module
  // probed for its elements' causes, a layout's edit).
  static constexpr size_t largest_body = 64 * 1024;
  static constexpr http::RouteServing at_once{.aside = false, .largest_body = largest_body};
  static constexpr http::RouteServing aside{.aside = true, .largest_body = largest_body};
  http::HttpResponse answer(const http::HttpRequest& request);
  http::HttpResponse window_background(const std::string& number);
  http::HttpResponse module_bitmap(const std::string& module, const std::string& resource, const std::string& reading);
  http::HttpResponse set_tokens(const http::HttpRequest& request);
  http::HttpResponse choose_preset(const http::HttpRequest& request);
  http::HttpResponse click(const http::HttpRequest& request);
  http::HttpResponse restart_module(const http::HttpRequest& request);
  http::HttpResponse record(const http::HttpRequest& request);
  enum class Download { timeline, events, scenario };
  http::HttpResponse recording_download(Download download);
  // The download written out from the recording as it stands now, or as
  // it was last written if the recording has not changed since.
  std::shared_ptr<const std::string> written_download(Download download);
  bool click_place(size_t place, model::Point point);
  http::HttpResponse module_causes(const std::string& name);  // module_causes.cpp
  http::HttpResponse load_timeline(const http::HttpRequest& request);
  http::HttpResponse unload_timeline();
  http::HttpResponse drive_playback(const http::HttpRequest& request);

  // live_layout.cpp: the panel laid out anew from its file's text. Each holds
  // layout_mutex_; take_layout also `lock` on mutex_, and lets it go while
  // the workers of the modules gone end.
  void start_editing(std::filesystem::path panel_file, std::string text);
  running::LivePanel::PreparedLayout prepare_layout(const std::string& text, bool tell_notes = false);
  void take_layout(running::LivePanel::PreparedLayout layout, std::unique_lock<std::mutex>& lock);
  panels::ReplayedEdits reload_panel_file();
  void watch_panel_file();  // the panel watch thread
  void look_at_panel_file();

  // edit_routes.cpp
  void add_edit_routes();
  PanelEditing& panel_file_edited();
  struct PlaceKey {  // a gauge line by its window's number and its own
    int window = 0;
    int number = 0;
  };
  PlaceKey place_key(const std::string& id);
  nlohmann::ordered_json place_id(PlaceKey key);  // null for a place in a window not drawn
  void edit_panel(const std::function<std::string(const std::string& text)>& edit);
  nlohmann::ordered_json edit_answer(nlohmann::ordered_json answer);
  http::HttpResponse change_place(const std::string& id, const http::HttpRequest& request);
  http::HttpResponse add_place(const http::HttpRequest& request);
  http::HttpResponse remove_place(const std::string& id);
  http::HttpResponse reorder_place(const std::string& id, const http::HttpRequest& request);
  http::HttpResponse change_window(const std::string& number, const http::HttpRequest& request);
  http::HttpResponse add_window(const http::HttpRequest& request);
  http::HttpResponse remove_window(const std::string& number);
  http::HttpResponse step(bool back);
  http::HttpResponse panel_diff();
  http::HttpResponse save_panel();
  http::HttpResponse reload_panel();

  ServeOptions options_;
  http::AccessPolicy policy_;
  http::RouteTable routes_;
  std::unique_ptr<http::HttpServer> http_;
  std::unique_ptr<UdpFeed> feed_;  // with --feed; it has a lock of its own

  std::mutex mutex_;  // guards everything below
  std::condition_variable stop_asked_;
  std::condition_variable frame_ran_;  // after every frame, and on stop
  std::unique_ptr<running::LivePanel> panel_;
  std::map<const running::LiveModule*, ModuleRecord> records_;
  std::deque<LoggedKeyEvent> key_events_;
  FlightRecorder recorder_;
  // Each download as last written out, with the recording's version then:
  // every client of the same recording is sent the same bytes.
  struct WrittenDownload {
    uint64_t version = 0;
    std::shared_ptr<const std::string> bytes;
  };
  std::map<Download, WrittenDownload> written_downloads_;
  TimelinePlayer player_;
  std::map<std::string, std::string> bitmaps_;                         // PNG bytes by URL
  std::map<std::string, std::unique_ptr<render::BitmapCache>> bitmap_caches_;  // by module name
  std::map<std::filesystem::path, std::pair<std::filesystem::file_time_type, uintmax_t>> file_stamps_;
  uint64_t frame_ = 0;
  uint64_t panel_generation_ = 0;
  uint64_t state_text_frame_ = UINT64_MAX;
  std::shared_ptr<const std::string> state_text_;
  // The tokens, the playback and the recording as the last frame ran with
  // them: a change between two frames shows in the state only with the frame
  // that follows it, beside the needles it moved.
  std::map<uint32_t, double> frame_tokens_;
  nlohmann::ordered_json frame_playback_;
  nlohmann::ordered_json frame_recording_;
  nlohmann::ordered_json frame_feed_;
  bool stopping_ = false;

  // One change of the panel's modules at a time, a new layout or a module's
  // restart: taken before mutex_.
  std::mutex layout_mutex_;
  // The panel file's text, changed with both mutexes held; none for a folder of modules.
  std::optional<PanelEditing> editing_;
  std::optional<LoadError> load_error_;    // guarded by mutex_
  std::optional<PanelWatch> panel_watch_;  // guarded by layout_mutex_
  std::unique_ptr<Palette> palette_;

  // One module probed for its elements' causes at a time: taken before mutex_.
  std::mutex probe_mutex_;
  struct ProbedCauses {  // guarded by mutex_
    std::filesystem::path file;
    int loads = 0;  // the module's, when probed
    std::map<uint32_t, double> state;
    nlohmann::ordered_json answer;
  };
  std::map<std::string, ProbedCauses> probed_causes_;  // by module name

  std::thread frame_thread_;
  std::thread watch_thread_;
  std::thread panel_watch_thread_;
};

}  // namespace bench::server
