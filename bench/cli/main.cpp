// gauge-bench: loads a gauge module, drives it as the simulator would, and
// shows what it does.
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/check_command.h"
#include "cli/describe_command.h"
#include "cli/installed_help.h"
#include "cli/interrupted.h"
#include "cli/panel_command.h"
#include "cli/replay_command.h"
#include "cli/run_command.h"
#include "cli/serve_command.h"
#include "cli/sweep_command.h"
#include "cli/worker_command.h"
#include "model/edit_distance.h"
#include "model/printable.h"
#include "worker/protocol.h"
#include "worker/worker_launcher.h"
#include "worker/worker_process.h"

namespace {

// `gauge-bench help [COMMAND]`: the help of the whole program or of one command.
void add_help_command(CLI::App& app) {
  auto topic = std::make_shared<std::string>();
  auto* command = app.add_subcommand("help", "Show this help, or a command's: gauge-bench help run");
  command->add_option("command", *topic, "the command to explain");
  command->callback([&app, topic] {
    const auto formatter = app.get_formatter();
    if (topic->empty()) {
      std::cout << formatter->make_help(&app, "gauge-bench", CLI::AppFormatMode::Normal);
      return;
    }
    for (const CLI::App* sub : app.get_subcommands({})) {
      if (sub->get_name() == *topic && !sub->get_group().empty()) {
        std::cout << formatter->make_help(sub, "gauge-bench " + *topic, CLI::AppFormatMode::Normal);
        return;
      }
    }
    throw CLI::ValidationError(
        fmt::format("help: no command '{}' (describe, run, panel, replay, serve, sweep, check)", *topic));
  });
}

// Said when the first word names no command (CLI11 would say only that a
// command is required): the commands, and the one meant if a near one is.
std::string no_such_command(const CLI::App& app, std::string_view word) {
  std::vector<std::string> names;
  std::string meant;
  for (const CLI::App* command : app.get_subcommands({})) {
    if (command->get_group().empty()) continue;  // the worker mode, not a user's command
    names.push_back(command->get_name());
    if (meant.empty() && bench::model::edit_distance(word, command->get_name()) <= 2) meant = command->get_name();
  }
  return fmt::format("no command '{}'{}; the commands are {} (gauge-bench help COMMAND tells one)", word,
                     meant.empty() ? "" : fmt::format(" (did you mean {}?)", meant), fmt::join(names, ", "));
}

}  // namespace

int main(int argc, char** argv) {
  // Before any thread: the launcher forks the workers of every command that opens modules.
  if (argc < 2 || std::string_view(argv[1]) != "worker") bench::worker::start_launcher();
  CLI::App app{
      "gauge-bench: loads, runs and shows flight-simulator gauge modules (.gau), the shipped 32-bit files "
      "and native Linux builds alike. Each module runs in a worker process of its own, so a module that "
      "crashes or hangs fails alone."};
  app.name("gauge-bench");
  app.formatter(std::make_shared<bench::cli::InstalledHelpFormatter>());  // before the commands, which take it over
  app.set_version_flag("--version", fmt::format("gauge-bench {} (worker protocol {})", GAUGE_BENCH_VERSION,
                                                bench::worker::protocol_version));
  app.footer(
      "Run `gauge-bench help COMMAND` for a command's options; docs/file-formats.md documents the formats, docs/commands.md the commands.\n"
      "Environment: GAUGE_WORKER_TIMEOUT=SECONDS, how long a module's worker may take to start, load it or answer "
      "one call before it counts as hung and is ended (default 10).\n"
      "Exit status: 0 done, 1 a check failed (check), 2 an argument, module or file could not be used (one line on "
      "standard error), 130 interrupted by Ctrl-C (143 by SIGTERM) after cleaning up (replay).");
  app.require_subcommand(1);
  bench::cli::add_describe_command(app);
  bench::cli::add_run_command(app);
  bench::cli::add_panel_command(app);
  bench::cli::add_replay_command(app);
  bench::cli::add_serve_command(app);
  bench::cli::add_sweep_command(app);
  bench::cli::add_check_command(app);
  add_help_command(app);
  bench::cli::add_worker_command(app);
  if (argc == 1) {
    std::cerr << app.help() << "gauge-bench: a command is required\n";
    return 2;
  }
  const std::string_view first = argv[1];
  const auto named = [&](CLI::App* command) { return command->check_name(std::string(first)); };
  if (!first.starts_with('-') && app.get_subcommands(named).empty()) {
    std::cerr << "gauge-bench: " << bench::model::printable(no_such_command(app, first)) << "\n";
    return 2;
  }
  try {
    bench::worker::default_worker_timeout();  // a bad GAUGE_WORKER_TIMEOUT is refused before any work
    app.parse(argc, argv);
  } catch (const bench::cli::Interrupted& interrupted) {
    std::cerr << "gauge-bench: " << interrupted.what() << "\n";
    return interrupted.exit_status();
  } catch (const CLI::RuntimeError& error) {
    return error.get_exit_code();  // a command's own failure, already reported (check: a failed expectation)
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return app.exit(error);
    std::cerr << "gauge-bench: " << bench::model::printable(error.what()) << "\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "gauge-bench: " << bench::model::printable(error.what()) << "\n";
    return 2;
  }
  return 0;
}
