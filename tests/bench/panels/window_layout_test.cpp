// Where a panel's pieces go: the background a window shows, its design space,
// each gauge's box in it, and the window's place on a screen.
#include "panels/window_layout.h"

#include <gtest/gtest.h>

namespace bench::panels {
namespace window_layout_test {

// The file_1024 bitmap wins unless the screen is narrower than 1024 and the window also names a
// plain file. The cases at 1024 and 1023 pin that boundary. An unknown screen width counts as
// wide, and a window with neither file gives an empty name.
TEST(WindowLayout, ShowsTheWideBackgroundUnlessANarrowScreenHasItsOwn) {
  struct Case {
    std::string file;
    std::string file_1024;
    std::optional<int> screen_width;
    std::string shown;
  };
  const Case cases[] = {
      {"a.bmp", "", std::nullopt, "a.bmp"},
      {"", "w.bmp", std::nullopt, "w.bmp"},
      {"a.bmp", "w.bmp", std::nullopt, "w.bmp"},
      {"a.bmp", "w.bmp", 1024, "w.bmp"},
      {"a.bmp", "w.bmp", 1023, "a.bmp"},
      {"", "w.bmp", 800, "w.bmp"},
      {"", "", 800, ""},
  };
  for (const auto& [file, file_1024, screen_width, shown] : cases) {
    const PanelWindow window{.file = file, .file_1024 = file_1024};
    EXPECT_EQ(background_file(window, screen_width), shown)
        << file << " " << file_1024 << " " << screen_width.value_or(0);
  }
}

// A full size_mm wins over the bitmap's size. With a width alone, the height follows the bitmap's
// aspect: 1600 * 350 / 800 = 700, and 1000 * 1 / 3 gives 333. A width of 1 on a 1000 x 10 bitmap
// would give 0.01, so the height is held at 1. A width with no bitmap to take the aspect from
// gives no design space.
TEST(WindowLayout, TakesTheDesignSpaceFromSizeMmOrTheBackground) {
  struct Case {
    std::optional<DesignSize> size_mm;
    std::optional<PixelSize> background;
    std::optional<PixelSize> design;
  };
  const Case cases[] = {
      {DesignSize{1600, 700}, std::nullopt, PixelSize{1600, 700}},
      {DesignSize{1600, 700}, PixelSize{800, 100}, PixelSize{1600, 700}},  // the bitmap is stretched
      {DesignSize{1600, std::nullopt}, PixelSize{800, 350}, PixelSize{1600, 700}},
      {DesignSize{1000, std::nullopt}, PixelSize{3, 1}, PixelSize{1000, 333}},
      {DesignSize{1, std::nullopt}, PixelSize{1000, 10}, PixelSize{1, 1}},
      {std::nullopt, PixelSize{640, 480}, PixelSize{640, 480}},
      {DesignSize{1600, std::nullopt}, std::nullopt, std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& [size_mm, background, design] : cases) {
    EXPECT_EQ(design_size(PanelWindow{.size_mm = size_mm}, background), design)
        << (size_mm ? size_mm->width : 0) << " " << (background ? background->width : 0);
  }
}

// The place's x and y pass through unchanged. A missing side is scaled from the gauge's own 342 x
// 400: width 171 gives 171 * 400 / 342 = 200, and height 200 gives 171 back. With both sides
// missing the gauge keeps its own size.
TEST(WindowLayout, StretchesAGaugeToItsBoxAndKeepsItsAspectForAMissingSide) {
  struct Case {
    std::optional<int> width;
    std::optional<int> height;
    model::Box box;
  };
  const PixelSize own{342, 400};
  const Case cases[] = {
      {std::nullopt, std::nullopt, {10, 20, 342, 400}},
      {171, 200, {10, 20, 171, 200}},
      {100, 100, {10, 20, 100, 100}},  // stretched out of its aspect, as the line asks
      {171, std::nullopt, {10, 20, 171, 200}},
      {std::nullopt, 200, {10, 20, 171, 200}},
      {1, std::nullopt, {10, 20, 1, 1}},
  };
  for (const auto& [width, height, box] : cases) {
    EXPECT_EQ(gauge_box(GaugePlace{.x = 10, .y = 20, .width = width, .height = height}, own), box)
        << width.value_or(0) << " x " << height.value_or(0);
  }
}

// By default a window takes the same share of the screen as its design has of the main window's:
// 400 / 1600 * 1280 = 320 wide and 200 / 800 * 1024 = 256 high. The anchors tested count along
// rows of three from the top left, and position 4 halves the space left over: (1280 - 320) / 2 =
// 480 and (1024 - 256) / 2 = 384.
TEST(WindowLayout, PlacesWindowsOnTheScreenAsTheSimulatorDoes) {
  const PixelSize main{1600, 800};
  const PixelSize screen{1280, 1024};
  // Starts from a default PanelWindow, so each case states only the fields that matter to it.
  const auto window = [](auto change) {
    PanelWindow result;
    change(result);
    return result;
  };
  struct Case {
    std::string what;
    PanelWindow window;
    PixelSize design;
    model::Box box;
  };
  const Case cases[] = {
      {"the main window spans the screen", window([](auto&) {}), main, {0, 0, 1280, 1024}},
      {"whatever its anchor", window([](auto& w) { w.position = 7; }), main, {0, 0, 1280, 1024}},
      {"a smaller window's share along each axis", window([](auto&) {}), {400, 200}, {0, 0, 320, 256}},
      {"anchored top centre", window([](auto& w) { w.position = 1; }), {400, 200}, {480, 0, 320, 256}},
      {"anchored top right", window([](auto& w) { w.position = 2; }), {400, 200}, {960, 0, 320, 256}},
      {"anchored in the middle", window([](auto& w) { w.position = 4; }), {400, 200}, {480, 384, 320, 256}},
      {"anchored bottom left", window([](auto& w) { w.position = 6; }), {400, 200}, {0, 768, 320, 256}},
      {"anchored bottom right", window([](auto& w) { w.position = 8; }), {400, 200}, {960, 768, 320, 256}},
      {"grown by its ratio", window([](auto& w) { w.window_size_ratio = 1.5; }), {400, 200}, {0, 0, 480, 384}},
      {"sized by window_size",
       window([](auto& w) {
         // Fractions of the screen, not of the design: 0.5 * 1280 = 640 and 0.25 * 1024 = 256.
         w.window_size = ScreenFractions{0.5, 0.25};
       }),
       {400, 200},
       {0, 0, 640, 256}},
      {"window_size without a height keeps the aspect",
       window([](auto& w) {
         // The height comes from the design's aspect, 640 * 200 / 400 = 320, not from the default
         // share of 256.
         w.window_size = ScreenFractions{0.5, std::nullopt};
       }),
       {400, 200},
       {0, 0, 640, 320}},
      {"window_size overrides the ratio",
       window([](auto& w) {
         // Were the ratio of 2 applied as well, the box would be 1280 x 1024.
         w.window_size = ScreenFractions{0.5, 0.5};
         w.window_size_ratio = 2;
       }),
       {400, 200},
       {0, 0, 640, 512}},
      {"a main window in part of the screen",
       window([](auto& w) {
         // Position 7 is bottom centre: the full width leaves no room to shift x, while y becomes
         // 1024 - 512 = 512.
         w.position = 7;
         w.window_size = ScreenFractions{1.0, 0.5};
       }),
       main,
       {0, 512, 1280, 512}},
      {"placed by window_pos",
       window([](auto& w) {
         // Moves only the corner, to 0.25 * 1280 = 320 and 0.5 * 1024 = 512; the size stays the
         // default share.
         w.window_pos = ScreenFractions{0.25, 0.5};
       }),
       {400, 200},
       {320, 512, 320, 256}},
      {"window_pos overrides the anchor",
       window([](auto& w) {
         // The missing vertical fraction puts the window at the top, y 0, rather than falling back
         // to the 768 that position 8 would give.
         w.window_pos = ScreenFractions{0.25, std::nullopt};
         w.position = 8;
       }),
       {400, 200},
       {320, 0, 320, 256}},
  };
  for (const auto& [what, panel_window, design, box] : cases) {
    EXPECT_EQ(screen_box(panel_window, design, main, screen), box) << what;
  }
}

}  // namespace window_layout_test
}  // namespace bench::panels
