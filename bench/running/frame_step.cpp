/*
 * Runs a panel for one frame and reports what came of it. Token values and due clicks go in first,
 * then the caller's hook, then the frame; the report is built from the sessions, and the reactions
 * work from that report. The order matters, because building the report also clears the sessions'
 * history.
 */
#include "running/frame_step.h"

#include <fmt/format.h>

#include "running/gauge_places.h"

namespace bench::running {

FrameStep::FrameStep(running::LivePanel& panel, const running::ReactionTable& reactions, Note note)
    : panel_(panel), reactions_(reactions), note_(std::move(note)) {}

FrameReport FrameStep::run(const FrameSources& sources) {
  // The feed goes first, so where the timeline sets the same token, the timeline's value is the
  // later one.
  for (const timelines::TokenValue& value : sources.feed) panel_.set_token(value.token, value.value);
  if (sources.timeline) {
    for (const timelines::TokenValue& value : sources.timeline->values()) panel_.set_token(value.token, value.value);
    make_due_clicks(sources);
  }
  if (sources.before_frame) sources.before_frame();
  panel_.run_frames(1, sources.deadline);
  FrameReport frame = report();
  react(frame);
  return frame;
}

void FrameStep::make_due_clicks(const FrameSources& sources) {
  while (const timelines::TimelineClick* click = sources.timeline->next_due_click()) {
    try {
      const size_t place = running::place_of(panel_, click->gauge);
      // Leaves without click_made(), so this click is not marked as done and the ones after it
      // wait too, which keeps their order.
      if (panel_.late(place)) return;
      if (sources.click) {
        sources.click(*click, place);
      } else {
        panel_.click(place, click->point);
      }
    } catch (const running::GaugeNotFound& error) {
      // A click whose gauge is not found is noted and then marked as made, so it cannot hold up
      // those behind it.
      if (note_) note_(fmt::format("line {}: the click on {}: {}", click->line, click->gauge.module, error.what()));
    }
    sources.timeline->click_made();
  }
}

FrameReport FrameStep::report() {
  FrameReport frame{.tokens = panel_.tokens()};
  for (const auto& module : panel_.modules()) {
    if (!module->session) continue;
    host::ModuleSession& session = *module->session;
    const model::PanelServices& services = session.services();
    // The values are a span over the session's last frame, not a copy; a module that is not
    // running gets an empty one.
    frame.modules.push_back(
        {.module = module.get(),
         .values = module->running() ? std::span(session.last_frame()) : std::span<const host::ElementValues>(),
         .placements = module->placements,
         .lookups = services.lookups(),
         .key_events = services.key_events(),
         .faults = services.faults(),
         .seconds = module->frame_seconds,
         .stale = module->stale,
         .failed = module->failure.has_value()});
    // Cleared only after the entry has been filled; react() takes the key events from the entry.
    session.clear_history();
  }
  return frame;
}

void FrameStep::react(const FrameReport& report) {
  for (const ModuleFrame& module : report.modules) {
    for (const model::KeyEvent& event : module.key_events) {
      if (const auto setting = running::reaction_to(reactions_, event, panel_.tokens()))
        panel_.set_token(setting->token, setting->value);
    }
  }
}

}  // namespace bench::running
