// The running program's own file, as Linux names it (/proc/self/exe): where
// the bench's worker mode lives, and what an installed bench finds its
// files beside.
#pragma once

#include <filesystem>
#include <system_error>

namespace bench::model {

// Empty when it cannot be read.
inline std::filesystem::path own_executable() {
  std::error_code error;
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : executable;
}

}  // namespace bench::model
