#include "serve_command.h"

#include <fmt/format.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

#include "embedded_files.h"
#include "live_server.h"
#include "printable.h"
#include "reactions.h"

namespace bench {
namespace {

struct ServeCommandOptions {
  std::string panel;
  std::vector<std::string> gauge_folders;
  std::string host = "127.0.0.1";
  int port = 8080;
  double rate = 60;
  std::string reactions;
  bool require_token = false;
};

server::ReactionTable reactions_of(const std::string& file) {
  if (file.empty()) return server::read_reactions(server::embedded_reactions(), "reactions.json (built in)");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(fmt::format("--reactions {}: cannot be read", file));
  std::stringstream text;
  text << in.rdbuf();
  return server::read_reactions(text.str(), file);
}

void serve(const ServeCommandOptions& options) {
  // SIGINT and SIGTERM are taken by one thread of their own, which stops the
  // server; blocked everywhere else, and in the workers, which the server ends.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  const auto note = [](const std::string& text) { std::cerr << "gauge-bench: serve: note: " << printable(text) << "\n"; };
  server::ReactionTable reactions = reactions_of(options.reactions);
  std::cerr << "gauge-bench: serve: loading " << printable(options.panel) << "\n";
  server::LiveServer live({.panel = options.panel,
                           .gauge_folders = {options.gauge_folders.begin(), options.gauge_folders.end()},
                           .host = options.host,
                           .port = options.port,
                           .rate = options.rate,
                           .reactions = std::move(reactions),
                           .require_token = options.require_token,
                           .note = note});
  std::cout << "gauge-bench: serving " << printable(options.panel) << " at " << live.url() << std::endl;

  std::atomic<bool> served = false;
  std::thread signals([&] {
    const timespec a_while{0, 200'000'000};
    while (!served) {
      if (sigtimedwait(&stop_signals, nullptr, &a_while) > 0) {
        std::cerr << "gauge-bench: serve: stopping\n";
        // Signalled before it listens, the server has nothing yet to stop:
        // asked again until it has ended, it stops as soon as it listens.
        while (!served) {
          live.stop();
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return;
      }
    }
  });
  live.run();
  served = true;
  signals.join();
  std::cerr << "gauge-bench: serve: stopped\n";
}

}  // namespace

void add_serve_command(CLI::App& app) {
  auto options = std::make_shared<ServeCommandOptions>();
  auto* command = app.add_subcommand(
      "serve",
      "Show a panel file (every window), or a folder of modules in a grid, live in the browser. Prints the "
      "address to open; the modules start in the cruise state, each in a worker, and run --rate frames a second; "
      "the page sets tokens and presets, clicks, and logs key events, which the reaction table turns into token "
      "changes; it records the tokens, clicks and key events (downloaded as a timeline CSV and JSON) and plays "
      "a timeline CSV on the panel (play, pause, seek, 0.25x to 4x); a module whose file changes is restarted "
      "within a second. bench/README.md documents the page's HTTP API. Stops on Ctrl-C (SIGINT) or SIGTERM, ending "
      "every worker");
  command->add_option("panel", options->panel, "a panel file (panel.cfg), or a folder of .gau modules")
      ->type_name("PANEL")
      ->required();
  command
      ->add_option("--gauges", options->gauge_folders,
                   "a folder searched for modules after the panel's own; repeat it for more, searched in order")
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
      ->add_option("--reactions", options->reactions,
                   "a JSON table of what key events do to tokens, instead of the built-in one (bench/README.md)")
      ->type_name("FILE");
  command->add_flag("--require-token", options->require_token,
                    "require the access token on a loopback address too (a machine shared with other users)");
  command->callback([options] { serve(*options); });
}

}  // namespace bench
