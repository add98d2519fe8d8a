// Output files whose format the bench takes from their name: the extension,
// in any letter case. A name that promises another format is refused before
// anything is made, so that no file holds data its name denies (PNG bytes in
// a .jpg), and every command says so in the same words.
#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

namespace bench::render {

class OutputNameError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The index in `extensions` (lower case, with the dot) of the one `file`
// ends in. Throws OutputNameError "FILE: expected WHAT ending in .a, .b or .c".
size_t expect_extension(const std::filesystem::path& file, std::string_view what,
                        std::initializer_list<std::string_view> extensions);

}  // namespace bench::render
