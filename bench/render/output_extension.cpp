/*
 * Matches a file name's extension against a list and, if none fits, builds the list into the error
 * message.
 */
#include "render/output_extension.h"

#include <fmt/format.h>

#include <string>

namespace bench::render {

size_t expect_extension(const std::filesystem::path& file, std::string_view what,
                        std::initializer_list<std::string_view> extensions) {
  std::string extension = file.extension().string();
  // Lowers ASCII letters only, whatever the locale.
  for (char& c : extension) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  std::string listed;
  size_t index = 0;
  for (const std::string_view candidate : extensions) {
    if (extension == candidate) return index;
    ++index;
    // `index` already counts this candidate: 1 is the first, extensions.size() the last.
    listed += index == 1 ? "" : index == extensions.size() ? " or " : ", ";
    listed += candidate;
  }
  throw OutputNameError(fmt::format("{}: expected {} ending in {}", file.string(), what, listed));
}

}  // namespace bench::render
