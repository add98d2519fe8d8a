/*
 * Runs the live browser server for one panel until a signal ends it. The command line fills a
 * ServeCommandOptions, which serve() turns into a reaction table, a panel and an optional UDP feed
 * before it builds the LiveServer and blocks in its run(). A StopSignals object spans all of that:
 * its thread waits for SIGINT or SIGTERM, then calls stop() on the server named through serving(),
 * or ends the process once a grace has run out. The mutex in StopSignals guards the flags and the
 * server pointer that the two threads share.
 */
#include "cli/serve_command.h"

#include <fmt/format.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "cli/installed_data.h"
#include "cli/panel_options.h"
#include "cli/reactions_option.h"
#include "model/printable.h"
#include "running/panel_argument.h"
#include "server/embedded_files.h"
#include "server/feed_option.h"
#include "server/live_server.h"
#include "timelines/xplane_mapping.h"

namespace bench::cli {
namespace {

struct ServeCommandOptions {
  std::string panel;
  std::vector<std::string> gauge_folders;
  std::string host = "127.0.0.1";
  int port = 8080;
  double rate = 60;
  // 0 stands for "not given": the option itself accepts 1 to 3600000, and serve() hands 0 on as no
  // deadline at all.
  int frame_deadline_ms = 0;
  std::string reactions;
  bool require_token = false;
  std::string feed;
  http::HttpLimits limits;
};

// `option`'s X-Plane feed with its mapping file read: map=, or the installed one.
std::optional<server::XPlaneFeed> xplane_feed_of(const server::FeedOption& option) {
  // A feed without an X-Plane part needs no mapping file, so nothing is looked up for it.
  if (!option.xplane) return std::nullopt;
  server::XPlaneFeed feed = *option.xplane;
  std::filesystem::path map;
  if (option.map) {
    map = *option.map;
  } else if (const auto data = installed_data_folder()) {
    map = *data / "feeds" / "xplane" /
          (feed.output == server::XPlaneFeed::Output::data ? "data-output.map" : "datarefs.map");
  } else {
    throw std::runtime_error("--feed: this bench is not installed and has no feeds/xplane mapping of its own: give map=FILE");
  }
  // The text is read here, before the server is built, so the feed carries the mapping itself and
  // the path goes along as its name.
  feed.map_text = timelines::mapping_file_text(map);
  feed.map_name = map.string();
  return feed;
}

// Takes SIGINT and SIGTERM on a thread of its own (they are blocked
// everywhere else, and in the workers, which the server ends). A server that
// is running is stopped; one still loading its panel is given a moment to
// finish and is then left at once: its workers end with it, by the death
// signal each asked for. Whatever is still under way past the grace after
// the signal (a worker that does not end, a launch that gets no answer) is
// not waited for, and a second signal leaves at once.
class StopSignals {
 public:
  // The signals must be blocked before the thread starts: a new thread inherits its creator's
  // mask, and sigtimedwait() needs them blocked so that they stay pending instead of ending the
  // process by their default action.
  StopSignals() {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
    thread_ = std::thread([this] { watch(); });
  }
  // The lock is released before the join, because watch() takes the same mutex to read done_ and
  // would otherwise never finish. When no signal has come, the join can last about 100 ms, the
  // length of one wait in watch().
  ~StopSignals() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    thread_.join();
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The server to stop from now on, until it has ended.
  void serving(server::LiveServer* live) {
    // stop() is called with this mutex held, here and in watch(), so it must not lead back into
    // serving() on the same thread: the mutex is not recursive.
    std::lock_guard lock(mutex_);
    live_ = live;
    // Stays true after serving(nullptr), so the shorter loading grace does not come back while the
    // server is being taken down.
    loaded_ = loaded_ || live;
    // A signal that arrived during loading found no server to stop, so it is passed on as soon as
    // there is one.
    if (live_ && stopping_) live_->stop();
  }

 private:
  // Whether a signal came within `time`.
  bool signalled_within(std::chrono::milliseconds time) {
    // The seconds field is fixed at 0, so `time` must stay below one second: 100 ms becomes
    // 100,000,000 ns, and sigtimedwait() rejects 1,000,000,000 or more.
    const timespec wait{0, static_cast<long>(std::chrono::nanoseconds(time).count())};
    // A timeout and an interrupted wait both return -1 and count as no signal; both callers simply
    // wait again.
    return sigtimedwait(&signals_, nullptr, &wait) > 0;
  }

  bool done() {
    std::lock_guard lock(mutex_);
    return done_;
  }

