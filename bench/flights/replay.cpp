#include "replay.h"

namespace bench::flights {
namespace {

void run_frame_at(panels::LivePanel& panel, const Timeline& timeline, double time) {
  for (const TokenValue& value : timeline.values_at(time)) panel.set_token(value.token, value.value);
  panel.run_frames(1);
}

}  // namespace

void replay(panels::LivePanel& panel, const Timeline& timeline, const ReplayRange& range,
            const std::function<void(const GaugeImage& picture, long long frame)>& picture) {
  run_frame_at(panel, timeline, range.from);  // the settling frame
  const long long frames = range.frames();
  for (long long frame = 0; frame < frames; ++frame) {
    run_frame_at(panel, timeline, range.time_of(frame));
    picture(panel.picture(), frame);
  }
}

}  // namespace bench::flights
