// `gauge-bench sweep MODULE --token T [--from A] [--to B] [--steps N] ...`: a
// token swept across a range on one instance, each element's values and
// placement at every step, the needles' faults flagged, and the lot plotted.
#pragma once

#include <CLI/CLI.hpp>

namespace bench::cli {
void add_sweep_command(CLI::App& app);
}
