/*
 * Turns a time as written into seconds on a flight's timeline, and such seconds back into text.
 * read_written_time settles the form from the text alone, with no flight at hand; time_in then
 * places the result in a FlightSpan, trying hh:mm:ss both as elapsed and as clock time where the
 * form is still open. A refusal is thrown as a FlightTimeError that carries the flight's range in
 * the same notation. Comparisons with the flight's ends allow a microsecond, while printed times
 * are rounded to the millisecond.
 */
#include "timelines/flight_time.h"

#include <fmt/format.h>

#include <cmath>
#include <vector>

#include "host/units.h"
#include "timelines/csv_text.h"

namespace bench::timelines {
namespace {

// Times that differ by less are the same moment (a sum of a log's spread rows).
constexpr double same_moment = 1e-6;

std::string form_problem() {
  return fmt::format("expected seconds (95.5), {}", written_time_forms);
}

// "h:mm:ss" or "mm:ss" with a fraction allowed on the seconds: the parts as
// numbers, the first any digits, the others two digits below 60; none when
// `text` is not one.
std::optional<std::vector<double>> colon_parts(std::string_view text) {
  std::vector<double> parts;
  for (size_t start = 0;;) {
    const size_t colon = text.find(':', start);
    std::string_view part = text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
    const bool first = parts.empty();
    const bool last = colon == std::string_view::npos;
    // A point is looked for in the last part only, so in 1.5:30 it stays in the first part and
    // fails the digits test.
    const size_t point = last ? part.find('.') : std::string_view::npos;
    const std::string_view whole = part.substr(0, point);
    if (whole.empty() || whole.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    if (!first && whole.size() != 2) return std::nullopt;
    if (point != std::string_view::npos) {
      const std::string_view fraction = part.substr(point + 1);
      if (fraction.empty() || fraction.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    }
    // Only digits with an optional fraction get this far, so the result is used without a test.
    const double value = *plain_number(part);
    // The first part has no upper limit: 90:00 is ninety minutes, 5400 seconds.
    if (!first && value >= 60) return std::nullopt;
    parts.push_back(value);
    if (last) break;
    start = colon + 1;
  }
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  return parts;
}

double seconds_of(const std::vector<double>& parts) {
  double total = 0;
  // 1:05:30 goes 1, then 1 x 60 + 5 = 65, then 65 x 60 + 30 = 3930.
  for (double part : parts) total = total * 60 + part;
  return total;
}

// "06.5", "06": a time's seconds, two digits before any fraction (to the millisecond).
std::string seconds_field(long long milliseconds) {
  const long long whole = milliseconds / 1000;
  const long long fraction = milliseconds % 1000;
  std::string text = fmt::format("{:02}", whole);
  if (fraction == 0) return text;
  // Padded to three digits before the zeros are cut, so 50 ms gives "050" and then ".05", not
  // ".5".
  std::string digits = fmt::format("{:03}", fraction);
  while (digits.back() == '0') digits.pop_back();
  return text + "." + digits;
}

bool within(double time, const FlightSpan& span) {
  return time >= span.start - same_moment && time <= span.end + same_moment;
}

std::string elapsed_range(const FlightSpan& span, bool hours) {
  return fmt::format("from {} to {}", elapsed_text(span.start, hours), elapsed_text(span.end, hours));
}

std::string clock_range(const FlightSpan& span) {
  // Needs a span with a clock: both callers have tested start_clock by now.
  const double last = *time_of_day(span, span.end);
  // time_of_day runs on past midnight, so whole days are counted here. An end less than a
  // microsecond short of midnight counts as the next day, matching clock_text, which rounds it to
  // 00:00:00.
  const long long days = static_cast<long long>(std::floor(last / host::seconds_per_day + same_moment / host::seconds_per_day));
  const std::string later = days == 0 ? "" : days == 1 ? " the next day" : fmt::format(" {} days later", days);
  return fmt::format("from {} to {}{}", clock_text(*span.start_clock), clock_text(last), later);
}

// The first moment of the flight at which its clock shows `time_of_day`.
double clock_moment(double time_of_day, const FlightSpan& span) {
  // fmod keeps the sign, hence the day added below. With a start at 23:50 (85800), 00:10 (600)
  // gives -85200, then 1200 seconds after the start.
  double after_start = std::fmod(time_of_day - *span.start_clock, host::seconds_per_day);
  if (after_start < 0) after_start += host::seconds_per_day;
  return span.start + after_start;
}

// "; for 10:15 on the log's clock, write @10:15" where minutes and seconds
// outside the flight read as hours and minutes are a time of its clock.
std::string clock_hint(const WrittenTime& written, const FlightSpan& span) {
  // The value was read as mm:ss, so 10:15 is 615; times 60 it is 36900, which is 10:15 on the
  // clock. From 24 x 60 on, the first part could not be an hour.
  if (written.hours || written.text.starts_with('+') || !span.start_clock || written.value >= 24 * 60) return "";
  if (!within(clock_moment(written.value * 60, span), span)) return "";
  return fmt::format("; for {0} on the log's clock, write @{0}", written.text);
}

// The value is compared as it stands, not counted from span.start: in a flight running from 100 to
// 500 seconds, 1:00 is 60 and is refused as before the start.
double elapsed_in(const WrittenTime& written, const FlightSpan& span) {
  if (written.value < span.start - same_moment)
    throw FlightTimeError("before the flight's start: it runs " + elapsed_range(span, written.hours));
  if (written.value > span.end + same_moment)
    throw FlightTimeError("after the flight's end: it runs " + elapsed_range(span, written.hours) +
                          clock_hint(written, span));
  return written.value;
}

double clock_in(const WrittenTime& written, const FlightSpan& span) {
  if (!span.start_clock)
    throw FlightTimeError(
        "the flight keeps no time of day (a flight-data log, or a mapped log with a clock column, does): give a time "
        "into it, " + elapsed_range(span, true));
  const double moment = clock_moment(written.value, span);
  if (!within(moment, span)) throw FlightTimeError("not on the log's clock during the flight: it runs " + clock_range(span));
  return moment;
}

}  // namespace

const std::string_view written_time_forms =
    "h:mm:ss or mm:ss into the flight (1:05:30, 5:30), or the log's clock time hh:mm:ss (10:30:00)";

FlightSpan span_of(const Timeline& timeline) {
  return {.start = timeline.start(), .end = timeline.end(), .start_clock = timeline.start_clock};
}

WrittenTime read_written_time(std::string_view text, bool seconds_too) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  // Copied before the mark is taken off below: clock_hint looks for the '+' in it.
  WrittenTime written{.text = std::string(text)};
  if (text.find(':') == std::string_view::npos) {
    const std::optional<double> seconds = plain_number(text);
    if (!seconds_too || !seconds || !std::isfinite(*seconds)) throw FlightTimeError(form_problem());
    written.value = *seconds;
    return written;
  }
  const bool on_clock = text.starts_with('@');
  const bool into_flight = text.starts_with('+');
  if (on_clock || into_flight) text.remove_prefix(1);
  const std::optional<std::vector<double>> parts = colon_parts(text);
  if (!parts) throw FlightTimeError(form_problem());
  written.value = seconds_of(*parts);
  written.hours = parts->size() == 3;
  // The first part is the hour in both clock forms, @hh:mm:ss and @hh:mm, so one test serves both.
  const bool a_time_of_day = parts->front() < 24;
  if (on_clock) {
    if (!a_time_of_day) throw FlightTimeError(form_problem());
    // @10:30 is half past ten: hours and minutes.
    if (!written.hours) written.value *= 60;
    written.form = TimeForm::clock;
  } else {
    // An unmarked 25:00:00 cannot be a time of day, so it is taken as elapsed and never tried on
    // the clock.
    written.form = into_flight || !written.hours || !a_time_of_day ? TimeForm::elapsed : TimeForm::either;
  }
  return written;
}

double time_in(const WrittenTime& written, const FlightSpan& span) {
  switch (written.form) {
    case TimeForm::seconds: return written.value;
    case TimeForm::elapsed: return elapsed_in(written, span);
    case TimeForm::clock: return clock_in(written, span);
    case TimeForm::either: break;
  }
  if (!span.start_clock) return elapsed_in(written, span);
  const double on_clock = clock_moment(written.value, span);
  const bool clock_fits = within(on_clock, span);
  const bool elapsed_fits = within(written.value, span);
  // Both readings may name one moment, as when time 0 is midnight, and then there is nothing to
  // choose. If time 0 is 00:10:00 in a flight of an hour, 00:30:00 is either 1800 or 1200 seconds
  // and is refused.
  if (clock_fits && elapsed_fits && std::abs(on_clock - written.value) > same_moment)
    throw FlightTimeError(fmt::format(
        "both {} into the flight and {} on its log's clock ({} into it): write +{} for the one or @{} for the other",
        elapsed_text(written.value), clock_text(written.value), elapsed_text(on_clock), written.text, written.text));
  if (clock_fits) return on_clock;
  if (elapsed_fits) return written.value;
  throw FlightTimeError(fmt::format("neither into the flight, which runs {}, nor on its log's clock, which runs {}",
                                    elapsed_range(span, true), clock_range(span)));
}

std::optional<double> time_of_day(const FlightSpan& span, double time) {
  if (!span.start_clock) return std::nullopt;
  // Not wrapped at midnight: clock_range counts the days from it, and clock_text does the
  // wrapping.
  return *span.start_clock + time - span.start;
}

std::string elapsed_text(double seconds, bool hours) {
  // Rounded once, before the split into fields, so that a carry reaches the minutes: 59.9996
  // becomes 60000 ms and prints as 0:01:00. A negative time that rounds to zero loses its sign.
  const long long total = std::llround(std::abs(seconds) * 1000);
  const std::string sign = seconds < 0 && total != 0 ? "-" : "";
  const long long minutes = total / 60000;
  const std::string second = seconds_field(total % 60000);
  if (!hours) return fmt::format("{}{}:{}", sign, minutes, second);
  return fmt::format("{}{}:{:02}:{}", sign, minutes / 60, minutes % 60, second);
}

std::string clock_text(double seconds) {
  double of_day = std::fmod(seconds, host::seconds_per_day);
  if (of_day < 0) of_day += host::seconds_per_day;
  // Rounding can reach a full day, 86399.9996 becoming 86400000 ms; the remainder turns that into
  // 00:00:00 instead of 24:00:00.
  const long long total = std::llround(of_day * 1000) % static_cast<long long>(host::seconds_per_day * 1000);
  const long long minutes = total / 60000;
  return fmt::format("{:02}:{:02}:{}", minutes / 60, minutes % 60, seconds_field(total % 60000));
}

}  // namespace bench::timelines
