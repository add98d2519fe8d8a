// A panel flown frame by frame as `replay` and `check` fly it, and as the
// live panel does: before each frame the timeline's values at its time and
// its clicks due (those up to that time not yet made; the first frame makes
// every click up to its time, so that a flight started late has the state
// they left), the frame, then the reactions to the key events the modules
// sent in it (the same table as `serve`'s).
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "live_panel.h"
#include "reactions.h"
#include "timeline.h"

namespace bench::flights {

class FlightFrames {
 public:
  using Note = std::function<void(const std::string&)>;

  // Throws GaugeNotFound, naming the timeline's line, for a click on a gauge
  // the panel does not show. `note` hears of clicks that no click area took.
  FlightFrames(panels::LivePanel& panel, const Timeline* timeline, const ReactionTable& reactions, Note note = {});

  // One frame at `time`; `before_frame` runs after the timeline has given its
  // values and clicks, just before the frame (a scenario's steps).
  void run_frame_at(double time, const std::function<void()>& before_frame = {});

 private:
  void react_to_key_events();

  panels::LivePanel& panel_;
  const Timeline* timeline_;
  const ReactionTable& reactions_;
  Note note_;
  std::vector<size_t> click_places_;  // each click's place in the panel
  size_t next_click_ = 0;
  std::map<const panels::LiveModule*, size_t> key_events_seen_;
};

}  // namespace bench::flights
