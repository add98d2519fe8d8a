// `gauge-bench check SCENARIO.json [--mapping FILE] [--junit FILE] [--update]`: a scenario run
// and each of its expectations and snapshots reported as passed or failed.
#pragma once

#include <CLI/CLI.hpp>

namespace bench::cli {
void add_check_command(CLI::App& app);
}
