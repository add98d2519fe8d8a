// Tells a module's format by its first bytes and hands it to its backend.
#include "host/module_loader.h"

#include <fmt/format.h>

#include <array>
#include <fstream>

#include "emulated/emulated_backend.h"
#include "native/native_backend.h"

namespace bench::host {

// A status read through std::filesystem::status has followed symbolic links already, so a link is
// named by what it leads to; the default also takes in types the system cannot tell.
std::string_view file_kind(std::filesystem::file_type type) {
  switch (type) {
    case std::filesystem::file_type::directory:
      return "a directory";
    case std::filesystem::file_type::fifo:
      return "a named pipe";
    case std::filesystem::file_type::socket:
      return "a socket";
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character:
      return "a device";
    default:
      return "no regular file";
  }
}

std::filesystem::path resolve_module_path(const std::filesystem::path& module) {
  const std::string name = module.stem().string();
  std::error_code error;
  // The path is made absolute against the current directory. Symbolic links and ".." parts stay as
  // they were given.
  const std::filesystem::path path = std::filesystem::absolute(module, error);
  if (error) throw model::ModuleError(fmt::format("module {}: {}: {}", name, module.string(), error.message()));
  const auto status = std::filesystem::status(path, error);
  // This test comes before the one on `error` because a missing file can set `error` too, and
  // would then get the general message instead of "no such file".
  if (status.type() == std::filesystem::file_type::not_found) {
    throw model::ModuleError(fmt::format("module {}: no such file: {}", name, path.string()));
  }
  if (error) throw model::ModuleError(fmt::format("module {}: {}: {}", name, path.string(), error.message()));
  if (status.type() != std::filesystem::file_type::regular) {
    throw model::ModuleError(
        fmt::format("module {}: {} is {}, not a module file", name, path.string(), file_kind(status.type())));
  }
  return path;
}

// A file that cannot be opened yields no bytes, so the answer is false and nothing is thrown.
bool looks_like_module(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  std::array<char, 4> magic{};
  stream.read(magic.data(), magic.size());
  const bool elf = stream.gcount() == 4 && magic == std::array<char, 4>{'\x7f', 'E', 'L', 'F'};
  // Two bytes are enough here: a file holding just "MZ" fails the four-byte read, yet gcount() is
  // 2 and the letters are in place.
  return elf || (stream.gcount() >= 2 && magic[0] == 'M' && magic[1] == 'Z');
}

std::unique_ptr<model::GaugeBackend> load_gauge_module(const std::filesystem::path& given, model::PanelServices& services) {
  // From here on just the resolved path is used, so the file whose first bytes are read and the
  // one the backend loads go by the same absolute path.
  const std::filesystem::path module = resolve_module_path(given);
  const std::string name = module.stem().string();
  std::ifstream file(module, std::ios::binary);
  if (!file) throw model::ModuleError(fmt::format("module {}: cannot open {}", name, module.string()));
  std::array<char, 4> magic{};
  file.read(magic.data(), magic.size());
  // The count is checked rather than the stream's state, since a file shorter than four bytes sets
  // the fail bit but may still match the shorter mark below.
  if (file.gcount() == 4 && magic == std::array<char, 4>{'\x7f', 'E', 'L', 'F'}) {
    return native::load_native_module(module, services);
  }
  if (file.gcount() >= 2 && magic[0] == 'M' && magic[1] == 'Z') {
    return emulated::load_emulated_module(module, services);
  }
  throw model::ModuleError(fmt::format("module {}: {} is neither a Linux nor a Windows module", name, module.string()));
}

}  // namespace bench::host
