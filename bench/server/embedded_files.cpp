/*
 * Looks a built-in file up by its exact name; an empty file and an unknown name give the same
 * empty view.
 */
#include "server/embedded_files.h"

#include <algorithm>

namespace bench::server {

std::string_view embedded_file(std::string_view name) {
  const auto files = embedded_files();
  const auto found = std::find_if(files.begin(), files.end(), [&](const EmbeddedFile& file) { return file.name == name; });
  return found == files.end() ? std::string_view() : found->bytes;
}

}  // namespace bench::server
