// X-Plane's datagrams read from their bytes, written out by hand as X-Plane
// lays them (little-endian numbers after a five-byte header); the requests
// the bench sends, byte for byte; the mapping files' lines and the ones they
// must refuse; and datagrams turned into the feed's records, the bad parts
// refused and told while the rest is kept.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "timelines/xplane_datagrams.h"
#include "timelines/xplane_mapping.h"
#include "timelines/xplane_reading.h"

namespace bench::flights {
namespace xplane_datagrams_test {

using namespace std::string_literals;

// 95.5 as a little-endian float32 (0x42BF0000), -999 (0xC479C000), 1.0 (0x3F800000).
const std::string f95_5 = "\x00\x00\xBF\x42"s;
// The s suffix matters in these constants: it keeps the literal's full length, where a plain C
// string would end at the first zero byte.
const std::string f_999 = "\x00\xC0\x79\xC4"s;
const std::string f1 = "\x00\x00\x80\x3F"s;
// 0x7FC00000, a NaN: the exponent bits are all set and the fraction is not zero.
const std::string f_nan = "\x00\x00\xC0\x7F"s;

// Joins whole strings by length, so zero bytes inside them survive. Zero times gives an empty
// string.
std::string repeated(const std::string& bytes, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += bytes;
  return all;
}

// Index 3 (speeds): 95.5 in slot 0, the rest unused; index 17 (attitude): 1.0 in each slot.
const std::string two_rows = "DATA*"s + "\x03\x00\x00\x00"s + f95_5 + repeated(f_999, 7) + "\x11\x00\x00\x00"s +
                             repeated(f1, 8);

// A DATA record is 36 bytes, a 4-byte index and eight 4-byte floats, so the two rows make 72 bytes
// after the header. Each reader is checked against its writer as well, so the two cannot drift
// apart in layout unnoticed.
TEST(XPlaneDatagrams, ReadsDataRowsAndRrefValuesFromTheirBytes) {
  // The reader returns either the records or a text saying what is wrong. If it is the text,
  // std::get throws and the test fails here.
  const auto rows = std::get<std::vector<timelines::DataRecord>>(timelines::read_data_datagram(two_rows));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].index, 3);
  EXPECT_EQ(rows[0].slots[0], 95.5f);
  // Slots X-Plane marks with -999 come through as they are; this reader does not filter them.
  EXPECT_EQ(rows[0].slots[7], -999.0f);
  EXPECT_EQ(rows[1].index, 17);
  EXPECT_EQ(rows[1].slots[4], 1.0f);
  // X-Plane's other fifth byte, '@', is the same datagram.
  EXPECT_EQ(std::get<std::vector<timelines::DataRecord>>(timelines::read_data_datagram("DATA@" + two_rows.substr(5))).size(), 2u);
  // The writer lays out what the reader reads.
  EXPECT_EQ(timelines::data_datagram(rows), two_rows);

  // After the header a reply is a run of 8-byte pairs, a 4-byte index and a float. Four 0xFF bytes
  // must read as -1, which shows that the index is signed and that this reader passes on indexes
  // nobody asked for.
  const std::string reply = "RREF,"s + "\x01\x00\x00\x00"s + f95_5 + "\xFF\xFF\xFF\xFF"s + f1;
  const auto values = std::get<std::vector<timelines::RrefValue>>(timelines::read_rref_reply(reply));
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].index, 1);
  EXPECT_EQ(values[0].value, 95.5f);
  EXPECT_EQ(values[1].index, -1);
  EXPECT_EQ(timelines::rref_reply(values), reply);
}

