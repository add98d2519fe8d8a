// Pictures held against goldens: the tolerance per channel, transparent
// pixels, pictures of another size, and the diff picture.
#include "flights/picture_compare.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "render/cairo_handles.h"

namespace bench::flights {
namespace picture_compare_test {

// A 4 x 3 picture of opaque grey 100 with one pixel (1, 1) of its own colour.
render::GaugeImage picture(render::Rgba odd_pixel) {
  // Unpainted pixels start fully transparent, so the grey paint below is what makes the background
  // opaque.
  render::GaugeImage image(4, 3);
  render::CairoContext context(cairo_create(image.surface()));
  // SOURCE replaces what lies beneath instead of blending with it. Under cairo's default OVER, an
  // odd pixel of {0, 0, 0, 0} would leave the grey showing and the transparent case would compare
  // equal.
  cairo_set_operator(context.get(), CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgb(context.get(), 100 / 255.0, 100 / 255.0, 100 / 255.0);
  cairo_paint(context.get());
  cairo_set_source_rgba(context.get(), odd_pixel.red / 255.0, odd_pixel.green / 255.0, odd_pixel.blue / 255.0,
                        odd_pixel.alpha / 255.0);
  // The square lies on whole pixel edges, so antialiasing spreads none of its colour to the
  // neighbours and a mismatch counts as exactly one pixel.
  cairo_rectangle(context.get(), 1, 1, 1, 1);
  cairo_fill(context.get());
  return image;
}

// A difference equal to the tolerance passes: 103 against 100 is 3 and allowed, 104 is 4 and
// counted. Transparent over opaque still fails at 254, because alpha differs by 255.
TEST(PictureCompare, CountsPixelsFurtherApartThanTheTolerance) {
  const struct {
    const char* what;
    render::Rgba actual;
    int tolerance;
    long long differing;
  } cases[] = {
      {"the same", {100, 100, 100, 255}, 0, 0},
      {"one channel off by the tolerance", {100, 103, 100, 255}, 3, 0},
      {"one channel off by one more", {100, 104, 100, 255}, 3, 1},
      {"the alpha channel counts too", {100, 100, 100, 200}, 3, 1},
      {"transparent over opaque", {0, 0, 0, 0}, 254, 1},
  };
  const render::GaugeImage golden = picture({100, 100, 100, 255});
  for (const auto& entry : cases) {
    const PictureComparison comparison = compare_pictures(picture(entry.actual), golden, entry.tolerance);
    EXPECT_EQ(comparison.differing_pixels, entry.differing) << entry.what;
    EXPECT_EQ(comparison.matches(), entry.differing == 0) << entry.what;
  }
}

TEST(PictureCompare, TwoTransparentPixelsMatchWhateverTheirColour) {
  render::GaugeImage a(2, 2), b(2, 2);  // both fully transparent
  const PictureComparison comparison = compare_pictures(a, b, 0);
  EXPECT_TRUE(comparison.matches());
  EXPECT_EQ(comparison.largest_difference, 0);
}

TEST(PictureCompare, MarksEachDifferingPixelRedOnTheFadedGolden) {
  const PictureComparison comparison =
      compare_pictures(picture({250, 100, 100, 255}), picture({100, 100, 100, 255}), 2);
  // Fatal on purpose: the lines below dereference the diff picture.
  ASSERT_TRUE(comparison.difference);
  // The red channel alone differs, 250 - 100 = 150.
  EXPECT_EQ(comparison.largest_difference, 150);
  EXPECT_EQ(comparison.difference->pixel(1, 1), (render::Rgba{255, 0, 0, 255}));
  // Pixel (0, 0) is the same in both pictures, so it shows the golden's grey 100 moved towards
  // white, still grey and opaque.
  const render::Rgba faded = comparison.difference->pixel(0, 0);
  EXPECT_GT(faded.red, 100);
  EXPECT_EQ(faded.red, faded.blue);
  EXPECT_EQ(faded.alpha, 255);
}

TEST(PictureCompare, APictureOfAnotherSizeFailsWithoutADiff) {
  // A tolerance of 255 would let any channel difference pass, so the size, 4 x 4 against 4 x 3, is
  // the sole reason to fail.
  const PictureComparison comparison = compare_pictures(render::GaugeImage(4, 4), picture({100, 100, 100, 255}), 255);
  EXPECT_FALSE(comparison.same_size);
  EXPECT_FALSE(comparison.matches());
  EXPECT_FALSE(comparison.difference);
}

TEST(PictureCompare, ReadingSomethingThatIsNotAPngNamesTheFile) {
  EXPECT_THROW(render::GaugeImage::read_png("/nonexistent/golden.png"), std::runtime_error);
  // The process id keeps test runs going on at the same time off each other's file.
  const auto text = std::filesystem::temp_directory_path() / ("not-a-png-" + std::to_string(getpid()) + ".png");
  // The unnamed stream closes at the end of this statement, so the text is on disk before read_png
  // opens it.
  std::ofstream(text) << "not a picture\n";
  try {
    render::GaugeImage::read_png(text);
    ADD_FAILURE() << "read a text file as a PNG";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(text.string() + ": not a PNG"), std::string::npos) << error.what();
  }
  std::filesystem::remove(text);
}

}  // namespace picture_compare_test
}  // namespace bench::flights
