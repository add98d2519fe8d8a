// Flying a panel through a timeline: frame by frame, each frame's token
// values set panel-wide and its clicks made, one frame of every module run,
// the key events reacted to (running::FrameStep), and the picture taken.
// The timeline is the whole state: no cruise state is applied, and a token is
// left unset until its column's first value.
//
// A module's first draw after loading does some things once: it ends the
// power-on state its update set (until the next update sets it again), and
// some gauges announce a setting with a key event. Before the first picture
// the panel runs one settling frame at the start time, unpictured, so that
// these are behind it and frame 0 is a frame like any other.
#pragma once

#include <cmath>
#include <functional>

#include "render/gauge_image.h"
#include "running/live_panel.h"
#include "running/reactions.h"
#include "timelines/timeline.h"

namespace bench::flights {

// The moments a replay pictures: round((to - from) x rate / speed) frames,
// frame i at from + i x speed / rate. The video plays at `rate` frames a
// second, so `speed` seconds of flight pass in each of its seconds.
struct ReplayRange {
  static constexpr double largest_count = 1e15;  // far beyond any replay, well inside long long

  double from = 0;
  double to = 0;
  double rate = 30;   // frames per second of video
  double speed = 1;  // seconds of flight per second of video

  // None for a range that is empty, backwards or not finite.
  long long frames() const {
    const double count = (to - from) * rate / speed;
    return count >= 0.5 && count <= largest_count ? std::llround(count) : 0;
  }
  double time_of(long long frame) const { return from + static_cast<double>(frame) * speed / rate; }
};

// Calls `picture` with each frame's picture and number, in order. Throws
// GaugeNotFound for a click on a gauge the panel does not show; `note`
// hears of clicks that no click area took.
void replay(running::LivePanel& panel, const timelines::Timeline& timeline, const ReplayRange& range,
            const std::function<void(const render::GaugeImage& picture, long long frame)>& picture,
            const running::ReactionTable& reactions = {}, const std::function<void(const std::string&)>& note = {});

}  // namespace bench::flights
