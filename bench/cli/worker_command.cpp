/*
 * Adds the hidden subcommand that turns this process into a worker for one module, with its
 * descriptor and two limits taken from the command line.
 */
#include "cli/worker_command.h"

#include <cstdlib>
#include <memory>

#include "worker/worker_main.h"

namespace bench::cli {

void add_worker_command(CLI::App& app) {
  struct Options {
    int fd = -1;
    uint64_t address_space = 0;
    uint64_t processor_seconds = 0;
  };
  auto options = std::make_shared<Options>();
  auto* command = app.add_subcommand("worker", "Serve one module to the bench that started this process");
  command->group("");  // hidden from help: the bench alone starts it
  command->add_option("--fd", options->fd)->required();
  command->add_option("--address-space", options->address_space)->required();
  command->add_option("--processor-seconds", options->processor_seconds)->required();
  // Exits from inside the parse with the worker's own status, so nothing that follows parsing in
  // the bench runs in this process.
  command->callback(
      [options] { std::exit(worker::run_worker(options->fd, options->address_space, options->processor_seconds)); });
}

}  // namespace bench::cli
