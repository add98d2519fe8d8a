// The page's files as the server hands them out: only those built into the
// executable from bench/page/, by name; nothing a request names is
// ever read from disk.
#pragma once

#include <optional>
#include <string_view>

namespace bench::server {

struct PageFile {
  std::string_view bytes;
  std::string_view content_type;
};

// "index.html", "panel.js", ...: the file, or nothing when the page has none by that name.
std::optional<PageFile> page_file(std::string_view name);

}  // namespace bench::server
