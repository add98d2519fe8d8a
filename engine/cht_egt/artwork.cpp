// Artwork of Tarvik_CHT_EGT: the dial 0x2000 and the common needle, twice
// (0x2100, 0x2200).
#include "gauge/artwork.h"

#include "engine/dial_artwork.h"

namespace {

using namespace gauge;
using namespace gauge::engine_artwork;

constexpr Point pivot = paint::pixel(175, 167);

// Left half: cylinder heads, 0 to 300 degrees Celsius in fifties, all marks
// of one length, numbered in tens at the hundreds; red from 250.
const Scale cht_scale{
    .pivot = pivot,
    .first_value = 0,
    .last_value = 300,
    .first_degrees = 209.4,
    .last_degrees = 330.0,
    .step = 50,
    .long_every = 50,
    .numeral_every = 100,
    .numeral_unit = 10,
    .arcs = {{.from = 250, .to = 300, .colour = colours::arc_red}},
};

// Right half: exhaust gas, 0 to 650 degrees Celsius rising counter-clockwise
// from the lower right, numbered in hundreds; red from 600.
const Scale egt_scale{
    .pivot = pivot,
    .first_value = 0,
    .last_value = 650,
    .first_degrees = 156.3,
    .last_degrees = 24.6,
    .turn = Turn::counter_clockwise,
    .step = 50,
    .long_every = 100,
    .numeral_every = 100,
    .numeral_unit = 100,
    .arcs = {{.from = 600, .to = 650, .colour = colours::arc_red}},
};

void paint_cht_egt_dial(cairo_t* cr) {
  paint_case(cr, pivot, colours::dark_face);
  paint_scale(cr, cht_scale);
  paint_scale(cr, egt_scale);
  paint_centre_mark(cr, pivot);
  // No needle ever enters the wedge at the top, between CHT 300 and EGT 650,
  // nor the one at the bottom, between EGT 0 and CHT 0: the EGT legend
  // stands in the first, inside the upper end of the EGT scale, and the CHT
  // legend in the second, inside the lower end of the CHT scale. At the top
  // it lies above the 30 and the 6 that flank the wedge, so that no line of
  // it reads on from a numeral ("30 °C").
  paint_legends(cr, {{"EGT", {pivot.x - 4, pivot.y - 128}},
                     {"°C x100", {pivot.x - 4, pivot.y - 109}, colours::legend_blue},
                     {"°C", {pivot.x - 4, pivot.y + 62}, colours::legend_blue},
                     {"x10", {pivot.x - 4, pivot.y + 82}, colours::legend_blue},
                     {"CHT", {pivot.x - 4, pivot.y + 102}}});
}

const artwork::Registration registration{GAUGE_ARTWORK_DIRECTORY,
                                         {
                                             {.number = 0x2000,
                                              .what = "dial",
                                              .width = dial_width,
                                              .height = dial_height,
                                              .paint = paint_cht_egt_dial,
                                              .exact_colours = {colours::dark_face}},
                                             artwork::common_needle(0x2100),
                                             artwork::common_needle(0x2200),
                                         }};

}  // namespace
