// Why a file could not be written, said so that a person can act on it
// ("no folder nodir") rather than as the system's bare error.
#pragma once

#include <filesystem>
#include <string>

namespace bench::model {

// Why `path` could not be opened or moved into place for writing, given the
// errno that left.
std::string why_not_writable(const std::filesystem::path& path, int error);

}  // namespace bench::model
