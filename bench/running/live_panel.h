// A panel file's windows loaded and running, as the simulator holds a panel
// while the aircraft flies: each module its places name opened once, with
// one instance per place (all of them share the module's state), tokens set
// for the whole panel, frames run for every module side by side, clicks
// sent to a place's module, and the windows drawn at any moment. The still
// picture of `gauge-bench panel`, the live page and the replays of flights
// are all made from one of these.
//
// What the simulator would simply not show (a module it cannot find, a gauge
// name the module does not hold, a module that fails) stays a placeholder,
// told once through the note callback. A module that fails later (its worker
// dies in a frame) becomes a placeholder from then on; restart() opens it
// afresh.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "panels/panel_model.h"
#include "panels/window_layout.h"
#include "render/gauge_image.h"
#include "render/gauge_renderer.h"
#include "worker/open_module.h"

namespace bench::running {

// Which windows are loaded, and how a picture arranges them.
struct MainWindow {};  // the main window at its design size
struct OneWindow {     // window NN at its design size
  int number = 0;
};
struct AllWindows {};  // every window at its design size, side by side
struct OnScreen {      // the visible windows placed on a screen of this size
  int width = 0;
  int height = 0;
};
using WindowChoice = std::variant<MainWindow, OneWindow, AllWindows, OnScreen>;

// The windows asked for cannot be drawn at all (no such window, no size).
class PanelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct LivePanelOptions {
  std::filesystem::path panel_folder;                // holds the backgrounds; searched first for modules
  std::vector<std::filesystem::path> gauge_folders;  // searched for modules next, in this order
  WindowChoice windows;
  // Opens a module file; each module file the places name is opened once.
  std::function<std::unique_ptr<host::ModuleSession>(const std::filesystem::path&)> open =
      [](const std::filesystem::path& module) { return worker::open_module(module); };
  // Told each thing that is not drawn, not found or failed, and why, one line each.
  std::function<void(const std::string&)> note = [](const std::string&) {};
};

// A module as the panel holds it: once, however many places name it.
struct LiveModule {
  std::filesystem::path file;
  std::string name;  // the file's name without .gau
  std::unique_ptr<host::ModuleSession> session;
  std::optional<render::GaugeRenderer> renderer;
  std::optional<std::string> failure;  // set once the module can no longer be shown
  std::optional<panels::PixelSize> size;       // its background's, once a frame has been placed
  // The part of its background that is not transparent, in its own pixels,
  // from then on; nothing when all of it is.
  std::optional<model::Box> visible;
  std::vector<render::Placement> placements;   // of the last frame; empty before the first
  int places = 0;                      // the places that show it: one instance each
  // The processor time its process used per frame in the last run_frames;
  // nothing when that cannot be told apart (a module in the bench's process).
  std::optional<double> frame_seconds;
  bool stale = false;  // its frames are late: its placements are older than the others'
  bool running() const { return session && !failure; }
};

struct LiveWindow {
  const panels::PanelWindow* window = nullptr;
  std::optional<render::GaugeImage> background;
  panels::PixelSize design;
};

// One gauge line of a loaded window.
struct LivePlace {
  size_t window = 0;  // index into windows()
  const panels::GaugePlace* place = nullptr;
  LiveModule* module = nullptr;  // null: a placeholder, for `problem`
  std::string problem;
  bool shown() const { return module && module->running() && module->size; }
  // In the window's design space: the gauge stretched as its line says, or,
  // for a placeholder, a box of 100 x 100 stretched likewise.
  model::Box box() const;
  // The part of box() the gauge's background shows in (a round dial in a
  // square bitmap, a case below a transparent margin): box() itself for a
  // placeholder or a background whose visible part is not known.
  model::Box visible_box() const;
};

class LivePanel {
 public:
  // Loads the chosen windows' backgrounds and modules and creates one
  // instance per place. Throws PanelError when no chosen window can be drawn.
  LivePanel(panels::PanelFile panel, LivePanelOptions options);
  ~LivePanel();  // its modules' workers end side by side
  LivePanel(const LivePanel&) = delete;
  LivePanel& operator=(const LivePanel&) = delete;

  const panels::PanelFile& file() const { return panel_; }
  const std::vector<LiveWindow>& windows() const { return windows_; }
  const std::vector<LivePlace>& places() const { return places_; }
  // Every module file the places name, once each, in the order first named.
  const std::vector<std::unique_ptr<LiveModule>>& modules() const { return modules_; }

  // Sets a token for every module, now and for any module opened later.
  void set_token(uint32_t token, double value);
  const std::map<uint32_t, double>& tokens() const { return tokens_; }

  // `count` frames of every running module, side by side; the placements
  // follow the last. A module whose frames fail is noted and stops.
  // With a deadline, a module that has not answered by then keeps the
  // placements of its last frame and is stale: it is sent no frame until it
  // has answered, in a later call, or failed (past its worker's limit).
  void run_frames(int count = 1, std::optional<std::chrono::steady_clock::time_point> deadline = {});

