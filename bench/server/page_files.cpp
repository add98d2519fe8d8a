/*
 * Looks a requested name up among the files embedded in the executable and pairs its bytes with a
 * content type taken from the name's ending.
 */
#include "server/page_files.h"

#include <string>

#include "server/embedded_files.h"

namespace bench::server {
namespace {

// Endings are compared in the letter case given, so "A.PNG" falls through to
// application/octet-stream, as does a name with no ending.
std::string_view content_type(std::string_view name) {
  const auto ends_with = [&](std::string_view suffix) { return name.ends_with(suffix); };
  if (ends_with(".html")) return "text/html; charset=utf-8";
  if (ends_with(".js") || ends_with(".mjs")) return "text/javascript; charset=utf-8";
  if (ends_with(".css")) return "text/css; charset=utf-8";
  if (ends_with(".json")) return "application/json";
  if (ends_with(".svg")) return "image/svg+xml";
  if (ends_with(".png")) return "image/png";
  if (ends_with(".ico")) return "image/x-icon";
  return "application/octet-stream";
}

}  // namespace

std::optional<PageFile> page_file(std::string_view name) {
  // Only the page's own files: no folders, so no name can climb out of it.
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  // Embedded names carry the page/ prefix: "panel.js" is looked up as "page/panel.js".
  const std::string path = "page/" + std::string(name);
  for (const EmbeddedFile& file : embedded_files()) {
    if (file.name == path) return PageFile{file.bytes, content_type(name)};
  }
  return std::nullopt;
}

}  // namespace bench::server
