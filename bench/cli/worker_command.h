// `gauge-bench worker`: the worker mode the bench starts itself in, one process
// per loaded module. Not for people: it speaks only the worker protocol.
#pragma once

#include <CLI/CLI.hpp>

namespace bench::cli {

void add_worker_command(CLI::App& app);

}  // namespace bench::cli
