// The help names what the bench ships by its path in the source tree
// (docs/file-formats.md, feeds/flightgear/Protocol/gauge-bench.xml); an installed
// bench names it where it installed it, so that the path can be opened as
// given (the manual pages are made from this help).
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace bench::cli {

// `text` with each source-tree path of a shipped file in it made the installed
// one: a README.md or docs/ file in `documentation`, a feeds/ file in `data`.
// A path whose folder is not given stays as it is.
std::string with_installed_paths(std::string_view text, const std::optional<std::filesystem::path>& data,
                                 const std::optional<std::filesystem::path>& documentation);

// CLI11's help, with the running bench's installed paths.
class InstalledHelpFormatter : public CLI::Formatter {
 public:
  InstalledHelpFormatter();
  std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override;

 private:
  std::optional<std::filesystem::path> data_;
  std::optional<std::filesystem::path> documentation_;
};

}  // namespace bench::cli
