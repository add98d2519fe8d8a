// `gauge-bench describe MODULE [--json]`: the gauge's records as the bench
// reads them, the values its callbacks give after a powered frame, and the
// tokens it looks up with the elements each one moves.
#pragma once

#include <CLI/CLI.hpp>

namespace bench {
void add_describe_command(CLI::App& app);
}