  // A click at `point` in the place's gauge pixels, sent to its module.
  // Returns whether a click area took it; false for a placeholder, and for a
  // module whose frames are late (see late()), which is not waited for.
  bool click(size_t place, model::Point point);
  // Whether the place's module is stale: a click now would not reach it, one
  // after a later run_frames may.
  bool late(size_t place) const;

  // For a panel laid out only once its modules are loaded (a folder of
  // modules in a grid): loaded window `window` takes the design size
  // `design`, and its gauge places, in order, the boxes `boxes`.
  void lay_out(size_t window, panels::PixelSize design, std::span<const model::Box> boxes);

  // A session of the module's file opened afresh, or why it could not be:
  // made without touching the panel (the panel need not be held meanwhile,
  // and its frames go on), for restart().
  struct OpenedSession {
    std::unique_ptr<host::ModuleSession> session;
    std::string error;  // when there is no session
  };
  OpenedSession open_session(const LiveModule& module) const;
  OpenedSession open_session(const std::filesystem::path& file) const;

  // A panel file made ready to be laid out: its windows' backgrounds read,
  // its modules found, and those the panel did not hold opened.
  struct PreparedLayout {
    panels::PanelFile file;
    std::vector<LiveWindow> windows;  // the chosen windows that can be drawn; they point into `file`
    std::optional<panels::PixelSize> main_design;
    // Per gauge line of `windows`, in their order: the module file found, or nothing.
    std::vector<std::optional<std::filesystem::path>> module_files;
    std::map<std::filesystem::path, OpenedSession> opened;
  };

  // The module running `opened` (after a rebuild, or after it failed): the
  // panel's tokens and one instance per place; its first draw happens again.
  // A failure to open is noted and kept. Returns the session it replaced,
  // asked to close: its end, which waits for its worker, is the caller's to
  // have where it holds nothing up.
  std::unique_ptr<host::ModuleSession> restart(LiveModule& module, OpenedSession opened);

  // The panel file (edited, or read again) made ready to take the panel's
  // place: its backgrounds read and the module files it names that are not
  // in `held` (module_files()) opened. Reads only what the panel never
  // changes once made, so the frames may go on meanwhile. Throws PanelError,
  // as the constructor does, when no chosen window can be drawn.
  PreparedLayout prepare_layout(panels::PanelFile panel, const std::set<std::filesystem::path>& held) const;
  std::set<std::filesystem::path> module_files() const;

  // The panel laid out as `layout` says. The modules it still names stay as
  // they are (session, tokens, instances); the new ones start with the
  // panel's tokens; each module's instances follow its places (a late
  // module's once it has answered). Returns the sessions of the modules no
  // place names any more, asked to close: their end, which waits for their
  // workers, is the caller's to have where it holds nothing up.
  std::vector<std::unique_ptr<host::ModuleSession>> take_layout(PreparedLayout layout);

  // The module's picture as its last frame placed it; nothing before the
  // first frame or when it is not running.
  std::optional<render::GaugeImage> gauge_picture(LiveModule& module);

  // The loaded windows as the window choice arranges them, each gauge from
  // its module's last frame, placeholders where none is shown.
  render::GaugeImage picture();
  // Whether a picture shows anything: a gauge, a background bitmap or colour.
  bool anything_shown() const;

  // Service 12 for every instance; a module that fails then is noted.
  void kill_all();

 private:
  void note(std::string_view file_name, int line, std::string_view text) const;
  std::vector<const panels::PanelWindow*> chosen_windows(const panels::PanelFile& panel) const;
  std::optional<LiveWindow> load_window(const panels::PanelFile& panel, const panels::PanelWindow& window) const;
  std::optional<std::filesystem::path> find_module(const panels::PanelFile& panel, const panels::GaugePlace& place) const;
  void load_place(size_t window, const panels::GaugePlace& place, const std::optional<std::filesystem::path>& file,
                  std::map<std::filesystem::path, std::unique_ptr<LiveModule>>& held, PreparedLayout& layout);
  // Adds or kills instances until there is one per place; a late module's wait.
  void match_instances(LiveModule& module);
  // The module with `opened` as its session, or failed with its error.
  // Returns the session it had.
  std::unique_ptr<host::ModuleSession> open(LiveModule& module, OpenedSession opened);
  void fail(LiveModule& module, std::string_view error);
  render::GaugeImage compose(size_t window, std::map<const LiveModule*, render::GaugeImage>& pictures);

  panels::PanelFile panel_;
  LivePanelOptions options_;
  std::vector<std::filesystem::path> module_folders_;
  std::optional<int> screen_width_;
  std::optional<panels::PixelSize> main_design_;  // on a screen: the main window's design size
  std::vector<LiveWindow> windows_;
  std::vector<LivePlace> places_;
  std::vector<std::unique_ptr<LiveModule>> modules_;
  std::map<uint32_t, double> tokens_;
};

}  // namespace bench::running
