/*
 * Gives a frame the timeline's values and due clicks at the time last set by move_to.
 * next_due_click keeps returning the same click until click_made moves the index on, so the two
 * are called in turn. The panel and the timeline are held by reference and must outlive the
 * cursor.
 */
#include "running/timeline_cursor.h"

#include <fmt/format.h>

#include "running/gauge_places.h"

namespace bench::running {

TimelineCursor::TimelineCursor(running::LivePanel& panel, const timelines::Timeline& timeline, Note note)
    : panel_(panel), timeline_(timeline), note_(std::move(note)) {
  // Every click's gauge is looked up before the flight begins, so that a wrong one fails here with
  // its line and not midway.
  for (const timelines::TimelineClick& click : timeline_.clicks) {
    try {
      running::place_of(panel_, click.gauge);
    } catch (const running::GaugeNotFound& error) {
      throw running::GaugeNotFound(
          fmt::format("line {}: the click on {}: {}", click.line, click.gauge.module, error.what()));
    }
  }
}

const timelines::TimelineClick* TimelineCursor::next_due_click() const {
  // Looks no further than the first click not yet made, which relies on the clicks being in order
  // of time.
  if (next_click_ >= timeline_.clicks.size() || timeline_.clicks[next_click_].time > time_) return nullptr;
  return &timeline_.clicks[next_click_];
}

FrameSources TimelineCursor::sources(std::function<void()> before_frame) {
  return {.timeline = this,
          .click =
              [this](const timelines::TimelineClick& click, size_t place) {
                const bool taken = panel_.click(place, click.point);
                if (!taken && note_)
                  note_(fmt::format("line {}: the click at ({}, {}) on {} found no click area", click.line,
                                    click.point.x, click.point.y, click.gauge.module));
                return taken;
              },
          .before_frame = std::move(before_frame)};
}

}  // namespace bench::running
