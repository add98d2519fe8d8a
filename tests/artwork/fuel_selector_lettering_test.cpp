// The fuel selector's lettering stays whole in every position of the handle:
// no handle picture covers a pixel of any word on the placard.
#include <gtest/gtest.h>

#include <string>

#include "gauge/bmp.h"

namespace fuel_selector_lettering_test {

using gauge::bmp::IndexedBitmap;

IndexedBitmap read(const std::string& name) {
  return gauge::bmp::read_file(GAUGE_SOURCE_ROOT "/fuel/fuel_selector/" + name);
}

// The words are white on the dark sectors and near-black on the light one;
// the sectors and the X between them are greys in between.
bool is_lettering(gauge::bmp::Colour c) {
  const int brightness = (c.red + c.green + c.blue) / 3;
  return c != gauge::bmp::transparent && (brightness > 215 || brightness < 50);
}

TEST(FuelSelectorLettering, NoHandlePositionCoversAWord) {
  const IndexedBitmap placard = read("placard_100.bmp");
  int lettering = 0;
  for (int y = 0; y < placard.height; ++y)
    for (int x = 0; x < placard.width; ++x) lettering += is_lettering(placard.colour_at(x, y));
  ASSERT_GT(lettering, 1000) << "OFF, FRONT, BOTH and REAR";

  for (const char* handle :
       {"handle_off_1100.bmp", "handle_front_1101.bmp", "handle_both_1102.bmp", "handle_rear_1103.bmp"}) {
    const IndexedBitmap picture = read(handle);
    int covered = 0;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x)
        covered += picture.colour_at(x, y) != gauge::bmp::transparent && is_lettering(placard.colour_at(x, y));
    EXPECT_EQ(covered, 0) << handle << " covers lettering";
  }
}

}  // namespace fuel_selector_lettering_test
