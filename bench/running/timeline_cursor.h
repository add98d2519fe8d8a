// A timeline read at the moment its caller moves it to, as `replay` and
// `check` fly a panel through one: its values at that moment, and its clicks
// up to it not yet made (the first moment makes every click up to it, so
// that a flight started late has the state they left).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "running/frame_step.h"
#include "running/live_panel.h"
#include "timelines/timeline.h"

namespace bench::running {

class TimelineCursor final : public TimelineSource {
 public:
  using Note = std::function<void(const std::string&)>;

  // Throws flights::GaugeNotFound, naming the timeline's line, for a click
  // on a gauge the panel does not show. `note` hears of clicks that no
  // click area took.
  TimelineCursor(running::LivePanel& panel, const timelines::Timeline& timeline, Note note = {});

  void move_to(double time) { time_ = time; }

  std::vector<timelines::TokenValue> values() const override { return timeline_.values_at(time_); }
  const timelines::TimelineClick* next_due_click() const override;
  void click_made() override { ++next_click_; }

  // The frame's sources with this timeline: its clicks made on the panel,
  // those no click area takes noted.
  FrameSources sources(std::function<void()> before_frame = {});

 private:
  running::LivePanel& panel_;
  const timelines::Timeline& timeline_;
  Note note_;
  double time_ = 0;
  size_t next_click_ = 0;
};

}  // namespace bench::running
