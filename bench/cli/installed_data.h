// Where an installed bench keeps what it ships with: the modules, the
// aircraft's panel folders and the feeds' files (feeds/flightgear: the
// protocol file for `fgfs --data=`), in its data folder (<prefix>/share/gauge-bench
// beside <prefix>/bin/gauge-bench), and its documentation, laid out as in the
// source tree (<prefix>/share/doc/gauge-bench: README.md, docs/*.md,
// bench/README.md, ...). Both are found from the executable's own path, so that an
// installation works wherever its prefix is; a bench run from its build
// folder has neither.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bench::cli {

// The installed data folder, when the running executable has one.
std::optional<std::filesystem::path> installed_data_folder();

// The installed documentation folder, when the running executable has one.
std::optional<std::filesystem::path> installed_documentation_folder();

// `folders` as paths or, when none are given, the installed modules' folder
// (if any): where a panel's modules are searched after its own folder.
std::vector<std::filesystem::path> gauge_folders_or_installed(const std::vector<std::string>& folders);

}  // namespace bench::cli
