// A picture as an encoder takes a raw video frame: rows of red, green, blue,
// alpha bytes, top row first, no padding, every pixel opaque (what the
// picture leaves transparent shows black, as on the simulator's screen).
#pragma once

#include <cstdint>
#include <vector>

#include "render/gauge_image.h"

namespace bench::flights {

// Fills `frame` (resized to width x height x 4 bytes) from `picture`.
void rgba_frame(const render::GaugeImage& picture, std::vector<uint8_t>& frame);

}  // namespace bench::flights
