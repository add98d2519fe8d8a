/*
 * Drives one cursor and one FrameStep through the range: move the cursor, run the frame on its
 * sources, hand over the picture.
 */
#include "flights/replay.h"

#include "running/frame_step.h"
#include "running/timeline_cursor.h"

namespace bench::flights {

void replay(running::LivePanel& panel, const timelines::Timeline& timeline, const ReplayRange& range,
            const std::function<void(const render::GaugeImage& picture, long long frame)>& picture,
            const running::ReactionTable& reactions, const std::function<void(const std::string&)>& note) {
  running::TimelineCursor cursor(panel, timeline, note);
  running::FrameStep step(panel, reactions);
  cursor.move_to(range.from);
  step.run(cursor.sources());  // the settling frame
  const long long count = range.frames();
  // An empty range pictures nothing, though the settling frame has run. From 0 to 1 at rate 30 and
  // speed 1 there are 30 frames, the last at 29/30.
  for (long long frame = 0; frame < count; ++frame) {
    cursor.move_to(range.time_of(frame));
    step.run(cursor.sources());
    picture(panel.picture(), frame);
  }
}

}  // namespace bench::flights
