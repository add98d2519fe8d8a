// Times as pilots write them: seconds, h:mm:ss or mm:ss into the flight, and
// the time of day a log's clock showed; each placed in a flight, or refused
// with the flight's range in the form it was written in. And the clock a log
// brings with it.
#include "timelines/flight_time.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "timelines/flight_file.h"
#include "timelines/log_mapping.h"

namespace bench::flights {
namespace flight_time_test {

// A minute and a half of a log from 10:15:00; a circuit of 475 s with no
// clock; one that starts at 100 s; a flight over midnight; one that starts
// just after midnight, where 0:30:00 could be either.
const timelines::FlightSpan morning{.start = 0, .end = 99, .start_clock = 10 * 3600 + 15 * 60};
const timelines::FlightSpan circuit{.start = 0, .end = 475};
const timelines::FlightSpan late_start{.start = 100, .end = 475};
const timelines::FlightSpan over_midnight{.start = 0, .end = 40 * 60, .start_clock = 23 * 3600 + 50 * 60};
const timelines::FlightSpan after_midnight{.start = 0, .end = 2 * 3600, .start_clock = 10 * 60};

const std::string forms =
    "expected seconds (95.5), h:mm:ss or mm:ss into the flight (1:05:30, 5:30), or the log's clock time hh:mm:ss "
    "(10:30:00)";

struct Case {
  std::string text;
  const timelines::FlightSpan& span;
  std::variant<double, std::string> placed;  // the flight's time, or the message
};

TEST(FlightTime, EachFormIsPlacedInTheFlightOrRefusedWithItsRange) {
  const Case cases[] = {
      // Seconds, as they always were: wherever they fall.
      {"95.5", circuit, 95.5},
      {"-1", morning, -1.0},
      {"5000", circuit, 5000.0},
      {"+5", circuit, 5.0},
      // Into the flight.
      {"1:05", circuit, 65.0},
      {"0:01:05", circuit, 65.0},
      {"5:30.25", circuit, 330.25},
      {" 7:55 ", circuit, 475.0},
      {"1:40", late_start, 100.0},
      {"0:01:00", morning, 60.0},  // 00:01:00 is no time of this flight's clock
      {"1:00", morning, 60.0},     // mm:ss is never the clock's
      {"+0:01:00", morning, 60.0},
      // On the log's clock.
      {"10:15:30", morning, 30.0},
      {"@10:15:30", morning, 30.0},
      {"@10:15", morning, 0.0},
      {"10:16:39", morning, 99.0},
      {"23:55:00", over_midnight, 300.0},
      {"@00:10:00", over_midnight, 1200.0},  // the next day
      {"+0:30:00", after_midnight, 1800.0},
      {"@0:30:00", after_midnight, 1200.0},
      // Forms that are no time.
      {"soon", circuit, forms},
      {"", circuit, forms},
      {"nan", circuit, forms},
      {"inf", circuit, forms},
      {"1:5:30", circuit, forms},
      {"1:60", circuit, forms},
      {"10:30:", circuit, forms},
      {"-1:00", circuit, forms},
      {"1:00:00:00", circuit, forms},
      {"1:0x", circuit, forms},
      {"1:00.", circuit, forms},
      {"@25:00:00", morning, forms},
      {"@1", morning, forms},
      // Outside the flight: its range in the form written.
      {"2:00", morning, "after the flight's end: it runs from 0:00 to 1:39"},
      {"10:16", morning, "after the flight's end: it runs from 0:00 to 1:39; for 10:16 on the log's clock, write @10:16"},
      {"10:16", circuit, "after the flight's end: it runs from 0:00 to 7:55"},
      {"1:00", late_start, "before the flight's start: it runs from 1:40 to 7:55"},
      {"0:08:00", circuit, "after the flight's end: it runs from 0:00:00 to 0:07:55"},
      {"10:30:00", morning,
       "neither into the flight, which runs from 0:00:00 to 0:01:39, nor on its log's clock, which runs from "
       "10:15:00 to 10:16:39"},
      {"@10:30", morning, "not on the log's clock during the flight: it runs from 10:15:00 to 10:16:39"},
      {"@00:50:00", over_midnight,
       "not on the log's clock during the flight: it runs from 23:50:00 to 00:30:00 the next day"},
      {"@10:30:00", circuit,
       "the flight keeps no time of day (a flight-data log, or a mapped log with a clock column, does): give a "
       "time into it, from 0:00:00 to 0:07:55"},
      {"+0:01:40", morning, "after the flight's end: it runs from 0:00:00 to 0:01:39"},
      // Both readings within the flight, and not the same moment: which is meant is asked.
      {"0:30:00", after_midnight,
       "both 0:30:00 into the flight and 00:30:00 on its log's clock (0:20:00 into it): write +0:30:00 for the one "
       "or @0:30:00 for the other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    if (const double* placed = std::get_if<double>(&c.placed)) {
      EXPECT_DOUBLE_EQ(timelines::time_in(timelines::read_written_time(c.text), c.span), *placed);
      continue;
    }
    try {
      const double placed_anyway = timelines::time_in(timelines::read_written_time(c.text), c.span);
      ADD_FAILURE() << "placed at " << placed_anyway;
    } catch (const timelines::FlightTimeError& error) {
      EXPECT_EQ(error.what(), std::get<std::string>(c.placed));
    }
  }
  // Where seconds are a number of their own (JSON), a text must be a time.
  EXPECT_THROW(timelines::read_written_time("95.5", false), timelines::FlightTimeError);
  EXPECT_EQ(timelines::read_written_time("1:05", false).value, 65);
}

TEST(FlightTime, TimesAreWrittenAsPilotsReadThem) {
  EXPECT_EQ(timelines::elapsed_text(4038), "1:07:18");
  EXPECT_EQ(timelines::elapsed_text(4038, false), "67:18");
  EXPECT_EQ(timelines::elapsed_text(99.5, false), "1:39.5");
  EXPECT_EQ(timelines::elapsed_text(0.0004), "0:00:00");
  EXPECT_EQ(timelines::elapsed_text(59.9996), "0:01:00");
  EXPECT_EQ(timelines::elapsed_text(-5), "-0:00:05");
  EXPECT_EQ(timelines::clock_text(37800), "10:30:00");
  EXPECT_EQ(timelines::clock_text(86400 + 600.25), "00:10:00.25");
  EXPECT_EQ(timelines::clock_text(86399.9999), "00:00:00");
}

// A log over midnight as the avionics write one: no date before the first
// fix, normal acceleration without gravity, a row a second.
const std::string midnight_log =
    "#airframe_info, log_version=\"1.00\", airframe_name=\"Cessna 172S\", unit_software_part_number=\"006-B0000-00\", "
    "system_id=\"TRV1234\", mode=NORMAL,\n"
    "#yyy-mm-dd, hh:mm:ss, hh:mm, kt, fpm, G, G, deg\n"
    "  Lcl Date,  Lcl Time,   UTCOfst,       IAS,      VSpd,     LatAc,    NormAc,       HDG\n"
    "          ,  23:59:58,    -05:00,         0,         0,      0.00,      0.00,       271\n"
    "2026-05-03,  23:59:59,    -05:00,         0,         0,      0.00,      0.01,       271\n"
    "2026-05-04,  00:00:00,    -05:00,         1,         0,     -0.01,      0.00,       271\n"
    "2026-05-04,  00:00:01,    -05:00,         3,         0,      0.00,     -0.01,       272\n";

TEST(FlightTime, ALogBringsTheTimeOfDayOfItsFirstRow) {
  const timelines::Timeline log = timelines::read_flight(midnight_log, "log.csv");
  ASSERT_TRUE(log.start_clock);
  EXPECT_EQ(*log.start_clock, 86398);
  EXPECT_EQ(timelines::time_in(timelines::read_written_time("23:59:59"), timelines::span_of(log)), 1);
  EXPECT_EQ(timelines::time_in(timelines::read_written_time("@00:00:01"), timelines::span_of(log)), 3);

  const timelines::LogMapping clock = timelines::read_log_mapping("time = t\ntime format = clock\nbank = roll\n", "c.map");
  const timelines::Timeline mapped = timelines::read_flight("t,roll\n08:00:00.5,1\n08:00:01.5,3\n", "c.csv", &clock);
  ASSERT_TRUE(mapped.start_clock);
  EXPECT_EQ(*mapped.start_clock, 8 * 3600 + 0.5);

  const timelines::LogMapping seconds = timelines::read_log_mapping("time = t\nbank = roll\n", "s.map");
  EXPECT_FALSE(timelines::read_flight("t,roll\n5,1\n6,3\n", "s.csv", &seconds).start_clock);
  EXPECT_FALSE(timelines::read_flight("time,bank\n0,1\n1,2\n", "t.csv").start_clock) << "a timeline keeps no clock";
}

}  // namespace flight_time_test
}  // namespace bench::flights
