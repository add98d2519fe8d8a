// MODULE as describe, run and sweep take it, found the way a panel file's
// modules are: the file named, else a module of that name in any letter case,
// with or without .gau, in the folder the name gives (the working directory
// for a bare name, then an installed bench's own modules). What is not a
// module file is told for what it is: a panel file, a panel's folder, a
// folder of modules; what is found nowhere is told with the near names there.
#pragma once

#include <filesystem>
#include <string>

namespace bench::cli {

// The module file to open. Throws UsageError when the name finds none; a
// file that exists but is no module is returned for the loader to refuse.
std::filesystem::path find_module_argument(const std::string& given);

// MODULE's help, the same for every command that takes one.
inline constexpr const char* module_argument_help =
    "the .gau module: a file, or its name in any letter case, with or without .gau";

}  // namespace bench::cli