// The byte counts in the messages leave out the 5-byte header: two rows less one byte are told as
// 71 bytes, two rows and one more as 73. A header without any record is refused too, although zero
// bytes would divide evenly.
TEST(XPlaneDatagrams, RefusesWhatIsNotWhole) {
  struct Case {
    const char* name;
    std::string bytes;
    bool data;  // read as DATA, else as an RREF reply
    const char* told;
  };
  // The cases with a foreign header carry nine floats, 36 bytes, exactly one record's length, so
  // it is the header and not the size that gets them refused. Bytes that cannot be printed are
  // told as hex escapes.
  const Case cases[] = {
      {"empty", "", true, "not an X-Plane DATA datagram"},
      {"a short header", "DAT", true, "begins \"DAT\" (3 bytes)"},
      {"a header alone", "DATA*", true, "with no record"},
      {"the bench's own lines", "airspeed=95\n", true, "begins \"airs\""},
      {"an RREF reply at the DATA port", "RREF," + repeated(f1, 9), true, "begins \"RREF\""},
      {"binary noise", "\x00\xFF\x7F\x01"s + repeated(f1, 9), true, "begins \"\\x00\\xFF\\x7F\\x01\""},
      {"a record cut short", two_rows.substr(0, two_rows.size() - 1), true, "71 bytes are not whole records of 36"},
      {"a byte past the records", two_rows + "x", true, "73 bytes are not whole records of 36"},
      {"a reply header alone", "RREF,", false, "with no value"},
      {"a reply of half a pair", "RREF," + f1, false, "4 bytes are not whole values of 8"},
      {"a DATA datagram at the RREF port", two_rows, false, "not an X-Plane RREF datagram"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both readers run on every case, and the data flag picks the answer that counts. A refusal is
    // returned as a string, so get_if gives null when a datagram was wrongly accepted, and the
    // fatal check below stops before it is dereferenced.
    const auto data = timelines::read_data_datagram(c.bytes);
    const auto rref = timelines::read_rref_reply(c.bytes);
    const std::string* told = c.data ? std::get_if<std::string>(&data) : std::get_if<std::string>(&rref);
    ASSERT_NE(told, nullptr);
    EXPECT_NE(told->find(c.told), std::string::npos) << *told;
  }
}

// A request is 5 + 4 + 4 + 400 = 413 bytes: header, frequency, index and a path field padded with
// zeros. Its fifth header byte is NUL, where a reply has a comma.
TEST(XPlaneDatagrams, WritesRrefRequestsByteForByte) {
  const std::string request = timelines::rref_request(20, 3, "sim/flightmodel/position/theta");
  const std::string expected = "RREF\0"s + "\x14\x00\x00\x00"s + "\x03\x00\x00\x00"s + "sim/flightmodel/position/theta" +
                               std::string(400 - 30, '\0');
  EXPECT_EQ(request, expected);
  EXPECT_EQ(request.size(), 413u);
  // Frequency 0 ends the subscription; the index stays the bench's.
  EXPECT_EQ(timelines::rref_request(0, 3, "a").substr(5, 8), "\x00\x00\x00\x00\x03\x00\x00\x00"s);
  // Reading stops the path at its first NUL, so the 370 bytes of padding do not become part of it.
  const auto read = std::get<timelines::RrefRequest>(timelines::read_rref_request(request));
  EXPECT_EQ(read.frequency, 20);
  EXPECT_EQ(read.index, 3);
  EXPECT_EQ(read.path, "sim/flightmodel/position/theta");
  // A path keeps a NUL after it within the field.
  EXPECT_EQ(timelines::rref_request(1, 1, std::string(399, 'a')).back(), '\0');
  // 399 bytes is the longest path accepted, since one of the field's 400 must stay a NUL.
  EXPECT_THROW(timelines::rref_request(1, 1, std::string(400, 'a')), std::invalid_argument);
  // A NUL inside the path is refused, since a reader that stops at the first one would see only
  // "a".
  EXPECT_THROW(timelines::rref_request(1, 1, "a\0b"s), std::invalid_argument);
}

// Conversions end in the token's own unit: -600 ft/min becomes -10 feet per second. A bare FACTOR
// and OFFSET multiply first and then add, so "1/2 10" turns 100 into 100 * 0.5 + 10 = 60.
TEST(XPlaneMapping, ReadsIndexesSlotsDatarefsAndConversions) {
  const timelines::DataOutputMap map = timelines::read_data_output_map(
      "# speeds\n"
      "3 0 airspeed kt   # kias\n"
      "\n"
      "4 2 vertical_speed ft/min\n"
      "17 1 0x50\n"
      "50 0 oil_temperature degC\n"
      "43 0 manifold_pressure inHg\n"
      "38 0 propeller_rpm 1/2 10\n",
      "test.map");
  // Six of the eight lines are mappings. The comment and the blank line add nothing, and the "#
  // kias" after a mapping is ignored.
  ASSERT_EQ(map.size(), 6u);
  EXPECT_EQ(map.at({3, 0}).token, 0x3Du);
  EXPECT_EQ(map.at({17, 1}).token, 0x50u);
  EXPECT_DOUBLE_EQ(map.at({4, 2}).conversion.applied(-600), -10.0);
  EXPECT_DOUBLE_EQ(map.at({38, 0}).conversion.applied(100), 60.0);
  // Through the dials' own steps, the pilot reads X-Plane's figure.
  EXPECT_NEAR(host::celsius_dial.reading(map.at({50, 0}).conversion.applied(85)), 85.0, 1e-9);
  EXPECT_NEAR(host::inches_of_mercury_dial.reading(map.at({43, 0}).conversion.applied(24.5)), 24.5, 1e-9);

  // The list keeps the file's order, and a path keeps its array index such as [0] as part of the
  // name.
  const std::vector<timelines::Dataref> list = timelines::read_dataref_list(
      "fuel_flow sim/cockpit2/engine/indicators/fuel_flow_kg_sec[0] kg/s\n"
      "oil_pressure sim/cockpit2/engine/indicators/oil_pressure_psi[0] psi\n"
      "front_tank_fuel sim/cockpit2/fuel/fuel_quantity[0] kg\n",
      "test.map");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].path, "sim/cockpit2/engine/indicators/fuel_flow_kg_sec[0]");
  // 0.01 kg/s is 36 kg an hour, 79.37 lb; 36 kg of avgas at 6 lb a gallon, 13.23 gallons.
  EXPECT_NEAR(list[0].target.conversion.applied(0.01), 79.366, 1e-3);
  EXPECT_NEAR(host::psi_dial.reading(list[1].target.conversion.applied(55)), 55.0, 1e-9);
  EXPECT_NEAR(list[2].target.conversion.applied(36), 13.228, 1e-3);
}

