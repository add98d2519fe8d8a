// Finding the files a panel names as Windows would: a module in the panel's
// folder and then in each gauges folder, a bitmap in the panel's folder; file
// names match without regard to letter case (a folder may hold VSI.GAU).
// A name may be a relative Windows path ("..\Gauges\VSI.gau", "Art\bg.bmp";
// '\' or '/' between folders), followed from each folder searched.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "model/letter_case.h"  // same_ignoring_case, as file names are compared

namespace bench::panels {

// The first file named `file_name` in the first of `folders` that holds one:
// at each step of its path the exact name first, else the first of the names
// that differ from it only in letter case, in sorted order. Only regular
// files count; a folder that cannot be read holds nothing; an absolute path
// is never found.
std::optional<std::filesystem::path> find_file(std::span<const std::filesystem::path> folders,
                                               std::string_view file_name);

// "C:\Gauges\VSI", "\Gauges\VSI", "/gauges/vsi": a path that does not start
// from the folder searched, which the bench does not follow.
bool is_absolute_path(std::string_view file_name);

// The last part of a path: "VSI" of "..\Gauges\VSI".
std::string_view last_path_part(std::string_view file_name);

}  // namespace bench::panels
