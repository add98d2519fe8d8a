// Artwork of the aircraft's main panel: panel_background.bmp, the main
// window's background.
#include "aircraft/panel/artwork.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string_view>
#include <vector>

#include "aircraft/panel/instrument_places.h"
#include "gauge/paint.h"

namespace gauge::panel_artwork {
namespace {

using aircraft::main_panel_height;
using aircraft::main_panel_width;
using paint::Colour;
using paint::Point;

constexpr Colour panel_black{34, 34, 37};  // the crackle finish's mean
constexpr Colour glareshield{21, 21, 23};  // padded vinyl
constexpr Colour placard_plate{12, 12, 13};
constexpr Colour placard_ink{232, 232, 224};

constexpr int glareshield_height = 30;
constexpr int seam_x = 874;  // between the flight and the engine sub-panels
constexpr double gauge_case_width = 342;
constexpr double case_centre_from_bottom = 169;  // a round case's centre, above its bitmap's bottom row
constexpr double bezel_radius = 164;

// Noise from a hash of whole-numbered lattice points: the same on every run
// and machine, with no library generator behind it.
double lattice(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFF) / 65535.0;
}

double smooth(double t) {
  return t * t * (3 - 2 * t);
}

// Value noise of the given period in pixels, 0 to 1.
double noise(double x, double y, double period, uint32_t seed) {
  const double u = x / period;
  const double v = y / period;
  const int i = static_cast<int>(std::floor(u));
  const int j = static_cast<int>(std::floor(v));
  const double fu = smooth(u - i);
  const double fv = smooth(v - j);
  const double top = lattice(i, j, seed) + (lattice(i + 1, j, seed) - lattice(i, j, seed)) * fu;
  const double bottom = lattice(i, j + 1, seed) + (lattice(i + 1, j + 1, seed) - lattice(i, j + 1, seed)) * fu;
  return top + (bottom - top) * fv;
}

// The wrinkles of a crackle finish: sharp ridges where the noise crosses its middle.
double wrinkle_height(double x, double y) {
  const double coarse = 1 - std::abs(2 * noise(x, y, 9, 1) - 1);
  const double fine = 1 - std::abs(2 * noise(x, y, 4, 2) - 1);
  return std::pow(coarse, 4) + 0.6 * std::pow(fine, 4);
}

uint8_t level(double value) {
  return static_cast<uint8_t>(std::clamp(std::lround(value), 1L, 255L));
}

// Every pixel of the panel: its finish's wrinkles lit from the upper left,
// with a fine grain, the glareshield's vinyl in a finer grain.
void paint_finish(cairo_t* cr) {
  cairo_surface_t* target = cairo_get_target(cr);
  cairo_surface_flush(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  for (int y = 0; y < main_panel_height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < main_panel_width; ++x) {
      Colour base = panel_black;
      double light = 0;
      if (y < glareshield_height) {
        base = glareshield;
        light = 5 * (noise(x, y, 2, 3) - 0.5);
      } else {
        const double slope = wrinkle_height(x - 1, y - 1) - wrinkle_height(x + 1, y + 1);
        light = 9 * slope + 4 * (lattice(x, y, 4) - 0.5);
      }
      const uint32_t red = level(base.red + light);
      const uint32_t green = level(base.green + light);
      const uint32_t blue = level(base.blue + light * 1.05);
      row[x] = 0xFF000000u | red << 16 | green << 8 | blue;
    }
  }
  cairo_surface_mark_dirty(target);
}

// Light falling from above: the top of the panel a little brighter, its
// bottom in the shade of the pilot's knees.
void paint_lighting(cairo_t* cr) {
  const std::unique_ptr<cairo_pattern_t, decltype(&cairo_pattern_destroy)> fall{
      cairo_pattern_create_linear(0, glareshield_height, 0, main_panel_height), cairo_pattern_destroy};
  cairo_pattern_add_color_stop_rgba(fall.get(), 0, 1, 1, 1, 0.05);
  cairo_pattern_add_color_stop_rgba(fall.get(), 0.5, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgba(fall.get(), 1, 0, 0, 0, 0.22);
  cairo_rectangle(cr, 0, glareshield_height, main_panel_width, main_panel_height - glareshield_height);
  cairo_set_source(cr, fall.get());
  cairo_fill(cr);
}

// The glareshield's rolled lower edge, and the shadow it casts on the panel.
void paint_glareshield_edge(cairo_t* cr) {
  const std::unique_ptr<cairo_pattern_t, decltype(&cairo_pattern_destroy)> shadow{
      cairo_pattern_create_linear(0, glareshield_height, 0, glareshield_height + 22), cairo_pattern_destroy};
  cairo_pattern_add_color_stop_rgba(shadow.get(), 0, 0, 0, 0, 0.75);
  cairo_pattern_add_color_stop_rgba(shadow.get(), 1, 0, 0, 0, 0);
  cairo_rectangle(cr, 0, glareshield_height, main_panel_width, 22);
  cairo_set_source(cr, shadow.get());
  cairo_fill(cr);

  const std::unique_ptr<cairo_pattern_t, decltype(&cairo_pattern_destroy)> roll{
      cairo_pattern_create_linear(0, glareshield_height - 9, 0, glareshield_height + 1), cairo_pattern_destroy};
  cairo_pattern_add_color_stop_rgba(roll.get(), 0, 1, 1, 1, 0);
  cairo_pattern_add_color_stop_rgba(roll.get(), 0.45, 1, 1, 1, 0.10);
  cairo_pattern_add_color_stop_rgba(roll.get(), 1, 0, 0, 0, 0.5);
  cairo_rectangle(cr, 0, glareshield_height - 9, main_panel_width, 10);
  cairo_set_source(cr, roll.get());
  cairo_fill(cr);
}

// The joint between the two sub-panels: a dark gap with a lit edge beside it.
void paint_seam(cairo_t* cr) {
  paint::fill_rectangle(cr, seam_x - 1, glareshield_height, 2, main_panel_height - glareshield_height, Colour{8, 8, 9});
  paint::fill_rectangle(cr, seam_x + 1, glareshield_height, 1, main_panel_height - glareshield_height,
                        Colour{58, 58, 62});
}

// The screws that hold each sub-panel, each slot at its own angle.
void paint_screws(cairo_t* cr) {
  struct Screw {
    double x, y, slot;
  };
  constexpr double top = glareshield_height + 20;
  constexpr double bottom = main_panel_height - 18;
  constexpr std::array screws{
      Screw{18, top, 30},
      Screw{seam_x - 18, top, 100},
      Screw{18, bottom, 160},
      Screw{seam_x / 2.0, bottom, 75},
      Screw{seam_x - 18, bottom, 10},
      Screw{seam_x + 18, top, 55},
      Screw{main_panel_width - 18, top, 140},
      Screw{seam_x + 18, bottom, 120},
      Screw{(seam_x + main_panel_width) / 2.0, bottom, 20},
      Screw{main_panel_width - 18, bottom, 95},
  };
  for (const Screw& screw : screws) {
    paint::fill_disc(cr, {screw.x + 1, screw.y + 1.5}, 8.5, Colour{10, 10, 11});
    paint::screw_head(cr, {screw.x, screw.y}, 7.5, screw.slot);
  }
}

// The shadow in the panel's cut-out around each instrument's case, thrown
// down and to the right.
void paint_recesses(cairo_t* cr) {
  for (const aircraft::InstrumentPlace& place : aircraft::main_panel_places) {
    const double scale = place.width / gauge_case_width;
    if (place.shape == aircraft::CaseShape::round) {
      const Point centre{place.x + place.width / 2.0 + 2, place.y + place.height - case_centre_from_bottom * scale + 3};
      const double radius = bezel_radius * scale;
      const std::unique_ptr<cairo_pattern_t, decltype(&cairo_pattern_destroy)> shadow{
          cairo_pattern_create_radial(centre.x, centre.y, radius - 4, centre.x, centre.y, radius + 10),
          cairo_pattern_destroy};
      cairo_pattern_add_color_stop_rgba(shadow.get(), 0, 0, 0, 0, 0.9);
      cairo_pattern_add_color_stop_rgba(shadow.get(), 0.45, 0, 0, 0, 0.55);
      cairo_pattern_add_color_stop_rgba(shadow.get(), 1, 0, 0, 0, 0);
      cairo_new_path(cr);
      cairo_arc(cr, centre.x, centre.y, radius + 10, 0, 2 * std::numbers::pi);
      cairo_set_source(cr, shadow.get());
      cairo_fill(cr);
    } else {
      for (int spread = 9; spread >= 1; spread -= 2) {
        cairo_rectangle(cr, place.x - spread + 2, place.y - spread + 3, place.width + 2 * spread,
                        place.height + 2 * spread);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.16);
        cairo_fill(cr);
      }
    }
  }
}

// A black placard with a thin light border, its lines centred.
void placard(cairo_t* cr, double x, double y, double width, double height,
             std::initializer_list<std::string_view> lines, double size) {
  paint::fill_rectangle(cr, x + 1, y + 2, width, height, Colour{6, 6, 7});  // its shadow
  paint::fill_rectangle(cr, x, y, width, height, placard_plate);
  cairo_set_line_width(cr, 1);
  paint::set_colour(cr, Colour{150, 150, 142});
  cairo_rectangle(cr, x + 2.5, y + 2.5, width - 5, height - 5);
  cairo_stroke(cr);
  const paint::Font font{.family = "DejaVu Sans Condensed", .bold = true, .size = size};
  const double pitch = size * 1.25;
  double centre_y = y + height / 2 - pitch * (static_cast<double>(lines.size()) - 1) / 2;
  for (std::string_view line : lines) {
    paint::text(cr, line, {x + width / 2, centre_y}, font, placard_ink);
    centre_y += pitch;
  }
}

void paint_placards(cairo_t* cr) {
  placard(cr, 48, 618, 800, 50,
          {"THIS AIRPLANE MUST BE OPERATED IN THE NORMAL CATEGORY IN COMPLIANCE WITH THE",
           "OPERATING LIMITATIONS STATED IN THE FORM OF PLACARDS, MARKINGS AND MANUALS"},
          14);
  placard(cr, 348, 500, 200, 46, {"MANEUVERING SPEED", "112 KIAS"}, 14);
  placard(cr, 900, 446, 260, 66, {"FUEL", "100LL AVIATION GASOLINE", "MINIMUM GRADE 100"}, 14);
  placard(cr, 1190, 446, 200, 32, {"NO SMOKING"}, 15);
  placard(cr, 1449, 618, 171, 50, {"FUEL SELECTOR", "OFF  FRONT  BOTH  REAR"}, 12);
}

}  // namespace

void paint_main_panel(cairo_t* cr) {
  paint_finish(cr);
  paint_lighting(cr);
  paint_glareshield_edge(cr);
  paint_seam(cr);
  paint_recesses(cr);
  paint_screws(cr);
  paint_placards(cr);
}

artwork::Bitmap main_panel_background() {
  return {.number = 0,
          .what = "panel_background",
          .width = main_panel_width,
          .height = main_panel_height,
          .colours = 256,
          .paint = paint_main_panel,
          .file = "panel_background.bmp"};
}

namespace {
const artwork::Registration registration{GAUGE_ARTWORK_DIRECTORY, {main_panel_background()}};
}  // namespace

}  // namespace gauge::panel_artwork
