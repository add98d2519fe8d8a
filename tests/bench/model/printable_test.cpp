// Text a module supplies reaches messages only with every byte outside
// printable ASCII written as \xNN.
#include "model/printable.h"

#include <gtest/gtest.h>

namespace bench::testing {
namespace printable_test {

TEST(PrintableTest, EscapesEveryByteOutsidePrintableAscii) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"", ""},
      {"Linkage", "Linkage"},
      {" ~!\"\\{}", " ~!\"\\{}"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x1b[2J", "\\x1b[2J"},
      {"line\r\n", "line\\x0d\\x0a"},
      {"\x1f\x7f\x80\xff", "\\x1f\\x7f\\x80\\xff"},
      {"Gr\xc3\xbc\xc3\x9f", "Gr\\xc3\\xbc\\xc3\\x9f"},  // UTF-8 is bytes beyond ASCII too
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(model::printable(text), shown) << shown;
}

}  // namespace printable_test
}  // namespace bench::testing
