/*
 * Runs every frame through one FlightFrames and hands over each picture once its frame has run. An
 * empty range still runs the settling frame, but no picture is given.
 */
#include "replay.h"

#include "flight_frames.h"

namespace bench::flights {

void replay(panels::LivePanel& panel, const Timeline& timeline, const ReplayRange& range,
            const std::function<void(const GaugeImage& picture, long long frame)>& picture,
            const ReactionTable& reactions, const std::function<void(const std::string&)>& note) {
  FlightFrames frames(panel, &timeline, reactions, note);
  frames.run_frame_at(range.from);  // the settling frame
  const long long count = range.frames();
  for (long long frame = 0; frame < count; ++frame) {
    frames.run_frame_at(range.time_of(frame));
    picture(panel.picture(), frame);
  }
}

}  // namespace bench::flights
