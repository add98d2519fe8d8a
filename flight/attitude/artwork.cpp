// Artwork of Tarvik_Attitude: the backdrop disc 0x100, the bank ring 0x1400
// with the mask 0x1401 that holds the instrument's fixed face, and the horizon
// card 0x1200 with its window mask 0x1201. Both layers turn about the texture
// centre (171, 168).
#include "gauge/artwork.h"

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <numbers>

#include "gauge/paint.h"

namespace gauge::attitude_artwork {
namespace {

namespace colours = paint::colours;
using paint::Colour;
using paint::Point;

constexpr int width = 342;
constexpr int height = 338;
constexpr Point texture_centre = paint::pixel(171, 168);

constexpr Colour sky{72, 142, 212};
constexpr Colour ground{128, 84, 46};
constexpr Colour ring_grey{52, 52, 56};
constexpr Colour pitch_dark{24, 34, 64};
constexpr Colour fixture_dark{38, 38, 42};
constexpr Colour fixture_edge{28, 28, 30};

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

void ellipse_path(cairo_t* cr, Point centre, double radius_x, double radius_y) {
  cairo_new_path(cr);
  cairo_save(cr);
  cairo_translate(cr, centre.x, centre.y);
  cairo_scale(cr, radius_x, radius_y);
  cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
  cairo_restore(cr);
}

// The backdrop: a flat near-black disc, x 19 to 327, y 14 to 321.
constexpr Colour backdrop_grey{5, 5, 5};

void paint_backdrop(cairo_t* cr) {
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  ellipse_path(cr, {173.5, 168}, 154.5, 154);
  paint::fill_path(cr, backdrop_grey);
}

// The bank ring: a disc, x 25 to 319 and y 25 to 319, with a dark annulus
// carrying the bank marks round a sky-and-ground face.
//
// Wherever the horizon card does not cover it the ring shows, and its face
// has its horizon fixed through the turning point while the card's moves
// with pitch (straight down the window whatever the bank, so that a banked
// card also slides along the ring's horizon). A face as wide as the card
// shows a second horizon beside the card, or ground above the card's
// horizon, from about 5 degrees of pitch at steep bank. This face stays
// wholly behind the card up to 20 degrees of pitch either way at any bank,
// so that beyond the card only the ring's plain grey shows; further out it
// peeps above the card as sky or below it as ground, and its own horizon
// shows only past about 27 degrees of pitch at steep bank.
constexpr Point ring_disc_centre = {172.5, 172.5};
constexpr double ring_disc_radius = 147.5;
constexpr double face_radius = 30;
constexpr double ring_horizon = 176;  // the face's sky ends with row 175, its ground starts on row 176
constexpr double marks_inner = 107;   // inner ends of the bank marks, just outside the card's window

void paint_bank_ring(cairo_t* cr) {
  paint::fill_disc(cr, ring_disc_centre, ring_disc_radius, ring_grey);
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_arc(cr, texture_centre.x, texture_centre.y, face_radius, 0, 2 * std::numbers::pi);
  cairo_clip(cr);
  paint::fill_rectangle(cr, 0, 0, width, ring_horizon, sky);
  paint::fill_rectangle(cr, 0, ring_horizon, width, height - ring_horizon, ground);
  cairo_restore(cr);

  // Bank marks on the upper half, about the turning point: short at 10 and
  // 20 degrees, long at 30 and 60, a bar at 90, a large triangle at the top.
  const paint::Mark short_mark{.outer_radius = marks_inner + 14, .length = 14, .width = 3};
  const paint::Mark long_mark{.outer_radius = marks_inner + 26, .length = 26, .width = 3.5};
  const paint::Mark bar{.outer_radius = marks_inner + 30, .length = 30, .width = 5};
  for (double side : {-1.0, 1.0}) {
    for (double bank : {10.0, 20.0}) paint::mark(cr, texture_centre, side * bank, short_mark);
    for (double bank : {30.0, 60.0}) paint::mark(cr, texture_centre, side * bank, long_mark);
    paint::mark(cr, texture_centre, side * 90, bar);
  }
  const Point apex = paint::polar(texture_centre, 0, marks_inner);
  const Point left = paint::polar(texture_centre, -5, marks_inner + 28);
  const Point right = paint::polar(texture_centre, 5, marks_inner + 28);
  cairo_new_path(cr);
  cairo_move_to(cr, apex.x, apex.y);
  cairo_line_to(cr, left.x, left.y);
  cairo_line_to(cr, right.x, right.y);
  cairo_close_path(cr);
  paint::fill_path(cr, colours::marking);
}

// The fixed face, shared by the ring's mask (which paints it) and the card's
// mask (which cuts it out, so that the card never covers it).
constexpr double window_bottom = 254;  // the lower plate covers the dial from here down

void index_path(cairo_t* cr) {  // x 163 to 179, y 65 to 94
  cairo_new_path(cr);
  cairo_move_to(cr, 171.5, 65);
  cairo_line_to(cr, 180, 95);
  cairo_line_to(cr, 163, 95);
  cairo_close_path(cr);
}

void pedestal_path(cairo_t* cr) {
  cairo_new_path(cr);
  cairo_move_to(cr, 167.5, 180);
  cairo_line_to(cr, 175.5, 180);
  cairo_line_to(cr, 192, window_bottom + 1);
  cairo_line_to(cr, 151, window_bottom + 1);
  cairo_close_path(cr);
}

void wings_path(cairo_t* cr) {  // x 101 to 240, y 172 to 182
  cairo_new_path(cr);
  cairo_rectangle(cr, 101, 175, 50, 5);
  cairo_rectangle(cr, 191, 175, 50, 5);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 171.5, 177.5, 5.5, 0, 2 * std::numbers::pi);
}

// The white fixtures have a thin dark rim inside their outline, so that
// their soft edges read as a clean border over sky and ground alike.
void paint_white_fixture(cairo_t* cr, void (*fixture_path)(cairo_t*)) {
  fixture_path(cr);
  paint::fill_path(cr, fixture_edge);
  cairo_save(cr);
  fixture_path(cr);
  cairo_clip_preserve(cr);
  paint::set_colour(cr, colours::marking);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 2.4);
  paint::set_colour(cr, fixture_edge);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void paint_fixtures(cairo_t* cr) {
  pedestal_path(cr);
  paint::fill_path(cr, fixture_dark);
  paint_white_fixture(cr, wings_path);
  paint_white_fixture(cr, index_path);
}

void paint_bank_ring_mask(cairo_t* cr) {
  constexpr double window_radius = 141;
  paint::dial_case(cr, {.centre = texture_centre, .face_radius = window_radius, .face = colours::mask_window});

  // The lower plate with its adjusting knob, inside the bezel.
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_arc(cr, texture_centre.x, texture_centre.y, window_radius + 0.5, 0, 2 * std::numbers::pi);
  cairo_clip(cr);
  paint::fill_rectangle(cr, 0, window_bottom, width, height - window_bottom, fixture_dark);
  paint::fill_rectangle(cr, 0, window_bottom, width, 2, colours::bezel);
  cairo_restore(cr);
  const Point knob = {171.5, 289};
  paint::fill_disc(cr, knob, 15, {90, 90, 94});
  paint::fill_disc(cr, knob, 11, {60, 60, 64});
  paint::fill_rectangle(cr, knob.x - 1.5, knob.y - 9, 3, 18, {110, 110, 114});

  paint_fixtures(cr);
}

// The horizon card: an oval, x 61 to 282 and y 78 to 273, sky over ground,
// the horizon a white line on rows 174 to 176.
constexpr Point card_centre = {172, 176};
constexpr double card_radius_x = 111;
constexpr double card_radius_y = 98;
constexpr double card_horizon = 175.5;
constexpr double pitch_step = 12.5;  // pixels between pitch marks

void paint_horizon_card(cairo_t* cr) {
  // A hard edge: a soft one would darken into a rim round the card.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  ellipse_path(cr, card_centre, card_radius_x, card_radius_y);
  cairo_clip(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  paint::fill_rectangle(cr, 0, 0, width, card_horizon, sky);
  paint::fill_rectangle(cr, 0, card_horizon, width, height - card_horizon, ground);

  // Perspective lines on the ground, converging on the middle of the horizon.
  for (double spread : {-150.0, -80.0, -35.0, 0.0, 35.0, 80.0, 150.0}) {
    cairo_new_path(cr);
    cairo_move_to(cr, texture_centre.x, card_horizon);
    cairo_line_to(cr, texture_centre.x + spread, card_horizon + 100);
    cairo_set_line_width(cr, 1.5);
    paint::set_colour(cr, colours::marking);
    cairo_stroke(cr);
  }
  paint::fill_rectangle(cr, 0, card_horizon - 1.5, width, 3, colours::marking);

  // Four marks each side of the horizon: dark above (long first), white below (short first).
  for (int step = 1; step <= 4; ++step) {
    const bool long_above = step % 2 == 1;
    const double above_half = long_above ? 26 : 13;
    const double below_half = long_above ? 13 : 26;
    paint::fill_rectangle(cr, texture_centre.x - above_half, card_horizon - step * pitch_step - 1, 2 * above_half, 2,
                          pitch_dark);
    paint::fill_rectangle(cr, texture_centre.x - below_half, card_horizon + step * pitch_step - 1, 2 * below_half, 2,
                          colours::marking);
  }
}

// The card's window: the inner disc of the dial (x 63 to 280, top at y 65)
// down to the lower plate, less the index and the miniature aircraft: less
// every pixel the ring's mask paints, soft edges included, and no more. One
// pixel more would show the ring in an outline round the fixtures, one less
// would lay the card over their edges.
void paint_horizon_card_mask(cairo_t* cr) {
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, width, window_bottom);
  cairo_clip(cr);
  paint::fill_disc(cr, {172, 174}, 109, colours::mask_window);
  cairo_restore(cr);

  const std::unique_ptr<cairo_surface_t, SurfaceDeleter> ring_mask{
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)};
  {
    const std::unique_ptr<cairo_t, ContextDeleter> ring_mask_cr{cairo_create(ring_mask.get())};
    paint_bank_ring_mask(ring_mask_cr.get());
  }
  cairo_surface_flush(ring_mask.get());
  const unsigned char* data = cairo_image_surface_get_data(ring_mask.get());
  const int stride = cairo_image_surface_get_stride(ring_mask.get());
  constexpr std::uint32_t opaque_window = 0xFF010101;  // the window colour, opaque
  cairo_new_path(cr);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x)
      if (row[x] != opaque_window) cairo_rectangle(cr, x, y, 1, 1);
  }
  paint::clear_path(cr);
}

const artwork::Registration registration{GAUGE_ARTWORK_DIRECTORY,
                                         {
                                             {.number = 0x100,
                                              .what = "backdrop",
                                              .width = width,
                                              .height = height,
                                              .colours = 2,
                                              .paint = paint_backdrop,
                                              .exact_colours = {backdrop_grey}},
                                             {.number = 0x1400,
                                              .what = "bank_ring",
                                              .width = width,
                                              .height = height,
                                              .colours = 256,
                                              .paint = paint_bank_ring,
                                              .exact_colours = {sky, ground}},
                                             {.number = 0x1401,
                                              .what = "bank_ring_mask",
                                              .width = width,
                                              .height = height,
                                              .colours = 256,
                                              .paint = paint_bank_ring_mask},
                                             {.number = 0x1200,
                                              .what = "horizon_card",
                                              .width = width,
                                              .height = height,
                                              .colours = 256,
                                              .paint = paint_horizon_card,
                                              .exact_colours = {sky, ground}},
                                             {.number = 0x1201,
                                              .what = "horizon_card_mask",
                                              .width = width,
                                              .height = height,
                                              .colours = 2,
                                              .paint = paint_horizon_card_mask},
                                         }};

}  // namespace
}  // namespace gauge::attitude_artwork
