// `--reactions FILE` of serve, replay and check: the table of what key events
// do to tokens, the built-in one when no file is given.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "running/reactions.h"

namespace bench::cli {

// Adds the option to `command`, into `file`.
void add_reactions_option(CLI::App& command, std::string& file);

// The table `file` holds, or the built-in one for an empty name; throws
// naming the file and what is wrong in it.
running::ReactionTable reactions_of(const std::string& file);

}  // namespace bench::cli
