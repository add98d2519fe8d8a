// `gauge-bench panel PANEL --png FILE [--gauges DIR]... [--window N|all]
// [--screen WxH] [--set TOKEN=VALUE]...`: a panel file's windows as the
// simulator lays them out, or every module of a folder in a grid, in the
// cruise state and any further token settings.
#pragma once

#include <CLI/CLI.hpp>

namespace bench::cli {
void add_panel_command(CLI::App& app);
}
