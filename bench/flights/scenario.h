// A scenario: a panel flown through a timeline and scripted steps, with
// expectations of what its gauges show at given moments and snapshots of
// their pictures compared with golden PNGs. The format is a JSON object
// (docs/file-formats.md, "The scenario file"); this is the reading of it into checked
// values, every path made relative to the scenario file's folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/gauge_model.h"
#include "timelines/flight_time.h"
#include "timelines/gauge_ref.h"
#include "timelines/timeline.h"

namespace bench::flights {

// A scenario that cannot be run, with where and why:
// "takeoff.json:12:17: expect[2]: \"tolerance\" must be a number, not a string".
class ScenarioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An `at` written as text, a time such as 1:05:30 or 10:30:00 on the flight
// log's clock: the run places it in the timeline it reads (with a mapping
// given only then), and until then the entry's `at` is 0.
struct WrittenMoment {
  timelines::WrittenTime time;
  std::string named;  // "file:line:column: expect[2].at", for messages
};

struct ScenarioClick {
  timelines::GaugeRef gauge;
  model::Point point;  // in the gauge's own pixels
};

struct ScenarioStep {
  double at = 0;
  std::string where;  // "file:line:column", for messages
  std::optional<WrittenMoment> written_at;
  std::vector<timelines::TokenValue> set;
  std::optional<ScenarioClick> click;
};

enum class ExpectedKind { value, angle, hidden, picture, key_events };

struct Expectation {
  double at = 0;
  std::string where;
  std::optional<WrittenMoment> written_at;
  timelines::GaugeRef gauge;
  ExpectedKind kind = ExpectedKind::value;
  size_t element = 0;  // from 1, as run --json counts; 0 for key events
  size_t axis = 0;     // value: which of the element's values, from 0
  double expected = 0;  // value, angle, picture
  double tolerance = 0;
  bool hidden = false;
  std::vector<std::pair<uint32_t, uint32_t>> key_events;  // each sent at some point so far
};

struct Snapshot {
  double at = 0;
  std::string where;
  std::optional<WrittenMoment> written_at;
  timelines::GaugeRef gauge;
  std::filesystem::path golden;
  int tolerance = 0;  // per channel, 0 to 255
};

struct Scenario {
  std::filesystem::path file;
  std::filesystem::path panel;
  std::vector<std::filesystem::path> gauge_folders;
  double rate = 30;  // frames per second
  std::optional<std::filesystem::path> timeline;
  std::optional<timelines::Timeline> inline_timeline;  // "timeline_lines": the timeline in the scenario itself
  std::optional<std::filesystem::path> mapping;  // the timeline is a logger's CSV read through it
  std::vector<ScenarioStep> steps;
  std::vector<Expectation> expectations;
  std::vector<Snapshot> snapshots;
};

// `text` is the file's bytes, `file` its path: named in messages, and its
// folder the base of the paths inside. Throws ScenarioError.
Scenario read_scenario(std::string_view text, const std::filesystem::path& file);
// Throws ScenarioError, also when the file cannot be read.
Scenario read_scenario_file(const std::filesystem::path& file);

}  // namespace bench::flights
