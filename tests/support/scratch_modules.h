// Module files a test makes (cut, damaged, patched) in a directory of its own,
// removed after the test, and what loading one says.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/gauge_session.h"

namespace bench::testing {

inline std::vector<char> file_bytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// The message of the ModuleError loading `module` in this process gives, or "(loaded)".
inline std::string load_error(const std::filesystem::path& module) {
  try {
    host::GaugeSession session(module);
  } catch (const model::ModuleError& error) {
    return error.what();
  }
  return "(loaded)";
}

class ScratchModules : public ::testing::Test {
 protected:
  // Writes `bytes` as <name>.gau in a directory of the test's own.
  std::filesystem::path write_module(const std::string& name, const std::vector<char>& bytes) {
    std::filesystem::create_directories(directory_);
    auto path = directory_ / (name + ".gau");
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::filesystem::path directory_ =
      std::filesystem::temp_directory_path() / ("gauge-scratch-" + std::to_string(::getpid()));
};

}  // namespace bench::testing
