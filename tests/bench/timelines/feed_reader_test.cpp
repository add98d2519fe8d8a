// The live feed's lines: name=value records as FlightGear's generic protocol
// writes them, a timeline's header and rows, and every line it must refuse
// without losing the others.
#include "timelines/feed_reader.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bench::flights {
namespace feed_reader_test {

using Values = std::vector<std::pair<uint32_t, double>>;

// Keeps the token and value of each entry in the record's order, so comparing two results also
// checks the order in which the pairs were sent.
Values values_of(const std::vector<timelines::TokenValue>& record) {
  Values values;
  for (const timelines::TokenValue& value : record) values.emplace_back(value.token, value.value);
  return values;
}

// The refusal messages begin with this text, followed by the line and column. The expected
// messages below spell it out in full, so a change here must be made there too.
constexpr std::string_view sender = "datagram from 127.0.0.1 port 5000";

TEST(FeedReader, ReadsEveryKindOfRecordInTheOrderSent) {
  struct Case {
    const char* name;
    // One reader takes these in turn, so a header in the first still names the columns of a row in
    // the second: "1,100,3020" gives 0x3D = 100 and 0x4A = 3020.
    std::vector<std::string_view> datagrams;
    // The records of all the datagrams in one list. The time column gives no value, and a blank
    // cell is left out rather than read as zero: "0.5,,3010" yields altitude 3010 alone.
    std::vector<Values> records;
  };
  // Under a header split at ';' the comma is a decimal mark, so "95,5;3000" is 95.5 and 3000. A
  // name=value line between rows leaves the header in force: "90;2000" after "airspeed=80" is
  // still read by it.
  const Case cases[] = {
      {"a FlightGear record",
       {"airspeed=95.30,vertical_speed=-1.250,bank=-12.00,inclinometer_ball=3.1,power_available=1\n"},
       {{{0x3D, 95.3}, {0x22C, -1.25}, {0x50, -12}, {0x45, 3.1}, {0x301, 1}}}},
      {"nc's one pair, no newline, any letter case, spaces, numbers for names",
       {"airspeed=95", " Altitude = +3000 , 0x4C=29.92\r\n# a comment\n\n"},
       {{{0x3D, 95}}, {{0x4A, 3000}, {0x4C, 29.92}}}},
      {"a timeline's header and rows, in one datagram and across two",
       {"time,airspeed,altitude\n0,95,3000\n0.5,,3010\n", "1,100,3020\n"},
       {{{0x3D, 95}, {0x4A, 3000}}, {{0x4A, 3010}}, {{0x3D, 100}, {0x4A, 3020}}}},
      {"a header without time; times need not rise; rows and pairs mixed",
       {"airspeed;altitude\n95,5;3000\n", "airspeed=80\n90;2000\n"},
       {{{0x3D, 95.5}, {0x4A, 3000}}, {{0x3D, 80}}, {{0x3D, 90}, {0x4A, 2000}}}},
      {"a header of hexadecimal tokens; a row beginning with nan",
       {"0x3D,0x4A\nnan,3000\n"},
       {{{0x3D, NAN}, {0x4A, 3000}}}},
      {"the access token's line is no record", {"token=0123abcd\nairspeed=95\n"}, {{{0x3D, 95}}}},
      {"the protocol file's token, the first pair of its record, set or not",
       {"token=0123abcd,airspeed=95,altitude=3000\n", "token=,airspeed=96\n"},
       {{{0x3D, 95}, {0x4A, 3000}}, {{0x3D, 96}}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Made once per case, outside the datagram loop: the reader carries the header from one
    // datagram to the next, and a new case must not inherit it.
    timelines::FeedReader reader;
    std::vector<Values> records;
    for (std::string_view datagram : test.datagrams) {
      const timelines::FeedReading reading = reader.read(datagram, sender);
      // Compared with an empty list rather than by size, so a failure prints the messages
      // themselves.
      EXPECT_EQ(reading.problems, std::vector<std::string>{});
      for (const auto& record : reading.records) records.push_back(values_of(record));
    }
    // The size checks are fatal because the loops below index both lists by the same number.
    ASSERT_EQ(records.size(), test.records.size());
    for (size_t i = 0; i < records.size(); ++i) {
      ASSERT_EQ(records[i].size(), test.records[i].size()) << "record " << i;
      for (size_t j = 0; j < records[i].size(); ++j) {
        EXPECT_EQ(records[i][j].first, test.records[i][j].first) << "record " << i << " value " << j;
        // NaN is unequal even to itself, so an equality check would fail on a value read
        // correctly.
        if (std::isnan(test.records[i][j].second)) {
          EXPECT_TRUE(std::isnan(records[i][j].second));
        } else {
          EXPECT_DOUBLE_EQ(records[i][j].second, test.records[i][j].second) << "record " << i << " value " << j;
        }
      }
    }
  }
}

// Each bad line is refused whole with a message naming the sender, line and
// column; the good lines around it are kept.
TEST(FeedReader, RefusesABadLineWholeAndKeepsTheOthers) {
  struct Case {
    const char* name;
    std::string_view datagram;
    // Columns count from 1: in "airspeed=96,wind=3" the first pair and its comma take 12
    // characters, so 'wind' stands at 13. A bad number is reported at the start of its pair, not
    // at the value.
    std::string problem;
  };
  // A new case needs one bad line and two good ones, with airspeed=97 last, to fit the shared
  // checks below.
  const Case cases[] = {
      {"unknown name", "airspeed=95\nairspeed=96,wind=3\nairspeed=97\n",
       "datagram from 127.0.0.1 port 5000:2:13: unknown token 'wind'; expected a catalogue name such as airspeed, or "
       "its "
       "number"},
      {"not a number", "airspeed=95\naltitude=3k\nairspeed=97\n",
       "datagram from 127.0.0.1 port 5000:2:1: expected a number for altitude (or nan, inf, -inf), found '3k'"},
      {"a pair without its value", "airspeed=95\nairspeed=96,altitude\nairspeed=97\n",
       "datagram from 127.0.0.1 port 5000:2:13: expected name=value, found 'altitude'"},
      {"a token twice", "airspeed=95\nairspeed=1,0x3D=2\nairspeed=97\n",
       "datagram from 127.0.0.1 port 5000:2:12: '0x3D' is token 0x3D again, which this line already gives"},
      {"a token outside the catalogue", "airspeed=95\n0x999=1\nairspeed=97\n",
       "datagram from 127.0.0.1 port 5000:2:1: unknown token '0x999'; expected a catalogue name such as airspeed, or "
       "its number"},
      {"a bad pair after the token's", "token=abc,airspeed=95,wind=3\nairspeed=96\nairspeed=97\n",
       "datagram from 127.0.0.1 port 5000:1:23: unknown token 'wind'; expected a catalogue name such as airspeed, or "
       "its number"},
      {"a row before any header", "airspeed=95\n95,3000\nairspeed=97\n",
       "datagram from 127.0.0.1 port 5000:2:1: a row of values before any header line of token names"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    timelines::FeedReader reader;
    const timelines::FeedReading reading = reader.read(test.datagram, sender);
    ASSERT_EQ(reading.problems.size(), 1u);
    EXPECT_EQ(reading.problems.front(), test.problem);
    // A third record would mean that the good pairs of a refused line, such as airspeed=96 before
    // the unknown name, had slipped through.
    ASSERT_EQ(reading.records.size(), 2u);
    // The last line's value shows that reading went on past the refused line.
    EXPECT_EQ(values_of(reading.records.back()), (Values{{0x3D, 97}}));
  }
}

TEST(FeedReader, ABadHeaderOrRowKeepsTheHeaderBefore) {
  timelines::FeedReader reader;
  const timelines::FeedReading reading =
      reader.read("time,airspeed\n1,95\ntime,airspeed,pressure\n2,96\n3,97,5\n3,x\ntime,0x999\n4,98\n", sender);
  ASSERT_EQ(reading.problems.size(), 4u);
  EXPECT_EQ(reading.problems[0],
            "datagram from 127.0.0.1 port 5000:3:15: unknown token name 'pressure'; expected a catalogue name such as "
            "airspeed, or a number");
  // Column 6 is the first cell beyond the header's two: "3,97," takes five characters.
  EXPECT_EQ(reading.problems[1], "datagram from 127.0.0.1 port 5000:5:6: expected 2 cells as the header has, found 3");
  EXPECT_EQ(reading.problems[2],
            "datagram from 127.0.0.1 port 5000:6:3: expected a number for airspeed (or nan, inf, -inf, or nothing), "
            "found 'x'");
  EXPECT_EQ(reading.problems[3],
            "datagram from 127.0.0.1 port 5000:7:1: token 0x999 ('0x999') is not in the catalogue; the feed takes the "
            "catalogue's tokens");
  std::vector<Values> records;
  for (const auto& record : reading.records) records.push_back(values_of(record));
  EXPECT_EQ(records, (std::vector<Values>{{{0x3D, 95}}, {{0x3D, 96}}, {{0x3D, 98}}}));
}

TEST(FeedReader, FindsTheAccessTokenOnTheFirstLineOnly) {
  EXPECT_EQ(timelines::access_token_of("token=abc\nairspeed=95"), "abc");
  EXPECT_EQ(timelines::access_token_of(" token=abc \r\n"), "abc");
  EXPECT_EQ(timelines::access_token_of("token=abc,airspeed=95\n"), "abc");
  EXPECT_EQ(timelines::access_token_of("token= abc ,airspeed=95"), "abc");
  // A token pair with nothing after its '=' gives an empty string, distinct from the nullopt of a
  // first line that has no such pair.
  EXPECT_EQ(timelines::access_token_of("token=,airspeed=95"), "");
  EXPECT_EQ(timelines::access_token_of("airspeed=95\ntoken=abc\n"), std::nullopt);
  EXPECT_EQ(timelines::access_token_of(""), std::nullopt);
}

}  // namespace feed_reader_test
}  // namespace bench::flights
