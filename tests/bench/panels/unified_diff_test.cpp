// The diff of an edited panel file as `diff -u` writes it: hunks with three
// lines of context, line ends shown as they are, a missing final newline said.
#include "panels/unified_diff.h"

#include <gtest/gtest.h>

#include <string>

namespace bench::panels {
namespace unified_diff_test {

// Starts each non-empty expected diff, so the cases below list only their hunks. The name after a/
// and b/ has to match the third argument the test gives unified_diff.
constexpr std::string_view header = "--- a/panel.cfg\n+++ b/panel.cfg\n";

std::string numbered_lines(std::initializer_list<std::pair<int, std::string_view>> replaced) {
  std::string text;
  for (int line = 1; line <= 20; ++line) {
    std::string written = std::to_string(line);
    for (const auto& [number, replacement] : replaced) {
      if (number == line) written = replacement;
    }
    text += written + "\n";
  }
  return text;
}

TEST(UnifiedDiff, ShowsEachChangeAsDiffDoes) {
  const struct {
    std::string_view what;
    std::string before, after, hunks;
  } cases[] = {
      {"equal texts", "a\n", "a\n", ""},
      {"changes far apart: two hunks", numbered_lines({}), numbered_lines({{2, "two"}, {18, "eighteen"}}),
       "@@ -1,5 +1,5 @@\n 1\n-2\n+two\n 3\n 4\n 5\n@@ -15,6 +15,6 @@\n 15\n 16\n 17\n-18\n+eighteen\n 19\n 20\n"},
      {"changes five lines apart: one hunk", numbered_lines({}), numbered_lines({{5, "five"}, {11, "eleven"}}),
       "@@ -2,13 +2,13 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n 9\n 10\n-11\n+eleven\n 12\n 13\n 14\n"},
      {"a CR LF line end become LF", "a\r\nb\r\nc\r\n", "a\r\nb\nc\r\n", "@@ -1,3 +1,3 @@\n a\r\n-b\r\n+b\n c\r\n"},
      {"a line added after a last line without a newline", "a\nb", "a\nb\nc",
       "@@ -1,2 +1,3 @@\n a\n-b\n\\ No newline at end of file\n+b\n+c\n\\ No newline at end of file\n"},
      {"a first line", "", "x\n", "@@ -0,0 +1 @@\n+x\n"},
      {"the only line removed", "x\n", "", "@@ -1 +0,0 @@\n-x\n"},
      {"bytes of any character set, as they are", "T=\xe4\n", "T=\x93\xe4\x94\n",
       "@@ -1 +1 @@\n-T=\xe4\n+T=\x93\xe4\x94\n"},
  };
  for (const auto& diff_case : cases) {
    // Equal texts must give an entirely empty diff, without even the header.
    EXPECT_EQ(unified_diff(diff_case.before, diff_case.after, "panel.cfg"),
              diff_case.hunks.empty() ? "" : std::string(header) + diff_case.hunks)
        << diff_case.what;
  }
}

}  // namespace unified_diff_test
}  // namespace bench::panels