// Two kinds of duplicate are refused: the same index and slot mapped twice, and one token fed from
// two slots. A fault in a line names that line, counted from 1, while a map or list with no
// entries names only the file.
TEST(XPlaneMapping, RefusesABadLineNamingTheFileAndLine) {
  struct Case {
    std::string text;
    bool data;
    const char* told;
  };
  const Case cases[] = {
      {"3 0 airspeed\n4 2 vertical_speed_fpm\n", true, "m.map:2: unknown token 'vertical_speed_fpm'"},
      {"3 8 airspeed\n", true, "m.map:1: expected a slot, a whole number from 0 to 7, found '8'"},
      {"x 0 airspeed\n", true, "expected a Data Output index"},
      {"3 0\n", true, "m.map:1: expected INDEX SLOT TOKEN [CONVERSION]"},
      {"3 0 airspeed\n3 0 altitude\n", true, "m.map:2: index 3 slot 0 is mapped by an earlier line already"},
      {"3 0 airspeed\n3 1 airspeed\n", true, "m.map:2: airspeed is fed by an earlier line already"},
      {"3 0 airspeed degC\n", true, "no conversion from 'degC' to knots, the unit of airspeed"},
      {"3 0 airspeed 1/0\n", true, "no conversion from '1/0'"},
      {"3 0 airspeed 2 x\n", true, "expected an offset, a number, found 'x'"},
      {"3 0 airspeed 2 1 0\n", true, "expected a unit or FACTOR [OFFSET]"},
      {"# nothing\n", true, "m.map: maps no Data Output slot"},
      {"airspeed\n", false, "m.map:1: expected TOKEN DATAREF [CONVERSION]"},
      {"airspeed " + std::string(400, 'a') + "\n", false, "400 bytes or longer"},
      {"", false, "m.map: names no dataref"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      if (c.data) {
        timelines::read_data_output_map(c.text, "m.map");
      } else {
        timelines::read_dataref_list(c.text, "m.map");
      }
      // Reached only if the bad text was accepted. It records the failure and lets the next case
      // run.
      ADD_FAILURE() << "not refused";
    } catch (const std::runtime_error& error) {
      // Looks for a part of the message only, so some cases leave out the file and line and check
      // the explanation alone.
      EXPECT_NE(std::string(error.what()).find(c.told), std::string::npos) << error.what();
    }
  }
}

