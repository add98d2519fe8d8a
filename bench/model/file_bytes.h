// A file's bytes, read whole. Through a stream iterator a byte at a time,
// reading a module and its pictures cost more than loading them, most of all
// under the sanitizers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace bench::model {

// Nothing when the file cannot be opened or read through.
std::optional<std::vector<uint8_t>> read_file_bytes(const std::filesystem::path& path);

}  // namespace bench::model
