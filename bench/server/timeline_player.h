// A timeline played on the live panel: its time moves with the frames at the
// chosen speed while it plays, and each frame takes the timeline's values at
// that time instead of the user's, and the timeline's clicks are made as its
// time reaches them, as replay and check make them (a seek passes over those
// before it). It is loaded
// paused at its start, and stops at its end; play from the end starts it over.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "running/frame_step.h"
#include "timelines/flight_time.h"
#include "timelines/timeline.h"

namespace bench::server {

// A playback command the player cannot take: "the speed must be from 0.25 to 4, not 9".
class PlaybackError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class TimelinePlayer final : public running::TimelineSource {
 public:
  static constexpr double slowest = 0.25;
  static constexpr double fastest = 4;

  // `name`: where it came from, to show (a file name).
  void load(timelines::Timeline timeline, std::string name);
  void unload() { timeline_.reset(); }
  bool loaded() const { return timeline_.has_value(); }

  // Each throws PlaybackError when nothing is loaded or the number is out of range.
  void play();
  void pause();
  void seek(double time);  // clamped to the timeline's start and end
  // The timeline's time that `written` names; throws flights::FlightTimeError
  // when it is not within the timeline.
  double time_of(const timelines::WrittenTime& written) const;
  void set_speed(double speed);

  // One frame of `seconds` passes: the time moves on while playing.
  void advance(double seconds);
  // The timeline's values now; nothing when none is loaded.
  std::vector<timelines::TokenValue> values() const override;
  // The first click its time has reached that is not made yet; null when
  // none is due. It stays due until click_made() says it was made.
  const timelines::TimelineClick* next_due_click() const override;
  void click_made() override { ++next_click_; }
  // {"loaded": true, "name": ..., "playing": ..., "time": ..., "start": ..., "end": ..., "speed": ...,
  // "tokens": [the tokens it sets], and for a log that kept a clock "start_clock": its time of day
  // at start, in seconds after midnight}, or {"loaded": false, "speed": ...}.
  nlohmann::ordered_json json() const;

 private:
  const timelines::Timeline& timeline() const;

  std::optional<timelines::Timeline> timeline_;
  std::string name_;
  bool playing_ = false;
  // The first click not yet made: those before the time it was loaded, sought
  // or started over at count as made.
  void skip_clicks_before_now();

  double time_ = 0;
  double speed_ = 1;
  size_t next_click_ = 0;
};

}  // namespace bench::server