// One bad value costs only itself, whereas a datagram of the wrong length is refused whole. What
// is dropped is told in problems, in the order met in the datagram, and what is kept goes into one
// record for the datagram.
TEST(XPlaneReading, TakesTheMappedValuesAndTellsWhatItRefuses) {
  const timelines::DataOutputMap map = timelines::read_data_output_map("3 0 airspeed\n17 0 pitch\n17 1 bank\n", "m.map");
  // Row 17's pitch is NaN: the bank beside it is kept. Row 20 is not mapped.
  const std::string datagram = "DATA*"s + "\x03\x00\x00\x00"s + f95_5 + repeated(f_999, 7) + "\x11\x00\x00\x00"s +
                               f_nan + repeated(f1, 7) + "\x14\x00\x00\x00"s + repeated(f1, 8);
  timelines::FeedReading reading = timelines::read_data_output(datagram, map, "127.0.0.1 port 49001");
  ASSERT_EQ(reading.records.size(), 1u);
  // Two rows feed this one record, airspeed from index 3 and bank from index 17. The -999 slots of
  // index 3 cause no problem because the map does not name them.
  ASSERT_EQ(reading.records[0].size(), 2u);
  EXPECT_EQ(reading.records[0][0].token, 0x3Du);
  EXPECT_EQ(reading.records[0][0].value, 95.5);
  EXPECT_EQ(reading.records[0][1].token, 0x50u);
  EXPECT_EQ(reading.records[0][1].value, 1.0);
  ASSERT_EQ(reading.problems.size(), 2u);
  EXPECT_EQ(reading.problems[0], "datagram from 127.0.0.1 port 49001: index 17 slot 0: nan is not a finite number");
  EXPECT_EQ(reading.problems[1],
            "datagram from 127.0.0.1 port 49001: index 20 is not in the mapping; its row is passed over");

  // A datagram that is not whole gives nothing, and one problem.
  reading = timelines::read_data_output(datagram.substr(0, 40), map, "127.0.0.1 port 49001");
  // 40 bytes are the header and 35 more, one short of a record, so nothing can be taken. The
  // length told here includes the header.
  EXPECT_TRUE(reading.records.empty());
  ASSERT_EQ(reading.problems.size(), 1u);
  EXPECT_TRUE(reading.problems[0].starts_with("datagram from 127.0.0.1 port 49001: an X-Plane DATA datagram of 40"));

  // Reply indexes count from 1 in the order of this list: 1 is airspeed, 2 is altitude.
  const std::vector<timelines::Dataref> list = timelines::read_dataref_list("airspeed a/b kt\naltitude c/d ft\n", "m.map");
  const std::string inf = "\x00\x00\x80\x7F"s;
  // Four pairs: index 2 with 95.5, 0 and 3 with 1.0, and 1 with infinity. With two datarefs
  // listed, 0 and 3 fall just outside on either side and are refused. Only altitude (0x4A) is
  // left, given in feet and passed on unchanged.
  reading = timelines::read_rref_values("RREF,"s + "\x02\x00\x00\x00"s + f95_5 + "\x00\x00\x00\x00"s + f1 + "\x03\x00\x00\x00"s +
                                 f1 + "\x01\x00\x00\x00"s + inf,
                             list, "127.0.0.1 port 49000");
  ASSERT_EQ(reading.records.size(), 1u);
  ASSERT_EQ(reading.records[0].size(), 1u);
  EXPECT_EQ(reading.records[0][0].token, 0x4Au);
  EXPECT_EQ(reading.records[0][0].value, 95.5);
  ASSERT_EQ(reading.problems.size(), 3u);
  EXPECT_EQ(reading.problems[0], "datagram from 127.0.0.1 port 49000: index 0 is none the bench asked for");
  EXPECT_EQ(reading.problems[1], "datagram from 127.0.0.1 port 49000: index 3 is none the bench asked for");
  // An index that is known is told by its dataref's path, a/b, where unknown ones can only be told
  // by number.
  EXPECT_EQ(reading.problems[2], "datagram from 127.0.0.1 port 49000: a/b: inf is not a finite number");
}

}  // namespace xplane_datagrams_test
}  // namespace bench::flights
