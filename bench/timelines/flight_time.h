// A moment of a flight as a person writes it, wherever a command, a scenario
// or the page takes one:
//
//   95.5        seconds of the flight's time, the timeline's own seconds
//   1:05:30     the same in hours, minutes and seconds (5:30 in minutes and
//               seconds); a fraction of a second after the seconds (5:30.25)
//   10:30:00    the time of day the flight's log kept (an avionics log's
//               Lcl Time, a mapped log's clock column)
//
// Written hh:mm:ss on a flight that has a clock, a time is the clock's when
// the clock shows it during the flight, and a time into the flight when it
// falls within the flight; one that could be either is refused, and `+`
// (+0:30:00, into the flight) or `@` (@00:30:00, or @10:30, on the clock)
// says which. mm:ss is always into the flight. Seconds keep the rules each
// caller had for them; the other forms must fall within the flight.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "timelines/timeline.h"

namespace bench::timelines {

// What is wrong with a written time, without the time or the option that
// gave it (the caller names them): "after the flight's end: it runs from ...".
class FlightTimeError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The forms a person can write, for messages: "h:mm:ss or mm:ss into the flight ...".
extern const std::string_view written_time_forms;

// The times a written time is placed among.
struct FlightSpan {
  double start = 0;
  double end = 0;
  std::optional<double> start_clock;  // the time of day at `start`, in seconds after midnight
};

FlightSpan span_of(const Timeline& timeline);

enum class TimeForm {
  seconds,  // 95.5
  elapsed,  // 1:05:30, 5:30, +1:05:30
  clock,    // @10:30:00, @10:30
  either,   // 10:30:00: the clock's where the flight has one and shows it
};

struct WrittenTime {
  std::string text;  // as written, spaces around it aside
  TimeForm form = TimeForm::seconds;
  double value = 0;    // seconds; of the day for a clock time
  bool hours = false;  // written with hours, which a message's range keeps
};

// Throws FlightTimeError when `text` is none of the forms (or, with
// `seconds_too` false, is plain seconds: where seconds are a number of
// their own, as in JSON, a text must be one of the others).
WrittenTime read_written_time(std::string_view text, bool seconds_too = true);

// The flight's time `written` names. Seconds are as they are, whatever the
// span; the others are refused outside it, with its range in their form.
double time_in(const WrittenTime& written, const FlightSpan& span);

// The time of day the flight's clock showed at its time `time` (seconds
// after the midnight before its start); none for a flight without a clock.
std::optional<double> time_of_day(const FlightSpan& span, double time);

// 1:05:30 (or 65:30 without hours), to the millisecond where there is a
// fraction; a negative time with its sign.
std::string elapsed_text(double seconds, bool hours = true);
// 10:30:00: the time of day `seconds` after some midnight.
std::string clock_text(double seconds);

}  // namespace bench::timelines
