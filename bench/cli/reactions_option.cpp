/*
 * Loads the reaction table from the file named by --reactions, or from the built-in text, through
 * the same reader.
 */
#include "cli/reactions_option.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "running/built_in_reactions.h"

namespace bench::cli {

// The parser writes into `file` later, so it must outlive the parsing.
void add_reactions_option(CLI::App& command, std::string& file) {
  command
      .add_option("--reactions", file,
                  "a JSON table of what key events do to tokens, instead of the built-in one (docs/file-formats.md)")
      ->type_name("FILE");
}

running::ReactionTable reactions_of(const std::string& file) {
  if (file.empty()) return running::read_reactions(running::built_in_reactions(), "reactions.json (built in)");
  // Binary, so the reader gets the file's bytes unchanged.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(fmt::format("--reactions {}: cannot be read", file));
  std::stringstream text;
  text << in.rdbuf();
  return running::read_reactions(text.str(), file);
}

}  // namespace bench::cli
