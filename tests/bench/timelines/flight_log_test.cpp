// Flight files other than hand-written timelines: the avionics' flight-data
// log (each column into its token and unit, what is derived, the quirks of
// real logs), a logger's CSV read through a mapping file, the errors of both
// naming file, line and column, and the one entry that tells the kinds apart.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

#include "timeline_values.h"
#include "timelines/flight_data_log.h"
#include "timelines/flight_file.h"
#include "timelines/log_mapping.h"

namespace bench::flights {
namespace flight_log_test {

constexpr std::string_view log_head =
    "#airframe_info, log_version=\"1.00\", airframe_name=\"Test 172\", system_id=\"T1\", mode=NORMAL,\n"
    "#yyy-mm-dd, hh:mm:ss, hh:mm, kt, fpm, deg, deg, G, G, deg, volts, amps, gals, gals, gph, deg F, PSI, rpm, "
    "deg F, deg F, deg F, ft Baro, inch\n";

// Ten seconds of a small log: no fix for the first two rows (no date), the
// sixth second written twice, a blank airspeed, a probe that reads nothing.
const std::string small_log = std::string(log_head) +
                              "  Lcl Date, Lcl Time, UTCOfst,  IAS, VSpd, Pitch, Roll, LatAc, NormAc,  HDG, volt1, "
                              "amp1, FQtyL, FQtyR, E1 FFlow, E1 OilT, E1 OilP, E1 RPM, E1 CHT1, E1 CHT2, E1 EGT1,  "
                              "AltB, BaroA\n"
                              "          , 23:59:56,  -05:00,   50,  600,     5,  -15,     0,   0.04,    6,  28.0, "
                              "  10,  20.0,  18.0,       10,      180,       60,   2000,      350,      360,    1300, "
                              "1000, 29.92\n"
                              "          , 23:59:57,  -05:00,   52,  600,     5,  -15,     0,   0.04,    3,  28.0, "
                              "  10,  20.0,  18.0,       10,      180,       60,   2000,      350,      360,    1300, "
                              "1010, 29.92\n"
                              "2026-05-03, 23:59:58,  -05:00,   54,  600,     5,  -15,  -0.1,   0.04,    0,  28.0, "
                              "  10,  20.0,  18.0,       10,      180,       60,   2000,      350,         ,    1300, "
                              "1020, 29.92\n"
                              "2026-05-03, 23:59:59,  -05:00,     ,  600,     5,  -15,  -0.1,   0.04,  357,  28.0, "
                              "  10,  20.0,  18.0,       10,      180,       60,   2000,      350,      360,    1300, "
                              "1030, 29.92\n"
                              "2026-05-04, 00:00:00,  -05:00,   58,  600,     5,  -15,     0,   0.04,  354,   9.5, "
                              "  10,  20.0,  18.0,       10,      180,       60,   2000,      350,      360,    1300, "
                              "1040, 29.92\n"
                              "2026-05-04, 00:00:00,  -05:00,   60,  600,     5,  -15,     0,   0.04,  354,   9.5, "
                              "  10,  20.0,  18.0,       10,      180,       60,   2000,      350,      360,    1300, "
                              "1040, 29.92\n";

TEST(FlightDataLog, EachColumnBecomesItsTokenInTheSimulatorsUnits) {
  ASSERT_TRUE(timelines::is_flight_data_log(small_log));
  const timelines::Timeline timeline = timelines::read_flight(small_log, "small.csv");
  ASSERT_EQ(timeline.rows.size(), 6u);
  EXPECT_EQ(timeline.start(), 0);  // the first row with a time, before the first fix
  const auto at = values_by_token(timeline, 1);
  const std::map<uint32_t, double> expected = {
      {0x3D, 52},                                // knots
      {0x22C, 10},                               // 600 feet per minute
      {0x4E, 5},          {0x50, -15},           // degrees
      {0x4A, 1010},       {0x4C, 29.92},         // feet, inches of mercury
      {0x2F0, 28},        {0x2EF, 10},           // volts, amperes
      {0x301, 1},                                // power from the bus voltage
      {0x130, 20},        {0x12F, 18},           // left tank front, right tank rear
      {0x27E, 60},                               // 10 gallons an hour of avgas
      {0x231, 639.67},    {0x232, 8640},         // °F to °R, psi to pounds per square foot
      {0x186, 2000},      {0x2BC, 2000},         // the propeller with the engine
      {0x19F, 819.67},    {0x237, 1759.67},      // the hottest cylinder, °R
      {0x46, -560},                              // 6 to 0 degrees in two seconds: standard rate, left
      {0x45, 0},                                 // no lateral acceleration
  };
  ASSERT_EQ(at.size(), expected.size());
  for (const auto& [token, value] : expected) EXPECT_NEAR(at.at(token), value, 1e-6) << std::hex << token;
  EXPECT_EQ(values_by_token(timeline, 0).count(0x187), 0u) << "no manifold pressure column, no token";
}

TEST(FlightDataLog, QuirksOfRealLogs) {
  const timelines::Timeline timeline = timelines::read_flight(small_log, "small.csv");
  // Across midnight on the date's change; the doubled second spread over it.
  EXPECT_EQ(timeline.rows[4].time, 4);
  EXPECT_EQ(timeline.rows[5].time, 4.5);
  EXPECT_EQ(timeline.rows[5].line, 9);
  EXPECT_NEAR(values_by_token(timeline, 4.5).at(0x3D), 60, 1e-9);
  EXPECT_NEAR(values_by_token(timeline, 3).at(0x3D), 56, 1e-9) << "a blank cell: on from the rows around it";
  EXPECT_NEAR(values_by_token(timeline, 2).at(0x19F), 809.67, 1e-9) << "the probe that reads nothing passed over";
  // The heading through north: 0 to 354 in two seconds is 3 degrees a second to the left.
  EXPECT_NEAR(values_by_token(timeline, 3).at(0x46), -560, 1e-9);
  // A push of 0.1 g to the left at a load factor of 1.04: the ball out to the right by atan(0.1 / 1.04).
  EXPECT_NEAR(values_by_token(timeline, 2).at(0x45), std::atan(0.1 / 1.04) * 180 / M_PI * 127 / 15.2, 1e-9);
  EXPECT_EQ(values_by_token(timeline, 4).at(0x301), 0) << "9.5 volts: no power";
}

// The accelerometers as real logs write them: NormAc with gravity taken off
// (about 0 in level flight and on the ground), LatAc positive to the right.
// The ball goes against the push: right for a push to the left.
TEST(FlightDataLog, InclinometerBallFollowsTheAccelerometers) {
  struct Case {
    std::string_view what;
    std::string_view lateral, normal;
    double ball;
  };
  const Case cases[] = {
      {"level flight in still air", "0.00", "0.00", 0},
      {"level flight, the sensors' noise", "0.01", "-0.02", -4.885},
      {"taxiing over a bump", "-0.02", "0.05", 9.117},
      {"a coordinated turn at 30 degrees of bank", "0.00", "0.15", 0},
      {"too much left rudder in a left turn: the ball out to the right", "-0.10", "0.04", 45.89},
      {"too much right rudder with the wings level: the ball to the left", "0.08", "0.00", -38.216},
      {"a push beyond what the tube shows: at its right end", "-0.50", "0.00", 127},
      {"negative g: at the end the push sends it to", "0.10", "-1.50", -127},
  };
  std::string log = std::string(log_head) + "Lcl Date, Lcl Time, LatAc, NormAc\n";
  for (size_t i = 0; i < std::size(cases); ++i)
    log += fmt::format("2026-05-03, 10:00:{:02}, {}, {}\n", i, cases[i].lateral, cases[i].normal);
  const timelines::Timeline timeline = timelines::read_flight(log, "ball.csv");
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_NEAR(values_by_token(timeline, static_cast<double>(i)).at(0x45), cases[i].ball, 0.001);
  }
}

TEST(FlightDataLog, ColumnsAreFoundByNameInAnyInstallation) {
  const std::string other = std::string(log_head) +
                            "E1 MAP, E1 FPres, Lcl Time, Lcl Date, volt1, amp1, IAS\n"
                            "24.5, 20, 10:00:00, 2026-05-03, 28, 5, 90\n"
                            "24.5, 20, 10:00:01, 2026-05-03, 28, 5, 91\n";
  const auto at = values_by_token(timelines::read_flight(other, "other.csv"), 0);
  EXPECT_NEAR(at.at(0x187), 24.5 * 70.72619, 1e-9);
  EXPECT_EQ(at.at(0x3D), 90);
  EXPECT_EQ(at.count(0x46), 0u) << "no heading, no rate of turn";
}

TEST(FlightFile, TellsTheKindsApart) {
  const timelines::Timeline written = timelines::read_flight("time,airspeed\n0,5\n", "t.csv");
  EXPECT_EQ(values_by_token(written, 0).at(0x3D), 5);
  EXPECT_THROW(timelines::read_flight("#airframe_info\ntime,airspeed\n0,5\n", "t.csv"), timelines::TimelineError)
      << "a log's first line makes it a log";
  EXPECT_EQ(values_by_token(timelines::read_flight("\xEF\xBB\xBF" + small_log, "bom.csv"), 0).at(0x3D), 50);
}

TEST(FlightFile, NamesAMappingFileThatCannotBeRead) {
  try {
    timelines::read_flight_file("no-such.csv", std::filesystem::path("no-such.map"));
    ADD_FAILURE() << "read without an error";
  } catch (const timelines::TimelineError& error) {
    EXPECT_STREQ(error.what(), "no-such.map: not a mapping file (no such file, or not a regular file)");
  }
}

TEST(LogMapping, ReadsAnyLoggersCsv) {
  const timelines::LogMapping mapping = timelines::read_log_mapping(
      "# an engine monitor\n"
      "separator = ;\n"
      "Time = Clock\n"
      "time format = clock\n"
      "date = Day\n"
      "airspeed = Speed kt\n"
      "vertical_speed = \"VS; fpm\", 0.0166666666666667\n"
      "0x231 = Oil F, 1, 459.67\n",
      "monitor.map");
  const std::string log =
      "Day;Clock;Speed kt;VS; fpm;Oil F\n"  // no quotes: the header is split as the log is, at ';'
      "2026-05-03;23:59:59.5;100;600;180\n"
      ";00:00:00.5;110;;\n";
  EXPECT_THROW(timelines::read_mapped_log(log, "monitor.csv", mapping), timelines::TimelineError);
  const std::string quoted =
      "Day;Clock;Speed kt;\"VS; fpm\";Oil F\n"
      "2026-05-03;23:59:59.5;100;600;180\n"
      "2026-05-04;00:00:00.5;110;;\n";
  const timelines::Timeline timeline = timelines::read_mapped_log(quoted, "monitor.csv", mapping);
  EXPECT_EQ(timeline.end(), 1);
  const auto at = values_by_token(timeline, 0.5);
  EXPECT_EQ(at.at(0x3D), 105);
  EXPECT_NEAR(at.at(0x22C), 10, 1e-9);
  EXPECT_NEAR(at.at(0x231), 639.67, 1e-9);
  // Seconds, a comma by default, an undated clock going past midnight.
  const timelines::LogMapping seconds = timelines::read_log_mapping("time = t\nbank = roll\n", "s.map");
  EXPECT_EQ(values_by_token(timelines::read_mapped_log("t,roll\n5,1\n6,3\n", "s.csv", seconds), 5.5).at(0x50), 2);
  const timelines::LogMapping clock = timelines::read_log_mapping("time = t\ntime format = clock\nbank = roll\n", "c.map");
  EXPECT_EQ(timelines::read_mapped_log("t,roll\n23:59:59,1\n00:00:01,3\n", "c.csv", clock).end(), 2);
}

// A spreadsheet set to German exports ';'-separated cells with decimal
// commas, dates as dd.mm.yyyy and its own column names; the mapping's own
// numbers are written as the sheet writes them.
TEST(LogMapping, ReadsASpreadsheetsDecimalCommasAndDates) {
  const timelines::LogMapping mapping = timelines::read_log_mapping(
      "# Export der Tabellenkalkulation\n"
      "separator = ;\n"
      "time = Uhrzeit\n"
      "time format = clock\n"
      "date = Datum\n"
      "date format = dd.mm.yyyy\n"
      "airspeed = Geschwindigkeit (kt)\n"
      "vertical_speed = Steigrate (ft/min), 0,0166667\n"
      "oil_temperature = \"Öltemperatur (°F)\", 1, 459,67\n",
      "tabelle.map");
  const std::string log =
      "Datum;Uhrzeit;Geschwindigkeit (kt);Steigrate (ft/min);Öltemperatur (°F)\n"
      "03.05.2026;23:59:59;0,00;0;180,5\n"
      "04.05.2026;00:00:01;95,5;-600;181\n"
      "04.05.2026;00:00:02;97.25;600,0;\n";  // a cell with a point is read too
  const timelines::Timeline timeline = timelines::read_mapped_log(log, "tabelle.csv", mapping);
  EXPECT_EQ(timeline.end(), 3) << "the date carries the clock over midnight";
  const auto start = values_by_token(timeline, 0);
  EXPECT_EQ(start.at(0x3D), 0);
  EXPECT_NEAR(start.at(0x231), 640.17, 1e-9);
  const auto later = values_by_token(timeline, 2);
  EXPECT_EQ(later.at(0x3D), 95.5);
  EXPECT_NEAR(later.at(0x22C), -10, 1e-4) << "the factor 0,0166667, not 0 with an offset of 166667";
  EXPECT_EQ(values_by_token(timeline, 3).at(0x3D), 97.25);
  // A comma between cells and a decimal comma inside quotes, as the mapping says.
  const timelines::LogMapping commas =
      timelines::read_log_mapping("separator = ,\ndecimal = ,\ntime = t\nairspeed = IAS, 0,5\n", "commas.map");
  EXPECT_EQ(values_by_token(timelines::read_mapped_log("t,IAS\n0,\"95,5\"\n", "commas.csv", commas), 0).at(0x3D), 47.75);
}

struct BadFile {
  std::string_view what;
  std::string mapping;  // empty: the log is read as it is
  std::string log;
  std::string message;
};

TEST(FlightFileErrors, NameTheFileLineAndColumn) {
  const std::string log_header = std::string(log_head) + "Lcl Date, Lcl Time, IAS\n";
  const BadFile cases[] = {
      {"a log's time that is not one", "", log_header + "2026-05-03, 10:61:00, 5\n",
       "log.csv:4:13: expected a time of day hh:mm:ss, found '10:61:00'"},
      {"a log's date that is not one", "", log_header + "2026-02-30, 10:00:00, 5\n",
       "log.csv:4:1: expected a date yyyy-mm-dd, found '2026-02-30'"},
      {"a log's date with a sign in a part", "", log_header + "2026--5-03, 10:00:00, 5\n",
       "log.csv:4:1: expected a date yyyy-mm-dd, found '2026--5-03'"},
      {"a log's number that is not one", "", log_header + "2026-05-03, 10:00:00, fast\n",
       "log.csv:4:23: expected a number in column 'IAS' (or nothing), found 'fast'"},
      {"a log's clock going back", "", log_header + "2026-05-03, 10:00:05, 5\n2026-05-03, 10:00:04, 5\n",
       "log.csv:5:13: times must not go back: '10:00:04' comes after '10:00:05' (line 4)"},
      {"a log with no time column", "", std::string(log_head) + "Lcl Date, IAS\n2026-05-03, 5\n",
       "log.csv:3:1: expected a time column 'Lcl Time' in the header"},
      {"a log with no row that has a time", "", log_header + "2026-05-03, , 5\n",
       "log.csv:4:1: expected rows with a time after the header, found none"},
      {"a mapping line with no =", "time = t\nairspeed IAS\n", "t,IAS\n0,1\n",
       "m.map:2:1: expected key = value, found 'airspeed IAS'"},
      {"an unknown key", "time = t\nairsped = IAS\n", "t,IAS\n0,1\n",
       "m.map:2:1: unknown key 'airsped'; expected separator, decimal, time, time format, date, date format, or a "
       "token such as airspeed"},
      {"a factor with a decimal comma where the mark is the point", "time = t\nvertical_speed = VS, 0,0166667\n",
       "t,VS\n0,1\n",
       "m.map:2:22: '0,0166667' is two numbers, 0 and 0166667, where the decimal mark is the point: write the factor "
       "with a point, or decimal = , for a comma, or a blank after the comma between two numbers"},
      {"a factor with two decimal commas", "separator = ;\ntime = t\nairspeed = IAS, 1,5,2\n", "t;IAS\n0;1\n",
       "m.map:3:17: expected a number as the factor, found '1,5,2'"},
      {"a decimal mark that is not one", "decimal = x\ntime = t\nairspeed = IAS\n", "t,IAS\n0,1\n",
       "m.map:1:11: expected . or , as the decimal mark, found 'x'"},
      {"a date format that is not one",
       "time = t\ntime format = clock\ndate = d\ndate format = mm/dd/yyyy\n"
       "airspeed = IAS\n",
       "t,d,IAS\n10:00:00,05/03/2026,1\n", "m.map:4:15: expected yyyy-mm-dd or dd.mm.yyyy, found 'mm/dd/yyyy'"},
      {"a date not in the mapping's format",
       "time = t\ntime format = clock\ndate = d\ndate format = dd.mm.yyyy\n"
       "airspeed = IAS\n",
       "t,d,IAS\n10:00:00,2026-05-03,1\n", "log.csv:2:10: expected a date dd.mm.yyyy, found '2026-05-03'"},
      {"a number with a thousands mark", "separator = ;\ntime = t\naltitude = Alt\n", "t;Alt\n0;1.234,5\n",
       "log.csv:2:3: expected a number in column 'Alt' (or nothing), found '1.234,5'"},
      {"a decimal comma where the mark is the point", "separator = ;\ndecimal = .\ntime = t\nairspeed = IAS\n",
       "t;IAS\n0;95,5\n", "log.csv:2:3: expected a number in column 'IAS' (or nothing), found '95,5'"},
      {"a time in seconds with two decimal commas", "separator = ;\ntime = t\nairspeed = IAS\n", "t;IAS\n1,2,5;1\n",
       "log.csv:2:1: expected a time in seconds (a number such as 12.5), found '1,2,5'"},
      {"a factor that is not a number", "time = t\nairspeed = IAS, x2\n", "t,IAS\n0,1\n",
       "m.map:2:17: expected a number as the factor, found 'x2'"},
      {"a token mapped twice", "time = t\nairspeed = IAS\n0x3D = TAS\n", "t,IAS\n0,1\n",
       "m.map:3:1: token 0x3D again: line 2 maps it already"},
      {"no time", "airspeed = IAS\n", "t,IAS\n0,1\n",
       "m.map:1:1: expected a line time = COLUMN naming the time column, found none"},
      {"a time format that is not one", "time = t\ntime format = hours\nairspeed = IAS\n", "t,IAS\n0,1\n",
       "m.map:2:15: expected seconds or clock, found 'hours'"},
      {"a separator that is not one", "separator = x\ntime = t\nairspeed = IAS\n", "t,IAS\n0,1\n",
       "m.map:1:13: expected , or ; or | or tab as the separator, found 'x'"},
      {"a mapped column the log lacks", "time = t\nairspeed = IAS\n", "t,KIAS\n0,1\n",
       "log.csv:1:1: no column 'IAS' in the header, which m.map:2:12 maps to token 0x3D"},
      {"the mapped time column missing", "time = seconds\nairspeed = IAS\n", "t,IAS\n0,1\n",
       "log.csv:1:1: expected a time column 'seconds' in the header"},
      {"a mapped log's time that is not a number", "time = t\nairspeed = IAS\n", "t,IAS\n1:30,1\n",
       "log.csv:2:1: expected a time in seconds (a number such as 12.5), found '1:30'"},
  };
  for (const BadFile& bad : cases) {
    SCOPED_TRACE(bad.what);
    try {
      if (bad.mapping.empty()) {
        timelines::read_flight(bad.log, "log.csv");
      } else {
        const timelines::LogMapping mapping = timelines::read_log_mapping(bad.mapping, "m.map");
        timelines::read_flight(bad.log, "log.csv", &mapping);
      }
      ADD_FAILURE() << "read without an error";
    } catch (const timelines::TimelineError& error) {
      EXPECT_EQ(error.what(), bad.message);
    }
  }
}

// A long flight whose column has values only at its ends: the moment is
// found among the rows that give values, with the index or without it.
TEST(TimelineValues, LongBlankStretchesWithAndWithoutTheIndex) {
  std::string text = "time,airspeed,bank\n0,0,1\n";
  for (int second = 1; second < 5000; ++second) text += std::to_string(second) + ",,1\n";
  text += "5000,100,1\n";
  timelines::Timeline timeline = timelines::read_timeline(text, "long.csv");
  EXPECT_NEAR(values_by_token(timeline, 2500.5).at(0x3D), 50.01, 1e-9);
  timeline.valued_rows.clear();
  EXPECT_NEAR(values_by_token(timeline, 2500.5).at(0x3D), 50.01, 1e-9);
}

}  // namespace flight_log_test
}  // namespace bench::flights
