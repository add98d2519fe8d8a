// Windows-1252 text, as panel files hold it, to UTF-8 and back.
#include "model/windows1252.h"

#include <gtest/gtest.h>

namespace bench {
namespace windows1252_test {

TEST(Windows1252, ConvertsEveryByteAndBack) {
  const struct {
    std::string_view bytes, utf8;
  } cases[] = {
      {"Main Panel", "Main Panel"},
      {"Haupt\xe4nsicht \xa9", "Hauptänsicht ©"},                  // as Latin-1
      {"\x93GPS\x94 \x96 \x80 \x8a\x9f", "“GPS” – € ŠŸ"},          // where Windows-1252 is not Latin-1
      {"\x81\x8d\x8f\x90\x9d", "\u0081\u008d\u008f\u0090\u009d"},  // undefined: the control of that value
  };
  for (const auto& text : cases) {
    EXPECT_EQ(model::windows1252_to_utf8(text.bytes), text.utf8) << text.utf8;
    EXPECT_EQ(model::utf8_to_windows1252(text.utf8), text.bytes) << text.utf8;
  }
}

TEST(Windows1252, TellsUtf8FromOtherBytes) {
  EXPECT_TRUE(model::is_utf8("plain ASCII"));
  EXPECT_TRUE(model::is_utf8("Übersicht – 😀"));
  for (const std::string_view bad : {"\xe4", "\xc3", "\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80"}) {
    EXPECT_FALSE(model::is_utf8(bad));
    EXPECT_EQ(model::utf8_to_windows1252(bad), std::nullopt);
  }
  EXPECT_EQ(model::utf8_to_windows1252("😀"), std::nullopt);  // no byte for it
}

}  // namespace windows1252_test
}  // namespace bench
