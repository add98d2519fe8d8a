// Timelines: what a good file becomes, the error (file:line:column and what
// was expected) for each bad one, and the values at, between and beyond rows.
#include "timelines/timeline.h"
#include "timeline_values.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <span>
#include <string>

namespace bench::flights {
namespace timeline_test {

// Literal timeline texts go through read_timeline, and the columns, rows, cells and clicks it
// returns, or the message of the TimelineError it throws, are held against tables of expected
// results. The table-driven tests set a SCOPED_TRACE per case, so a failure names the text that
// caused it. Refusals of texts share expect_refused, which wants the whole message, while the test
// on real files compares only its beginning. The value tests parse first and then ask for a
// moment, through values_by_token where order does not matter and through values_at where it does.
struct GoodFile {
  std::string_view what;
  std::string_view text;
  // One entry for each column after time, in file order. The interpolations run parallel to it and
  // are read with the same index, so both lists must have the same length.
  std::vector<uint32_t> tokens;
  std::vector<timelines::Interpolation> interpolations;
  // One entry for each row that is kept. Comments, blank lines and rows with no cell filled add
  // none.
  std::vector<double> times;
};

// Without a suffix the token decides how a column moves: 0x3D and 0x50 are linear, 0x301 and 0x43
// step, and a number the catalogue lacks is linear. The decimal 769 is 0x301, so it must come out
// as a step column just as the name does.
TEST(TimelineReader, ReadsGoodFiles) {
  using enum timelines::Interpolation;
  // Where the header uses ';', a ',' is a decimal mark, yet '.' still works: the row "0,5;1.5;"
  // has time 0.5, airspeed 1.5 and an empty bank. The row ";;" is dropped like a blank line, which
  // leaves three times.
  const GoodFile files[] = {
      {"names take the catalogue's kind", "time,airspeed,power_available\n0,1,1\n", {0x3D, 0x301}, {linear, step}, {0}},
      {"numbers, hex or decimal, are looked up too",
       "time,0x3d,769,0X43\n0,1,1,1\n",
       {0x3D, 0x301, 0x43},
       {linear, step, step},
       {0}},
      {"an unknown number is linear", "time,0x9999\n0,1\n", {0x9999}, {linear}, {0}},
      {"a suffix overrides the kind", "time,airspeed:step,0x301:linear\n0,1,1\n", {0x3D, 0x301}, {step, linear}, {0}},
      {"spaces, tabs, CRLF, comments, blank lines, no last newline",
       "# a flight\r\n  time ,\tairspeed \r\n\r\n0 , 1\r\n  # later\r\n2.5,\t\r\n1e1,+3",
       {0x3D},
       {linear},
       {0, 2.5, 10}},
      {"a byte order mark before the header", "\xEF\xBB\xBFtime,bank\n0,1\n", {0x50}, {linear}, {0}},
      {"negative and fractional times", "time,bank\n-1.5,0\n-0.25,1\n", {0x50}, {linear}, {-1.5, -0.25}},
      {"only a time column", "time\n0\n4\n", {}, {}, {0, 4}},
      {"headers in any case, as a spreadsheet writes them",
       "Time,Airspeed,POWER_AVAILABLE:Linear,Bank:STEP\n0,1,1,1\n",
       {0x3D, 0x301, 0x50},
       {linear, linear, step},
       {0}},
      {"quoted cells, a quote doubled inside",
       "\"time\",\"airspeed\", \"bank\" \n\"0\",\"1.5\", \"\"\n\"1\",,\"-2\"\n",
       {0x3D, 0x50},
       {linear, linear},
       {0, 1}},
      {"rows with no cell filled are blank lines", "time,bank\n0,1\n,\n\"\",\"\"\n2,3\n", {0x50}, {linear}, {0, 2}},
      {"';' in the header: ';' between cells, ',' the decimal mark",
       "time;airspeed;bank\n0;95,5;-1,25\n0,5;1.5;\n;;\n\"1,75\";\"2\";3\n",
       {0x3D, 0x50},
       {linear, linear},
       {0, 0.5, 1.75}},
  };
  for (const GoodFile& file : files) {
    SCOPED_TRACE(file.what);
    const timelines::Timeline timeline = timelines::read_timeline(file.text, "good.csv");
    // Fatal on a mismatch, because the loop below indexes the columns by the expected count and
    // would read past the end if one were missing.
    ASSERT_EQ(timeline.columns.size(), file.tokens.size());
    for (size_t i = 0; i < file.tokens.size(); ++i) {
      EXPECT_EQ(timeline.columns[i].token, file.tokens[i]);
      EXPECT_EQ(timeline.columns[i].interpolation, file.interpolations[i]);
    }
    ASSERT_EQ(timeline.rows.size(), file.times.size());
    for (size_t i = 0; i < file.times.size(); ++i) {
      // Exact equality holds because the times in the table, such as 2.5, -0.25 and 1.75, have
      // exact binary forms.
      EXPECT_EQ(timeline.rows[i].time, file.times[i]);
      // The time column is not among the cells, so a file with only a time column has rows with no
      // cells at all.
      EXPECT_EQ(timeline.rows[i].cells.size(), file.tokens.size());
    }
  }
}

TEST(TimelineReader, KeepsCellsAsWrittenAndTheLinesTheyCameFrom) {
  const timelines::Timeline timeline = timelines::read_timeline("time,airspeed,bank\n# takeoff\n0,,nan\n1, inf ,-inf\n2,-7.5,\n", "t.csv");
  ASSERT_EQ(timeline.rows.size(), 3u);
  EXPECT_EQ(timeline.rows[0].line, 3);
  EXPECT_EQ(timeline.rows[2].line, 5);
  // An empty cell is an empty optional. That keeps it apart from a cell in which nan is written,
  // which does hold a value, as the next check shows.
  EXPECT_FALSE(timeline.rows[0].cells[0]);
  EXPECT_TRUE(std::isnan(*timeline.rows[0].cells[1]));
  EXPECT_EQ(*timeline.rows[1].cells[0], std::numeric_limits<double>::infinity());
  EXPECT_EQ(*timeline.rows[1].cells[1], -std::numeric_limits<double>::infinity());
  EXPECT_EQ(*timeline.rows[2].cells[0], -7.5);
  EXPECT_FALSE(timeline.rows[2].cells[1]);
  // Columns leave out time, so index 1 is the second token column.
  EXPECT_EQ(timeline.columns[1].header, "bank");
}

// The same flight as an English spreadsheet and a German one write it: the
// same columns, times and values.
TEST(TimelineReader, ReadsASpreadsheetsSemicolonFileAsItsCommaTwin) {
  const timelines::Timeline english = timelines::read_timeline(
      "\xEF\xBB\xBF\"Time\",\"Airspeed\",\"Bank\"\r\n0,95.5,-1.25\r\n0.5,\"1e3\",\r\n,,\r\n2,nan,3\r\n", "en.csv");
  const timelines::Timeline german = timelines::read_timeline(
      "\xEF\xBB\xBF\"Time\";\"Airspeed\";\"Bank\"\r\n0;95,5;-1,25\r\n0,5;\"1e3\";\r\n;;\r\n2;nan;3\r\n", "de.csv");
  ASSERT_EQ(german.columns.size(), english.columns.size());
  for (size_t i = 0; i < english.columns.size(); ++i) EXPECT_EQ(german.columns[i].token, english.columns[i].token);
  // Pins the count for one file on its own. Comparing only the two files with each other would
  // miss a row lost from both.
  ASSERT_EQ(english.rows.size(), 3u);
  ASSERT_EQ(german.rows.size(), english.rows.size());
  for (size_t row = 0; row < english.rows.size(); ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(german.rows[row].time, english.rows[row].time);
    EXPECT_EQ(german.rows[row].line, english.rows[row].line);
    for (size_t i = 0; i < english.columns.size(); ++i) {
      const auto& a = english.rows[row].cells[i];
      const auto& b = german.rows[row].cells[i];
      // Must be fatal: once presence agrees, testing one cell below is enough to dereference both.
      ASSERT_EQ(a.has_value(), b.has_value());
      // NaN is not equal to itself, so the nan in the last row's airspeed needs the second half of
      // the condition.
      if (a) EXPECT_TRUE(*a == *b || (std::isnan(*a) && std::isnan(*b)));
    }
  }
  // Fixed figures for the decimal comma, since mere agreement would also hold if both files were
  // misread in the same way.
  EXPECT_EQ(*german.rows[0].cells[0], 95.5);
  EXPECT_EQ(*german.rows[0].cells[1], -1.25);
}

// A text that must be refused, with its error. Lines and columns in the message count from 1, and
// the column is where the offending text begins after any spaces: in "1,2, abc" the word starts at
// column 6.
struct BadFile {
  std::string_view what;
  std::string_view text;
  std::string_view error;  // the whole message
};

struct ClickCase {
  std::string_view what;
  std::string_view text;
  std::vector<std::string> clicks;  // "TIME MODULE#PLACE X,Y line N", in the order read
};

std::string click_text(const timelines::TimelineClick& click) {
  return fmt::format("{:g} {}#{} {},{} line {}", click.time, click.gauge.module, click.gauge.place, click.point.x,
                     click.point.y, click.line);
}

// Each file refused with its message.
void expect_refused(std::span<const BadFile> files) {
  for (const BadFile& file : files) {
    SCOPED_TRACE(file.what);
    try {
      timelines::read_timeline(file.text, "bad.csv");
      // Without this a text that is read successfully would pass unnoticed. It records a failure
      // without leaving the loop, so the remaining cases still run. An exception of another type
      // is not caught here and ends the whole test.
      ADD_FAILURE() << "read without error";
    } catch (const timelines::TimelineError& error) {
      // Wrapping what() in a string_view compares characters; two plain C strings would be
      // compared by address.
      EXPECT_EQ(std::string_view(error.what()), file.error);
    }
  }
}

TEST(TimelineReader, ReadsClickLines) {
  const ClickCase cases[] = {
      {"none: the rows alone", "time,bank\n0,0\n1,0\n", {}},
      {"by module name, the first place by default", "time,bank\n0,0\n#!click 0.5 Tarvon_Altimeter 10 80\n1,0\n",
       {"0.5 Tarvon_Altimeter#1 10,80 line 3"}},
      {"a later place, negative pixels, tabs, a click before the header, any case, CRLF",
       "#!CLICK\t1 Tarvik_FuelSelector -4 7  place=2\r\ntime,bank\r\n0,0\r\n1,0\r\n",
       {"1 Tarvik_FuelSelector#2 -4,7 line 1"}},
      {"in the order of their times, as written where equal",
       "time,bank\n0,0\n#!click 0.8 B 1 1\n#!click 0.2 A 1 1\n#!click 0.8 C 1 1\n1,0\n",
       {"0.2 A#1 1,1 line 4", "0.8 B#1 1,1 line 3", "0.8 C#1 1,1 line 5"}},
      {"at the first and the last row's times", "time,bank\n2,0\n3,0\n#!click 2 A 0 0\n#!click 3 A 0 0\n",
       {"2 A#1 0,0 line 4", "3 A#1 0,0 line 5"}},
      {"a spreadsheet's ';' file: a decimal comma, the row filled out with separators",
       "time;bank\n0;0\n#!click 0,5 A 3 4;;\n1;0\n", {"0.5 A#1 3,4 line 3"}},
      {"other #! lines stay comments", "time,bank\n#!clicks 1 A 1 1\n#!note 0 B\n0,0\n", {}},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.what);
    const timelines::Timeline timeline = timelines::read_timeline(c.text, "clicks.csv");
    std::vector<std::string> read;
    for (const timelines::TimelineClick& click : timeline.clicks) read.push_back(click_text(click));
    // Compares order as well as content, so an unstable sort of equal times would show up here.
    EXPECT_EQ(read, c.clicks);
  }
}

// A missing field is reported one column past the end of the line: "#!click" has 7 characters, so
// the error is at column 8. A bad field is reported at its own start, and for place=0 that is the
// 0 at column 23, not the word place. The time limits are the first and last rows' times, both
// inclusive, as the accepted clicks in the test above show.
TEST(TimelineReader, RefusesBadClickLinesNamingLineAndColumn) {
  const BadFile files[] = {
      {"no time", "time,bank\n0,0\n#!click\n",
       "bad.csv:3:8: expected the click's time in seconds (#!click TIME MODULE X Y [place=N]), found the end of the "
       "line"},
      {"no point", "time,bank\n0,0\n#!click 0 A 5\n",
       "bad.csv:3:14: expected the click's y in the gauge's pixels (#!click TIME MODULE X Y [place=N]), found the "
       "end of the line"},
      {"a word for a time", "time,bank\n0,0\n#!click soon A 1 1\n",
       "bad.csv:3:9: expected a time in seconds (a number such as 12.5), found 'soon'"},
      {"before the first row", "time,bank\n1,0\n2,0\n#!click 0.5 A 1 1\n",
       "bad.csv:4:9: the click at 0.5 s lies outside the rows' times, 1 s to 2 s"},
      {"after the last row", "time,bank\n1,0\n2,0\n#!click 2.5 A 1 1\n",
       "bad.csv:4:9: the click at 2.5 s lies outside the rows' times, 1 s to 2 s"},
      {"a fractional pixel", "time,bank\n0,0\n#!click 0 A 1.5 1\n",
       "bad.csv:3:13: expected x as a whole number from -100000 to 100000, found '1.5'"},
      {"a place of 0", "time,bank\n0,0\n#!click 0 A 1 1 place=0\n",
       "bad.csv:3:23: expected place as a whole number from 1 to 1000, found '0'"},
      {"something else after the point", "time,bank\n0,0\n#!click 0 A 1 1 right\n",
       "bad.csv:3:17: expected place=N after the click's point, found 'right'"},
  };
  expect_refused(files);
}

// A time written as a clock is refused with the seconds to write instead: 01:02:03.5 is 3600 + 120
// + 3.5 = 3723.5. 1:75 is no clock time, because 75 is too many seconds, so it gets the general
// message. Duplicate columns are judged by token alone, so a name and its number collide, and so
// do two suffixes of one name. Missing cells are reported just past the row's end, surplus ones at
// the first cell too many.
TEST(TimelineReader, RefusesBadFilesNamingFileLineColumnAndWhatWasExpected) {
  const BadFile files[] = {
      {"empty", "", "bad.csv:1:1: expected a header line starting with time, found nothing"},
      {"only comments", "# nothing\n\n", "bad.csv:1:1: expected a header line starting with time, found nothing"},
      {"no rows", "time,airspeed\n", "bad.csv:2:1: expected rows of values after the header, found none"},
      {"no time column", "airspeed,time\n0,0\n", "bad.csv:1:1: expected 'time' as the first column, found 'airspeed'"},
      {"a word for a number", "time,airspeed,bank\n0,1,2\n1,2, abc\n",
       "bad.csv:3:6: expected a number for bank (or nan, inf, -inf, or nothing), found 'abc'"},
      {"a number with trailing text", "time,bank\n0,12kt\n",
       "bad.csv:2:3: expected a number for bank (or nan, inf, -inf, or nothing), found '12kt'"},
      {"a number beyond double", "time,bank\n0,1e999\n",
       "bad.csv:2:3: '1e999' for bank is beyond the range of a number"},
      {"times not rising", "time,bank\n0,0\n2,0\n2,0\n", "bad.csv:4:1: times must rise: '2' comes after 2"},
      {"times falling", "time,bank\n5,0\n 1,0\n", "bad.csv:3:2: times must rise: '1' comes after 5"},
      {"an empty time", "time,bank\n,0\n", "bad.csv:2:1: expected a time in seconds (a number such as 12.5), found ''"},
      {"a time not finite", "time,bank\ninf,0\n",
       "bad.csv:2:1: expected a time in seconds (a number such as 12.5), found 'inf'"},
      {"a clock time", "time,bank\n00:05,0\n",
       "bad.csv:2:1: expected a time in seconds, found the clock time '00:05': write it 5"},
      {"a clock time with hours", "time,bank\n01:02:03.5,0\n",
       "bad.csv:2:1: expected a time in seconds, found the clock time '01:02:03.5': write it 3723.5"},
      {"no clock time", "time,bank\n1:75,0\n",
       "bad.csv:2:1: expected a time in seconds (a number such as 12.5), found '1:75'"},
      {"too few cells", "time,bank,pitch\n0,1\n", "bad.csv:2:4: expected 3 cells as the header has, found 2"},
      {"too many cells", "time,bank\n0,1, 2\n", "bad.csv:2:6: expected 2 cells as the header has, found 3"},
      {"a duplicate by name and number", "time,airspeed,bank,0x3D\n0,0,0,0\n",
       "bad.csv:1:20: '0x3D' is token 0x3D again, which column 'airspeed' already gives"},
      {"a duplicate with another suffix", "time,bank:step,bank:linear\n0,0,0\n",
       "bad.csv:1:16: 'bank:linear' is token 0x50 again, which column 'bank:step' already gives"},
      {"an unknown name", "time,airspeeed\n0,0\n",
       "bad.csv:1:6: unknown token name 'airspeeed'; expected a catalogue name such as airspeed, or a number"},
      {"a bad number", "time,61x\n0,0\n", "bad.csv:1:6: expected a token number (0x3D or 61), found '61x'"},
      {"a number beyond 32 bits", "time,0x100000000\n0,0\n",
       "bad.csv:1:6: expected a token number (0x3D or 61), found '0x100000000'"},
      {"an empty header cell", "time,,bank\n0,0,0\n",
       "bad.csv:1:6: expected a token number or name for this column, found nothing"},
      {"an unknown suffix", "time,bank:smooth\n0,0\n",
       "bad.csv:1:11: expected linear or step after ':', found 'smooth'"},
      {"an unclosed quote", "time,bank\n0,\"1\n",
       "bad.csv:2:3: expected '\"' to end the quoted cell on its line, found the end of the line"},
      {"text after a quoted cell", "time,bank\n0,\"1\"2\n",
       "bad.csv:2:6: expected ',' after the quoted cell, found '2'"},
      {"two decimal marks", "time;bank\n0;1,5,2\n",
       "bad.csv:2:3: expected a number for bank (or nan, inf, -inf, or nothing), found '1,5,2'"},
      {"a decimal comma in a ',' file, quoted", "time,bank\n0,\"1,5\"\n",
       "bad.csv:2:3: expected a number for bank (or nan, inf, -inf, or nothing), found '1,5'"},
      {"long text is cut", "time,bank\n0,xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n",
       "bad.csv:2:3: expected a number for bank (or nan, inf, -inf, or nothing), found "
       "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...'"},
  };
  expect_refused(files);
}

TEST(TimelineReader, NamesTheFileItCannotRead) {
  // The process id in the folder name keeps test processes running at the same time out of each
  // other's files.
  const auto folder = std::filesystem::temp_directory_path() / ("timeline_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is read below.
  std::ofstream(folder / "bad.csv") << "time,bank\n0,x\n";
  std::ofstream(folder / "good.csv") << "time,bank\n0,1\n";
  // The error is only the beginning of the expected message. The paths are built at run time
  // because the temporary folder differs between machines.
  const struct {
    std::filesystem::path file;
    std::string error;
  } cases[] = {
      {folder / "missing.csv", (folder / "missing.csv").string() + ": not a timeline file"},
      {folder, folder.string() + ": not a timeline file"},
      {folder / "bad.csv", (folder / "bad.csv").string() + ":2:3: expected a number for bank"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    try {
      timelines::read_timeline_file(c.file);
      ADD_FAILURE() << "read without error";
    } catch (const timelines::TimelineError& error) {
      // substr shortens the count when the message is shorter than expected, so a short message
      // fails the comparison instead of throwing.
      EXPECT_EQ(std::string_view(error.what()).substr(0, c.error.size()), c.error) << error.what();
    }
  }
  EXPECT_EQ(timelines::read_timeline_file(folder / "good.csv").rows.size(), 1u);
  std::filesystem::remove_all(folder);
}

struct ValueCase {
  double time;
  // Lists every token expected at this time except a NaN one, which the test handles apart. Tokens
  // not listed must be absent.
  std::map<uint32_t, double> values;
};

// airspeed (linear): 0 at 10, nothing at 20, 100 at 30.
// power_available (step): 0 at 10, 1 at 20.
// bank (linear, first value at 20): 10 at 20, nan at 30.
// pitch (linear): inf at 10, 5 at 20, -5 at 30.
constexpr std::string_view values_file =
    "time,airspeed,power_available,bank,pitch\n"
    "10,0,0,,inf\n"
    "20,,1,10,5\n"
    "30,100,,nan,-5\n";

// Linear columns interpolate between the nearest filled cells: airspeed at 15 is 0 + 100 * (15 -
// 10) / (30 - 10) = 25, passing over the empty cell at 20. Interpolation needs finite values at
// both ends, otherwise the earlier one is held: pitch stays inf until 20, and bank stays 10 until
// its nan at 30. A column has no value at all before its first filled cell.
TEST(TimelineValues, AtBetweenAndBeyondRows) {
  const timelines::Timeline timeline = timelines::read_timeline(values_file, "values.csv");
  const double inf = std::numeric_limits<double>::infinity();
  const ValueCase cases[] = {
      {0, {}},                                                // before the first row: nothing is set
      {10, {{0x3D, 0}, {0x301, 0}, {0x4E, inf}}},             // at a row; bank not yet
      {15, {{0x3D, 25}, {0x301, 0}, {0x4E, inf}}},            // linear skips the empty cell; step holds
      {19.999, {{0x3D, 49.995}, {0x301, 0}, {0x4E, inf}}},    // the infinity is held up to the next row
      {20, {{0x3D, 50}, {0x301, 1}, {0x50, 10}, {0x4E, 5}}},  // the step changes at its row
      {25, {{0x3D, 75}, {0x301, 1}, {0x50, 10}, {0x4E, 0}}},  // a finite value before a nan is held
      {30, {{0x3D, 100}, {0x301, 1}, {0x4E, -5}}},            // nan: checked below
      {1000, {{0x3D, 100}, {0x301, 1}, {0x4E, -5}}},          // after the last: the last holds
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.time);
    std::map<uint32_t, double> found = values_by_token(timeline, c.time);
    // From row 30 on bank is NaN, which no equality or tolerance can match. It is checked here and
    // then erased, so that the size comparison below fits the table's three remaining tokens.
    if (c.time >= 30) {
      ASSERT_TRUE(found.contains(0x50));
      EXPECT_TRUE(std::isnan(found[0x50]));
      found.erase(0x50);
    }
    // Catches values that should not be there, such as a bank before its first cell at 20. The
    // loop below looks only at expected tokens and would not see them.
    ASSERT_EQ(found.size(), c.values.size());
    for (const auto& [token, value] : c.values) {
      // Checked before the lookup, because operator[] on a map inserts a zero for a missing key,
      // and an expected 0 would then pass.
      ASSERT_TRUE(found.contains(token)) << token;
      // The difference of two equal infinities is NaN, so an infinite value is compared by
      // equality and not by distance.
      if (std::isinf(value)) {
        EXPECT_EQ(found[token], value) << token;
      } else {
        EXPECT_NEAR(found[token], value, 1e-9) << token;
      }
    }
  }
}

// The suffixes swap the two columns' usual kinds. At 1, a quarter of the way from 0 to 4, the step
// column still holds 0 while the linear one has reached 0 + 1 * 1/4 = 0.25.
TEST(TimelineValues, SuffixChangesHowAColumnMoves) {
  const timelines::Timeline timeline = timelines::read_timeline(
      "time,airspeed:step,power_available:linear\n"
      "0,0,0\n"
      "4,100,1\n",
      "suffix.csv");
  const auto values = values_by_token(timeline, 1);
  EXPECT_EQ(values.at(0x3D), 0);
  EXPECT_EQ(values.at(0x301), 0.25);
}

TEST(TimelineValues, ComeInColumnOrderAndNotForATimeThatIsNotANumber) {
  const timelines::Timeline timeline = timelines::read_timeline("time,bank,airspeed\n0,1,2\n", "order.csv");
  // Asks values_at directly, because the map made by values_by_token sorts by token and would hide
  // the order. Bank (0x50) comes first as in the header, although its number is the higher one.
  const std::vector<timelines::TokenValue> values = timeline.values_at(0);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].token, 0x50u);
  EXPECT_EQ(values[1].token, 0x3Du);
  // A NaN time lies neither before nor after any row, and the answer is an empty list, not the
  // first or last row's values.
  EXPECT_TRUE(timeline.values_at(std::nan("")).empty());
}

}  // namespace timeline_test
}  // namespace bench::flights
