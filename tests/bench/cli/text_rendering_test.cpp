// The annunciator's labels as the bench draws them: anti-aliased like the
// painted dials, and the same on every machine, whatever rules the machine's
// font configuration lays on every program.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "command_runner.h"
#include "module_builds.h"

namespace bench::testing {
namespace text_rendering_test {

namespace fs = std::filesystem;

struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Picture = std::unique_ptr<cairo_surface_t, SurfaceRelease>;

// The annunciator with STALL lit, drawn by gauge-bench run with the font
// configuration `fonts_conf` (none: the machine's own).
Picture stall_light(const fs::path& png, const fs::path& fonts_conf = {}) {
  if (!fonts_conf.empty()) setenv("FONTCONFIG_FILE", fonts_conf.c_str(), 1);
  const CommandResult result = run_bench({"run", native_module("Tarvik_Annunciator").string(), "--set", "0x301=1",
                                          "--set", "0x43=1", "--frames", "2", "--png", png.string()});
  if (!fonts_conf.empty()) unsetenv("FONTCONFIG_FILE");
  EXPECT_EQ(result.status, 0) << result.err;
  return Picture(cairo_image_surface_create_from_png(png.c_str()));
}

// Pixels of the STALL label, (38, 10) to (118, 42), that are neither the face
// nor the label's full red: its letters' soft edges.
int soft_edge_pixels(cairo_surface_t* picture) {
  cairo_surface_flush(picture);
  const unsigned char* data = cairo_image_surface_get_data(picture);
  const int stride = cairo_image_surface_get_stride(picture);
  int soft = 0;
  for (int y = 10; y < 42; ++y)
    for (int x = 38; x < 118; ++x) {
      const uint32_t argb = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
      const int red = argb >> 16 & 0xFF, green = argb >> 8 & 0xFF;
      soft += green < 40 && red > 60 && red < 200;
    }
  return soft;
}

TEST(TextRendering, LabelsAreAntiAliasedWhateverTheMachinesFontRules) {
  const fs::path directory = fs::temp_directory_path() / ("text-rendering-test-" + std::to_string(getpid()));
  fs::create_directories(directory);
  const Picture here = stall_light(directory / "here.png");
  // A machine whose rules turn anti-aliasing off and hint every glyph hard.
  const Picture there = stall_light(directory / "there.png", GAUGE_HARSH_FONT_RULES);
  ASSERT_EQ(cairo_surface_status(here.get()), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_surface_status(there.get()), CAIRO_STATUS_SUCCESS);

  EXPECT_GT(soft_edge_pixels(here.get()), 20);
  EXPECT_GT(soft_edge_pixels(there.get()), 20) << "the machine's rules turned the smoothing off";
  const size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(here.get())) *
                       static_cast<size_t>(cairo_image_surface_get_height(here.get()));
  EXPECT_EQ(cairo_image_surface_get_height(there.get()), cairo_image_surface_get_height(here.get()));
  EXPECT_TRUE(std::equal(cairo_image_surface_get_data(here.get()), cairo_image_surface_get_data(here.get()) + bytes,
                         cairo_image_surface_get_data(there.get())))
      << "the labels look different under other font rules";
  fs::remove_all(directory);
}

}  // namespace text_rendering_test
}  // namespace bench::testing
