// A recording of the live panel: the tokens each frame ran with, the clicks
// and key events, and the moments marked, timed in seconds from the frame
// the recording started at. The tokens and clicks come back as a timeline CSV
// that read_timeline reads (a row for each frame in which something changed,
// a `#!click` line before the row of the frame that took the click), the
// clicks and key events also as JSON (superseded by the timeline's clicks;
// both formats in docs/http-api.md).
//
// A continuous token that jumps after standing still gets a row with its old
// value one frame before the jump, so that playing the timeline does not ramp
// it over the time it stood still; switch-like tokens hold by themselves.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/gauge_model.h"
#include "model/panel_services.h"
#include "server/shared_log.h"
#include "timelines/gauge_ref.h"

namespace bench::server {

// Under the 16 MiB a timeline sent to the server may have.
inline constexpr size_t largest_timeline_csv = 15 * 1024 * 1024;
inline constexpr size_t largest_event_count = 100'000;

// The cells a frame's row gives, in the order of their tokens (a list, not a
// map: an hour's recording holds a million cells or more).
struct RecordedRow {
  uint64_t frame;
  std::vector<std::pair<uint32_t, double>> cells;
};

// A click or a key event, as the events' JSON gives it (a struct, not JSON:
// a recording may hold a hundred thousand).
struct RecordedEvent {
  enum class Kind { click, key_event } kind;
  uint64_t frame;  // that took the click, or that sent the key event
  double time;
  std::string module;
  size_t place = 0;  // a click's: its place in the panel, and as files name it
  timelines::GaugeRef gauge{};
  model::Point point{};
  bool taken = false;
  model::KeyEvent key{};       // a key event's
  std::string key_name;  // empty when the catalogue has none
};

// A gauge element's value at a marked moment: `values[axis]` of the module's
// element (from 1) as its last frame gave it.
struct MarkedValue {
  timelines::GaugeRef gauge;
  size_t element = 0;
  size_t axis = 0;
  double value = 0;
};

struct RecordedMark {
  uint64_t frame;  // the latest frame run when it was marked: the one the page showed
  std::vector<MarkedValue> values;
};

// A recording as it stood when it was asked for, written out from there
// without the recorder (and outside the lock the recorder is kept under).
struct RecordingSnapshot {
  double rate;
  uint64_t first_frame;
  uint64_t last_frame;  // the latest frame recorded, or the one it stopped at
  std::vector<uint32_t> columns;
  SharedLog<RecordedRow>::Pieces rows;
  SharedLog<RecordedEvent>::Pieces events;
  std::vector<RecordedMark> marks;

  double time_of(uint64_t frame) const { return static_cast<double>(frame - first_frame) / rate; }
  std::string timeline_csv() const;
  nlohmann::ordered_json events_json() const;
};

class FlightRecorder {
 public:
  explicit FlightRecorder(double rate, size_t largest_csv = largest_timeline_csv,
                          size_t largest_events = largest_event_count)
      : rate_(rate), largest_csv_(largest_csv), largest_events_(largest_events) {}

  // Starts afresh, with the tokens as they are after `frame`; drops any earlier recording.
  void start(uint64_t frame, const std::map<uint32_t, double>& tokens);
  // Ends the recording at `frame`; what was recorded stays for the downloads.
  void stop(uint64_t frame);
  bool active() const { return active_; }
  // Whether it stopped by itself, at its bounds.
  bool full() const { return full_; }
  bool empty() const { return !started_; }

  // The tokens after `frame` has run: a row when any changed.
  void note_tokens(uint64_t frame, const std::map<uint32_t, double>& tokens);
  // A click the next frame (`frame`) handles.
  void note_click(uint64_t frame, size_t place, const timelines::GaugeRef& gauge, const std::string& module, model::Point point,
                  bool taken);
  void note_key_event(uint64_t frame, const std::string& module, model::KeyEvent event, const std::string& name);

  // Marks the moment of `mark.frame` while recording; false when not recording.
  bool mark(RecordedMark mark);

  RecordingSnapshot snapshot() const;
  // Changes whenever what the downloads would hold does: the same number,
  // the same files.
  uint64_t version() const { return version_; }
  std::string timeline_csv() const { return snapshot().timeline_csv(); }
  nlohmann::ordered_json events_json() const { return snapshot().events_json(); }
  // For GET /api/state: {"active": ..., "time": ..., "rows": ..., "events": ..., "marks": ..., "full": ...}.
  nlohmann::ordered_json status_json(uint64_t frame) const;

 private:
  double time_of(uint64_t frame) const { return static_cast<double>(frame - first_frame_) / rate_; }
  void add_cell(uint64_t frame, uint32_t token, double value);
  // Stops it at `frame` when it has reached its bounds.
  void stop_when_full(uint64_t frame);

  double rate_;
  size_t largest_csv_;
  size_t largest_events_;
  uint64_t version_ = 0;
  bool started_ = false;
  bool active_ = false;
  bool full_ = false;
  uint64_t first_frame_ = 0;
  uint64_t last_frame_ = 0;                              // the latest frame recorded, or the one it stopped at
  std::map<uint32_t, double> values_;                    // each token's latest value
  std::map<uint32_t, uint64_t> changed_at_;              // the frame of each token's latest change
  SharedLog<RecordedRow> rows_;                          // in the order of their frames
  SharedLog<RecordedEvent> events_;
  std::vector<RecordedMark> marks_;  // few: a person marks them
  std::map<uint32_t, size_t> columns_;  // each token's column, and its name's length
  size_t cell_bytes_ = 0;               // the cells' text, all rows
};

}  // namespace bench::server
