// `gauge-bench serve PANEL [--gauges DIR]... [--host ADDRESS] [--port N]
// [--rate FPS] [--reactions FILE] [--require-token]`: the panel live in the
// browser, until SIGINT or SIGTERM.
#pragma once

#include <CLI/CLI.hpp>

namespace bench::cli {
void add_serve_command(CLI::App& app);
}