  // First waits for a signal or for the destructor, then, after a signal, polls every 20 ms for a
  // second one, for the destructor, or for the end of a grace.
  void watch() {
    while (!signalled_within(std::chrono::milliseconds(100))) {
      if (done()) return;
    }
    // Both graces are measured from this moment, on the steady clock so that a change of the
    // system time cannot stretch or cut them.
    const auto signalled = std::chrono::steady_clock::now();
    std::cerr << "gauge-bench: serve: stopping\n";
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      if (live_) live_->stop();
    }
    for (;;) {
      if (signalled_within(std::chrono::milliseconds(20))) {
        std::cerr << "gauge-bench: serve: stopped at once, on a second signal\n";
        // _Exit() skips static destructors and exit handlers, which must not run from this thread
        // while the main thread is still at work in the server.
        std::_Exit(0);
      }
      // Held for the rest of this pass only; the wait at the top of the loop runs unlocked, which
      // lets serving() and the destructor in.
      std::lock_guard lock(mutex_);
      if (done_) return;
      const auto since = std::chrono::steady_clock::now() - signalled;
      // For example, a panel still loading 1 s after the signal is abandoned here, while one that
      // finished after 0.4 s was stopped by serving() and has until 1.8 s.
      if (!loaded_ && since >= loading_grace) {
        std::cerr << "gauge-bench: serve: stopped while loading the panel\n";
        std::_Exit(0);
      }
      if (since >= stopping_grace) {
        std::cerr << "gauge-bench: serve: stopped, without waiting longer for what was under way\n";
        std::_Exit(0);
      }
    }
  }

  static constexpr auto loading_grace = std::chrono::seconds(1);
  static constexpr auto stopping_grace = std::chrono::milliseconds(1800);  // from the signal
  sigset_t signals_;
  std::mutex mutex_;
  server::LiveServer* live_ = nullptr;
  bool loaded_ = false;
  bool stopping_ = false;
  bool done_ = false;
  std::thread thread_;
};

void serve(const ServeCommandOptions& options) {
  // Comes first so that threads started later inherit the blocked signals, and is destroyed last
  // so that the graces also cover the server's destructor.
  StopSignals signals;
  const auto note = [](const std::string& text) { std::cerr << "gauge-bench: serve: note: " << model::printable(text) << "\n"; };
  // The reaction table, the panel and the feed are all worked out before the loading message, so
  // an error in one of them surfaces before the server is built.
  running::ReactionTable reactions = reactions_of(options.reactions);
  // The installed modules are searched for a panel file's modules; a folder of modules is all it shows.
  const running::PanelArgument panel = running::find_panel(options.panel);
  if (!options.gauge_folders.empty()) running::refuse_for_module_folder(panel, "--gauges folders");
  const bool module_folder = panel.is_module_folder();
  const std::optional<server::FeedOption> feed =
      options.feed.empty() ? std::nullopt : std::optional(server::read_feed_option(options.feed));
  std::optional<server::XPlaneFeed> xplane = feed ? xplane_feed_of(*feed) : std::nullopt;
  std::cerr << "gauge-bench: serve: loading " << model::printable(options.panel) << "\n";
  {
    // The inner scope ends the server before the final message is printed and while `signals` is
    // still watching. A folder of modules gets an empty list of gauge folders; a panel file gets
    // those given or the installed ones.
    server::LiveServer live({.panel = options.panel,
                             .gauge_folders = module_folder && options.gauge_folders.empty()
                                                  ? std::vector<std::filesystem::path>{}
                                                  : gauge_folders_or_installed(options.gauge_folders),
                             .host = options.host,
                             .port = options.port,
                             .rate = options.rate,
                             .frame_deadline = options.frame_deadline_ms > 0
                                                   ? std::optional(std::chrono::milliseconds(options.frame_deadline_ms))
                                                   : std::nullopt,
                             .reactions = std::move(reactions),
                             .require_token = options.require_token,
                             .feed_port = feed ? std::optional(feed->port) : std::nullopt,
                             .xplane = std::move(xplane),
                             .limits = options.limits,
                             .note = note});
    // std::endl flushes, so a program reading the address through a pipe gets it before run()
    // blocks.
    std::cout << "gauge-bench: serving " << model::printable(options.panel) << " at " << live.url() << std::endl;
    signals.serving(&live);
    live.run();
    // Withdrawn while `live` still exists, since the watching thread calls stop() through this
    // pointer.
    signals.serving(nullptr);
  }  // its workers end here
  std::cerr << "gauge-bench: serve: stopped\n";
}

}  // namespace

