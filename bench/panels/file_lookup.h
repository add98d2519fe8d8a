// Finding the files a panel names as Windows would: a module in the panel's
// folder and then in each gauges folder, a bitmap in the panel's folder; file
// names match without regard to letter case (a folder may hold VSI.GAU).
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "letter_case.h"  // same_ignoring_case, as file names are compared

namespace bench::panels {

// The first file named `file_name` in the first of `folders` that holds one:
// the exact name first, else the first of the names that differ from it only
// in letter case, in sorted order. Only regular files count; a folder that
// cannot be read holds nothing.
std::optional<std::filesystem::path> find_file(std::span<const std::filesystem::path> folders,
                                               std::string_view file_name);

}  // namespace bench::panels
