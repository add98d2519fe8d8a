/*
 * Flies a panel one frame at a time, feeding it a timeline and answering the key events its
 * modules send. The constructor finds the place of each click, so click_places_ runs parallel to
 * the timeline's clicks and next_click_ indexes both. The panel, timeline and reactions are not
 * owned and must outlive the object.
 */
#include "flight_frames.h"

#include <fmt/format.h>

#include "gauge_places.h"

namespace bench::flights {

FlightFrames::FlightFrames(panels::LivePanel& panel, const Timeline* timeline, const ReactionTable& reactions,
                           Note note)
    : panel_(panel), timeline_(timeline), reactions_(reactions), note_(std::move(note)) {
  if (!timeline_) return;
  for (const TimelineClick& click : timeline_->clicks) {
    try {
      click_places_.push_back(place_of(panel_, click.gauge));
    } catch (const GaugeNotFound& error) {
      throw GaugeNotFound(fmt::format("line {}: the click on {}: {}", click.line, click.gauge.module, error.what()));
    }
  }
}

void FlightFrames::run_frame_at(double time, const std::function<void()>& before_frame) {
  if (timeline_) {
    for (const TokenValue& value : timeline_->values_at(time)) panel_.set_token(value.token, value.value);
    // Stops at the first later click, so the clicks must be in time order. With clicks at 1, 2.5
    // and 4, a first frame at 3 makes two and leaves next_click_ at 2.
    for (; next_click_ < timeline_->clicks.size() && timeline_->clicks[next_click_].time <= time; ++next_click_) {
      const TimelineClick& click = timeline_->clicks[next_click_];
      if (!panel_.click(click_places_[next_click_], click.point) && note_)
        note_(fmt::format("line {}: the click at ({}, {}) on {} found no click area", click.line, click.point.x,
                          click.point.y, click.gauge.module));
    }
  }
  if (before_frame) before_frame();
  panel_.run_frames(1);
  // Tokens set here come after the frame, so they can affect the next one at the earliest.
  react_to_key_events();
}

// The key events each module sent in the frame: its sessions keep all it
// sent, the new ones follow those already seen.
void FlightFrames::react_to_key_events() {
  for (const auto& module : panel_.modules()) {
    if (!module->session) continue;
    const auto& sent = module->session->services().key_events();
    // A module met for the first time starts at 0, as the map creates its count.
    size_t& seen = key_events_seen_[module.get()];
    for (; seen < sent.size(); ++seen) {
      if (const auto setting = reaction_to(reactions_, sent[seen], panel_.tokens()))
        panel_.set_token(setting->token, setting->value);
    }
  }
}

}  // namespace bench::flights