void add_serve_command(CLI::App& app) {
  // Shared with the callback because the options are bound by reference and filled during parsing,
  // after this function has returned.
  auto options = std::make_shared<ServeCommandOptions>();
  auto* command = app.add_subcommand(
      "serve",
      "Show a panel file (every window), or a folder of modules in a grid, live in the browser. Prints the "
      "address to open; the modules start in the cruise state, each in a worker, and run --rate frames a second; "
      "the page sets tokens and presets, clicks, and logs key events, which the reaction table turns into token "
      "changes; it records the tokens, clicks and key events (downloaded as a timeline CSV and JSON) and plays "
      "a timeline CSV on the panel (play, pause, seek, 0.25x to 4x); a module whose file changes is restarted "
      "within a second. docs/http-api.md documents the page's HTTP API. Stops on Ctrl-C (SIGINT) or SIGTERM, ending "
      "every worker");
  command->add_option("panel", options->panel, panel_argument_help)->type_name("PANEL")->required();
  // Without allow_extra_args(false) a vector option takes all the values that follow, so `--gauges
  // DIR PANEL` would swallow the panel.
  command
      ->add_option("--gauges", options->gauge_folders,
                   "a folder searched for modules after the panel's own; repeat it for more, searched in order; "
                   "default: the installed bench's own modules")
      ->type_name("DIR")
      ->allow_extra_args(false);
  command
      ->add_option("--host", options->host,
                   "the address to listen on; any but a loopback address requires the access token printed with "
                   "the address")
      ->type_name("ADDRESS")
      ->capture_default_str();
  command->add_option("--port", options->port, "the port to listen on; 0 picks a free one")
      ->type_name("N")
      ->check(CLI::Range(0, 65535))
      ->capture_default_str();
  command->add_option("--rate", options->rate, "frames per second")
      ->type_name("FPS")
      ->check(CLI::Range(1.0, 1000.0))
      ->capture_default_str();
  command
      ->add_option("--frame-deadline", options->frame_deadline_ms,
                   "how long a frame waits for a module, in ms, before it shows the module's last frame, marked "
                   "stale, and goes on; the module is ended once silent for the worker's limit (10 s); default: one "
                   "frame's time")
      ->type_name("MS")
      ->check(CLI::Range(1, 3600000));
  add_reactions_option(*command, options->reactions);
  command->add_flag("--require-token", options->require_token,
                    "require the access token on a loopback address too (a machine shared with other users)");
  command
      ->add_option("--feed", options->feed,
                   "take token values from UDP datagrams on PORT of the --host address (0: any free port; GET "
                   "/api/feed tells which): with udp:PORT, FlightGear's generic protocol with "
                   "feeds/flightgear/Protocol/gauge-bench.xml "
                   "(fgfs --data=feeds/flightgear --generic=socket,out,10,127.0.0.1,PORT,udp,gauge-bench), or "
                   "lines such as airspeed=95 or a timeline's header and rows from any program (docs/file-formats.md)"
                   "; with the access token, beyond loopback every datagram begins with token=TOKEN. "
                   "xplane-data:PORT[,from=ADDRESS][,map=FILE]: X-Plane's Data Output (DATA) sent to PORT, its rows "
                   "mapped to tokens by FILE (default feeds/xplane/data-output.map); from= hears only that "
                   "address, which is required beyond loopback or with --require-token. "
                   "xplane-rref:ADDRESS[:PORT][,map=FILE][,rate=N]: asks X-Plane at ADDRESS (port 49000) for the "
                   "datarefs of FILE (default feeds/xplane/datarefs.map) N times a second (20), from any free "
                   "port, hearing only ADDRESS")
      ->type_name("udp:PORT|xplane-data:PORT|xplane-rref:ADDRESS")
      ->check([](const std::string& feed) {
        // CLI11 takes an empty string as valid and any other as the error to show. The result is
        // dropped here; serve() parses the same text again for its values.
        try {
          server::read_feed_option(feed);
          return std::string();
        } catch (const std::invalid_argument& error) {
          return std::string(error.what());
        }
      });
  command
      ->add_option("--max-connections", options->limits.connections,
                   "connections open at once, in all; those beyond are answered 503 with Retry-After")
      ->type_name("N")
      ->check(CLI::Range(1, 100000))
      ->capture_default_str();
  command
      ->add_option("--max-connections-per-address", options->limits.connections_per_address,
                   "connections open at once from one client address (a page takes a few)")
      ->type_name("N")
      ->check(CLI::Range(1, 100000))
      ->capture_default_str();
  command->callback([options] { serve(*options); });
}

}  // namespace bench::cli
