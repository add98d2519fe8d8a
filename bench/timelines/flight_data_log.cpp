#include "timelines/flight_data_log.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "host/units.h"
#include "timelines/log_table.h"

namespace bench::timelines {
namespace {

// A standard-rate turn, 3 degrees a second, puts the turn needle on its
// two-minute mark at about 560 of the simulator's units.
constexpr double turn_units_per_degree_a_second = 560.0 / 3.0;
// The ball hangs where the apparent gravity points; the tube's ends (±127)
// are 15.2 degrees either side of straight down, as the ball's pendulum swings.
constexpr double ball_end = 127;
constexpr double ball_units_per_degree = ball_end / 15.2;
// The bus has power while the first voltage reads at least this: a log is
// written only with the avionics on, yet a dead alternator on a flat
// battery shows as a voltage far below it.
constexpr double powered_volts = 10;

// A log column read straight into a token: token = column x factor + offset.
struct Direct {
  const char* column;
  uint32_t token;
  double factor = 1;
  double offset = 0;
};

constexpr Direct direct_columns[] = {
    {"IAS", 0x3D},                                      // knots
    {"VSpd", 0x22C, 1.0 / host::seconds_per_minute},          // feet per minute to per second
    {"Pitch", 0x4E},                                    // degrees, nose up positive
    {"Roll", 0x50},                                     // degrees, right wing down positive
    {"AltB", 0x4A},                                     // feet
    {"BaroA", 0x4C},                                    // inches of mercury
    {"E1 RPM", 0x186},                                  // the engine
    {"E1 RPM", 0x2BC},                                  // the propeller turns with it
    {"E1 MAP", 0x187, host::psf_per_inch_of_mercury},         // some installations only
    {"E1 FFlow", 0x27E, host::avgas_pounds_per_gallon},       // gallons to pounds per hour
    {"E1 OilT", 0x231, 1, host::rankine_at_zero_fahrenheit},  // °F to °R
    {"E1 OilP", 0x232, host::psf_per_psi},                    // psi to pounds per square foot
    {"FQtyL", 0x130},                                   // left tank feeds the front gauge
    {"FQtyR", 0x12F},                                   // right tank feeds the rear gauge
    {"volt1", 0x2F0},
    {"amp1", 0x2EF},
};

constexpr const char* cht_columns[] = {"E1 CHT1", "E1 CHT2", "E1 CHT3", "E1 CHT4", "E1 CHT5", "E1 CHT6"};
constexpr const char* egt_columns[] = {"E1 EGT1", "E1 EGT2", "E1 EGT3", "E1 EGT4", "E1 EGT5", "E1 EGT6"};

// The hottest cylinder's reading in each row, in degrees Rankine: the
// single-probe gauge's probe sits on the hottest cylinder.
std::vector<std::optional<double>> hottest_cylinder(const LogTable& table, size_t first, size_t count) {
  std::vector<std::optional<double>> values;
  for (const auto& row : table.cells) {
    std::optional<double> hottest;
    for (size_t i = first; i < first + count; ++i)
      if (row[i] && (!hottest || *row[i] > *hottest)) hottest = row[i];
    values.push_back(hottest ? std::optional<double>(host::rankine_of_fahrenheit(*hottest)) : std::nullopt);
  }
  return values;
}

// The heading's change, degrees a second, the short way round 360.
double heading_rate(double from, double to, double seconds) {
  const double change = std::remainder(to - from, 360.0);
  return change / seconds;
}

// From the headings of the rows on either side (one side at the ends, or
// where the other has no heading), positive turning right.
std::vector<std::optional<double>> turn_rates(const LogTable& table, size_t heading) {
  const size_t rows = table.cells.size();
  std::vector<std::optional<double>> values(rows);
  for (size_t row = 0; row < rows; ++row) {
    if (!table.cells[row][heading]) continue;
    const bool before = row > 0 && table.cells[row - 1][heading];
    const bool after = row + 1 < rows && table.cells[row + 1][heading];
    if (!before && !after) continue;
    const size_t from = before ? row - 1 : row;
    const size_t to = after ? row + 1 : row;
    values[row] = heading_rate(*table.cells[from][heading], *table.cells[to][heading],
                               table.times[to] - table.times[from]) *
                  turn_units_per_degree_a_second;
  }
  return values;
}

// The accelerometers log what pushes the airframe, in g along its axes:
// LatAc positive to the right, NormAc along the lift with gravity taken off,
// so 0 in level flight and on the ground; the load factor is 1 + NormAc.
// The ball hangs along the apparent gravity, against that push: too much
// right rudder yaws the nose right, the air pushes on the fuselage's left
// side, the airframe is pushed right and the ball swings left (the pilot
// steps on the ball, the left rudder, to centre it). Beyond the tube's ends,
// or under negative g, it rests at an end.
std::vector<std::optional<double>> ball_positions(const LogTable& table, size_t lateral, size_t normal) {
  std::vector<std::optional<double>> values;
  for (const auto& row : table.cells) {
    if (!row[lateral] || !row[normal]) {
      values.emplace_back();
      continue;
    }
    const double load_factor = 1 + *row[normal];
    const double degrees = std::atan2(-*row[lateral], load_factor) * 180 / std::numbers::pi;
    values.push_back(std::clamp(degrees * ball_units_per_degree, -ball_end, ball_end));
  }
  return values;
}

std::vector<std::optional<double>> bus_power(const LogTable& table, size_t volts) {
  std::vector<std::optional<double>> values;
  for (const auto& row : table.cells)
    values.push_back(row[volts] ? std::optional<double>(*row[volts] >= powered_volts ? 1 : 0) : std::nullopt);
  return values;
}

}  // namespace

bool is_flight_data_log(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text.starts_with("#airframe_info");
}

Timeline read_flight_data_log(std::string_view text, std::string_view name) {
  // The columns read, in this order; each derivation knows where its own stand.
  std::vector<std::string> wanted;
  const auto want = [&wanted](std::string_view column) {
    wanted.emplace_back(column);
    return wanted.size() - 1;
  };
  for (const Direct& direct : direct_columns) want(direct.column);
  const size_t first_cht = wanted.size();
  for (const char* column : cht_columns) want(column);
  const size_t first_egt = wanted.size();
  for (const char* column : egt_columns) want(column);
  const size_t heading = want("HDG");
  const size_t lateral = want("LatAc");
  const size_t normal = want("NormAc");
  const size_t volts = want("volt1");

  const LogTable table =
      read_log_table(text, name, ',', DecimalMark::point,
                     {.time = "Lcl Time", .format = LogTimeFormat::clock, .date = "Lcl Date"}, std::move(wanted));
  std::vector<TokenSeries> series;
  series.push_back({0x301, bus_power(table, volts)});
  for (size_t i = 0; i < std::size(direct_columns); ++i)
    series.push_back({direct_columns[i].token,
                      scaled_column(table, i, direct_columns[i].factor, direct_columns[i].offset)});
  series.push_back({0x19F, hottest_cylinder(table, first_cht, std::size(cht_columns))});
  series.push_back({0x237, hottest_cylinder(table, first_egt, std::size(egt_columns))});
  series.push_back({0x46, turn_rates(table, heading)});
  series.push_back({0x45, ball_positions(table, lateral, normal)});
  return timeline_of(table, series);
}

}  // namespace bench::timelines
