// `gauge-bench describe MODULE [--set TOKEN=VALUE]... [--json]`: the gauge's
// records as the bench reads them, the values its callbacks give after a
// powered frame, what each element follows at that state (the tokens found
// to change it there, with their values), and the tokens it looks up with
// the elements each one moves from the cruise state.
#pragma once

#include <CLI/CLI.hpp>

namespace bench::cli {
void add_describe_command(CLI::App& app);
}
