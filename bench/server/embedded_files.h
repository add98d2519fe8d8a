// Files built into the executable (cmake/embed_files.cmake): the page's files
// under "page/".
#pragma once

#include <span>
#include <string_view>

namespace bench::server {

struct EmbeddedFile {
  std::string_view name;  // relative to bench/server/
  std::string_view bytes;
};

std::span<const EmbeddedFile> embedded_files();

// The named file's bytes; empty when there is none.
std::string_view embedded_file(std::string_view name);

}  // namespace bench::server
