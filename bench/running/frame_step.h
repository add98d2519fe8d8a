// One frame of a running panel, the same for every caller: `serve` on its
// clock, `replay` and `check` along a timeline, the benchmarks. In order:
// a live feed's latest values, a timeline's values at the frame's time over
// them and its clicks due, whatever the caller does just before the frame
// (a scenario's steps), one frame of every module, then what each module did
// in it (the frame report), the reactions to the key events it sent (set
// for the next frame, over which a timeline's values go again) and its
// history forgotten, so that a panel run for hours hoards nothing.
//
// A click on a module whose frames are late waits, and the clicks after it,
// for a frame where it has caught up: a timeline's clicks are made all, in
// order. Without a deadline no module is ever late.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "render/element_placement.h"
#include "running/live_panel.h"
#include "running/reactions.h"
#include "timelines/timeline.h"

namespace bench::running {

// Where a frame's timeline values and clicks come from: a timeline read at
// the frame's time (TimelineCursor), or the one `serve` plays on its clock.
class TimelineSource {
 public:
  virtual ~TimelineSource() = default;
  // The values now, in column order.
  virtual std::vector<timelines::TokenValue> values() const = 0;
  // The first click its time has reached that is not made yet; null when
  // none is due. It stays due until click_made() says it was made.
  virtual const timelines::TimelineClick* next_due_click() const = 0;
  virtual void click_made() = 0;
};

struct FrameSources {
  std::vector<timelines::TokenValue> feed;  // a live feed's latest values, set first
  TimelineSource* timeline = nullptr;
  // Makes a timeline's click on the place it names; returns whether a click
  // area took it. Nothing: the panel's own click.
  std::function<bool(const timelines::TimelineClick& click, size_t place)> click;
  std::function<void()> before_frame;
  // A module that has not answered by then keeps its last frame, stale;
  // nothing: every module's frame is waited for.
  std::optional<std::chrono::steady_clock::time_point> deadline;
};

// What one module did in the frame. The spans show the module's own state
// and hold until the panel next changes (a frame, a restart, a new layout).
struct ModuleFrame {
  const running::LiveModule* module = nullptr;
  std::span<const host::ElementValues> values;  // each element's, as the frame left them
  std::span<const render::Placement> placements;
  std::vector<uint32_t> lookups;     // the tokens it looked up, in order, repeats kept
  std::vector<model::KeyEvent> key_events;  // those it sent, in order
  std::vector<std::string> faults;   // those it reported
  std::optional<double> seconds;     // the processor time its frame took, when it can be told
  bool stale = false;                // late: the values and placements are of an earlier frame
  bool failed = false;               // it can no longer be shown
};

struct FrameReport {
  std::map<uint32_t, double> tokens;  // as the frame ran with them, before the reactions
  std::vector<ModuleFrame> modules;   // those that have a session, in the panel's order
};

class FrameStep {
 public:
  using Note = std::function<void(const std::string&)>;

  // `note` hears of timeline clicks on a gauge the panel no longer shows,
  // which are passed over.
  FrameStep(running::LivePanel& panel, const running::ReactionTable& reactions, Note note = {});

  FrameReport run(const FrameSources& sources = {});

 private:
  void make_due_clicks(const FrameSources& sources);
  FrameReport report();
  void react(const FrameReport& report);

  running::LivePanel& panel_;
  const running::ReactionTable& reactions_;
  Note note_;
};

}  // namespace bench::running
