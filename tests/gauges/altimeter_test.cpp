// The altimeter: both needles take the full altitude (0 without power), the
// drum takes the pressure setting ungated and unlimited, and the BARO knob
// sends one key event.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "dial_gauge_test.h"
#include "record_expectations.h"

namespace bench::testing {
namespace altimeter_test {

// Drives the altimeter through show(), which sets altitude, pressure setting and power and runs
// frames, then reads the two needles and the drum from the last frame. Other tests click the knob
// and inspect the key events sent, or compare the module's records and bitmaps with fixed tables.
// The last part renders frames and measures in the pixels where the drum's label stands, so it
// covers the path from token to picture. Token values persist in the session, which is why later
// steps in a test may change one token and run a single frame.
constexpr uint32_t altitude = 0x4A;
constexpr uint32_t pressure_setting = 0x4C;
constexpr uint32_t power = 0x301;
// Positions in the element chain, where 0 is the dial; they index both the records and the last
// frame.
constexpr size_t drum = 1, short_needle = 2, long_needle = 3;
// The drum has two values, so session.value needs this second index to pick the horizontal or the
// vertical one.
constexpr size_t drum_x = 0, drum_y = 1;
constexpr uint32_t baro_knob_event = 0x10030;

// The dial fixture the engine dials share, for its needle-on-mark check.
class AltimeterTest : public DialGaugeTest {
 protected:
  // A powered gauge: the first frame's draw resets power_on, so readings come from the second.
  void show(double altitude_token, double pressure_token = 29.92, double power_token = 1.0) {
    // All three tokens are written on each call, so no step inherits a value from the step before
    // it.
    session.set_token(power, power_token);
    session.set_token(altitude, altitude_token);
    session.set_token(pressure_setting, pressure_token);
    session.run_frames(2);
  }
  // Short needle first, then long; the expected vectors rely on this order when the two could
  // differ.
  std::vector<double> needles() const { return {session.value(short_needle), session.value(long_needle)}; }
};

TEST_P(AltimeterTest, BothNeedlesTakeTheFullAltitude) {
  // Nothing is wrapped in the value itself: 12345.6 feet must come back as 12345.6 on both
  // needles, not as 345.6 on the long one. Turning it into an angle is left to the calibration.
  for (double feet : {0.0, 500.0, 999.0, 1000.0, 12345.6, 9999.0, 25000.0, -200.0, 1e300, inf, -inf}) {
    show(feet);
    EXPECT_EQ(needles(), (std::vector<double>{feet, feet})) << "altitude " << feet;
  }
  // NaN stands apart because it never equals itself, so the vector comparison above could not pass
  // with it.
  show(nan);
  EXPECT_TRUE(std::isnan(session.value(short_needle)));
  EXPECT_TRUE(std::isnan(session.value(long_needle)));
}

TEST_P(AltimeterTest, PowerOffHoldsTheNeedlesButNotTheDrum) {
  // 0.9 and -0.9 both become 0 when cut to a whole number, so they count as power off.
  for (double power_token : {0.0, 0.9, -0.9, nan}) {
    show(4321, 30.15, power_token);
    EXPECT_EQ(needles(), (std::vector<double>{0, 0})) << "power token " << power_token;
    EXPECT_EQ(session.value(drum, drum_y), 30.15) << "power token " << power_token;
  }
}

// The first draw resets power_on until the next update.
TEST_P(AltimeterTest, NeedlesRestBetweenTheFirstDrawAndTheNextUpdate) {
  session.set_token(power, 1);
  session.set_token(altitude, 500);
  session.run_frames(1);
  // The frame took its value before the draw reset power_on, so it holds 500. Calling the
  // callbacks afterwards meets the reset flag and gives 0, until another update restores it.
  EXPECT_EQ(session.value(long_needle), 500);
  EXPECT_EQ(session.backend().call_value(long_needle, 0), 0.0);
  EXPECT_EQ(session.backend().call_value(short_needle, 0), 0.0);
}

TEST_P(AltimeterTest, DrumShowsThePressureSettingUnlimited) {
  // Settings such as 27.5 and 32.0 lie outside the 28.0 to 31.6 range in the drum's record;
  // getting them back unchanged shows that the callback applies no limit.
  for (double inches : {29.92, 28.0, 31.6, 27.5, 32.0, -1.0, 0.0, 1e300, inf, -inf}) {
    show(1000, inches);
    EXPECT_EQ(session.value(drum, drum_y), inches) << "pressure setting " << inches;
    EXPECT_EQ(session.value(drum, drum_x), 0.0) << "pressure setting " << inches;
  }
  show(1000, nan);
  EXPECT_TRUE(std::isnan(session.value(drum, drum_y)));
}

TEST_P(AltimeterTest, BaroKnobSendsOneKeyEventAndChangesNothingElse) {
  show(2500, 29.92);
  // A copy, not a reference, since the frame run after the clicks replaces the last frame.
  const auto before = session.last_frame();
  const auto& area = session.description().click_areas.at(0);
  // This has to be a live reference: the loop reads its growing size to see what each click adds.
  const auto& events = session.services().key_events();
  // First pixel, middle and last pixel of the click box: 27 + 57 - 1 = 83 across and 265 + 58 - 1
  // = 322 down.
  for (model::Point point : {model::Point{27, 265}, model::Point{55, 294}, model::Point{83, 322}}) {
    // Taken before the click, so the slice compared below holds this click's events alone.
    const size_t sent_before = events.size();
    ASSERT_TRUE(session.click(point)) << point.x << "," << point.y;
    EXPECT_EQ(std::vector<model::KeyEvent>(events.begin() + sent_before, events.end()),
              (std::vector<model::KeyEvent>{{baro_knob_event, 0}}))
        << point.x << "," << point.y;
  }
  // Calls the mouse callback directly, past the hit test, to check its return value.
  EXPECT_EQ(session.backend().call_mouse(area.rect_index, {55, 294}, area.mouse_flags), 0);
  session.run_frames(1);
  for (size_t element : {drum, short_needle, long_needle})
    EXPECT_EQ(session.last_frame()[element].values, before[element].values) << "element " << element;
}

TEST_P(AltimeterTest, ClicksBesideTheKnobSendNothing) {
  // The first four points lie one pixel outside the left, right, top and bottom edges of the box;
  // the last is the needles' pivot.
  for (model::Point point : {model::Point{26, 290}, model::Point{84, 290}, model::Point{55, 264}, model::Point{55, 323}, model::Point{176, 166}}) {
    EXPECT_FALSE(session.click(point)) << point.x << "," << point.y;
  }
  EXPECT_TRUE(session.services().key_events().empty());
}

TEST_P(AltimeterTest, UnreadTokensChangeNothing) {
  show(3300, 29.5);
  const auto before = session.last_frame();
  // The gauge looks up 0x4B and 0x6D on every refresh, as the lookup test shows, yet neither may
  // reach a needle or the drum.
  session.set_token(0x4B, 9999);
  session.set_token(0x6D, -9999);
  // One frame is enough, because show() has already taken the gauge past its first draw.
  session.run_frames(1);
  for (size_t element : {drum, short_needle, long_needle})
    EXPECT_EQ(session.last_frame()[element].values, before[element].values) << "element " << element;
}

TEST_P(AltimeterTest, RecordsDescribeDialDrumAndNeedles) {
  const auto& gauge = session.description();
  EXPECT_EQ(gauge.gauge_name, "Tarvik_Altimeter");
  // The indexing below needs all four elements, so a different count ends the test here.
  ASSERT_EQ(gauge.elements.size(), 4u);
  EXPECT_EQ(gauge.elements[0].kind, model::ElementKind::static_image);
  EXPECT_EQ(gauge.elements[0].resource, 0x1500);

  const auto& moving = gauge.elements[drum];
  EXPECT_EQ(moving.kind, model::ElementKind::moving_image);
  EXPECT_EQ(moving.resource, 0x1900);
  EXPECT_EQ(moving.position, (model::Point{258, 144}));
  EXPECT_EQ(moving.offset, (model::Point{0, 0}));
  EXPECT_EQ(moving.moving.min_x, 0.0);
  EXPECT_EQ(moving.moving.max_x, 0.0);
  EXPECT_EQ(moving.moving.min_y, 28.0);
  EXPECT_EQ(moving.moving.max_y, 31.6);
  // Both sources carry token 0; the drum's values come from its two callbacks, whose presence is
  // checked further down.
  EXPECT_EQ(moving.moving.source_x.token, 0u);
  EXPECT_EQ(moving.moving.source_y.token, 0u);

  struct Needle {
    size_t element;
    int32_t resource;
    model::Point pivot;
    double full_turn;
  };
  // The two calibration points are one pixel apart at the top of the dial, so the scale runs
  // almost a full circle between them: 0 to 9999 for the short needle, 0 to 999 for the long one.
  for (auto [element, resource, pivot, full_turn] :
       {Needle{short_needle, 0x1400, {10, 10}, 9999}, Needle{long_needle, 0x1200, {10, 11}, 999}}) {
    const auto& needle = gauge.elements[element];
    EXPECT_EQ(needle.kind, model::ElementKind::needle) << "element " << element;
    EXPECT_EQ(needle.resource, resource) << "element " << element;
    EXPECT_EQ(needle.position, (model::Point{176, 166})) << "element " << element;
    EXPECT_EQ(needle.offset, pivot) << "element " << element;
    ASSERT_EQ(needle.needle.calibration.size(), 2u) << "element " << element;
    EXPECT_EQ(needle.needle.calibration[0].point, (model::Point{177, 35})) << "element " << element;
    EXPECT_EQ(needle.needle.calibration[0].value, 0.0) << "element " << element;
    EXPECT_EQ(needle.needle.calibration[1].point, (model::Point{176, 35})) << "element " << element;
    EXPECT_EQ(needle.needle.calibration[1].value, full_turn) << "element " << element;
  }
  expect_every_element_at_load(gauge);
  EXPECT_EQ(moving.callbacks, (std::vector<bool>{true, true}));

  EXPECT_EQ(gauge.tooltip, "Altimeter");
  EXPECT_EQ(mouse_rect_types(gauge),
            (std::vector<model::MouseRectType>{model::MouseRectType::parent, model::MouseRectType::tooltip, model::MouseRectType::child,
                                        model::MouseRectType::end_parent, model::MouseRectType::end_list}));
  ASSERT_EQ(gauge.mouse_rects.size(), 5u);
  // Index 2 is the child rectangle, the knob. Its record has event id 0 while a click sends
  // 0x10030, so the event comes from the callback and not from the record.
  EXPECT_EQ(gauge.mouse_rects[2].event_id, 0u);
  ASSERT_EQ(gauge.click_areas.size(), 1u);
  // The box is left, top, width and height, the same area the click tests probe at its edges.
  EXPECT_EQ(gauge.click_areas[0].box, (model::Box{27, 265, 57, 58}));
  EXPECT_EQ(gauge.click_areas[0].cursor, 5);
  EXPECT_EQ(gauge.click_areas[0].mouse_flags, 0x20000000u);
}

TEST_P(AltimeterTest, RefreshesItsFiveTokensInOrder) {
  // Lookups from loading and adding the instance must go first, or they would precede the five of
  // this frame.
  session.services().clear_lookups();
  session.run_frames(1);
  EXPECT_EQ(session.services().lookups(), (std::vector<uint32_t>{0x4A, 0x4B, 0x4C, 0x301, 0x6D}));
}

// Every bitmap the records name, and the masks beside them, at its size and palette.
TEST_P(AltimeterTest, BitmapsHaveTheirSizesAndPalettes) {
  expect_bitmap_sizes(session.backend(), {BitmapSize{0x1500, 342, 338, 256}, BitmapSize{0x1900, 42, 862, 256},
                                          BitmapSize{0x1901, 42, 42, 2}, BitmapSize{0x1400, 118, 22, 256},
                                          BitmapSize{0x1200, 137, 23, 256}});

  // The long needle is the common needle, pixel for pixel.
  host::GaugeSession airspeed_gauge{GetParam().path.parent_path() / "Tarvon_Airspeed.gau"};
  EXPECT_EQ(session.backend().bitmap(0x1200), airspeed_gauge.backend().bitmap(0x1200));
}

// Numerals every 36 degrees: the long needle passes one per 100, the short one per 1000.
TEST_P(AltimeterTest, NeedlesStandOnTheNumerals) {
  // Pairs of altitude and degrees clockwise from the top: 900 feet is nine numerals of 36 degrees,
  // 324.
  expect_needle_on_marks(long_needle, altitude, {{0, 0}, {100, 36}, {500, 180}, {900, 324}});
  // The same numerals count thousands here, so 8000 feet stands at 8 * 36 = 288.
  expect_needle_on_marks(short_needle, altitude, {{2000, 72}, {5000, 180}, {8000, 288}});
}

// The centre row of the drum label nearest the window's middle row, found
// from the white figures between the drum's marks and the window's index.
std::optional<double> label_centre_near(const render::GaugeImage& drawn, double middle) {
  // The scanned rows lie inside the 42-row window, which covers rows 144 to 185, so its edges are
  // not taken for figures.
  constexpr int first_column = 268, last_column = 292, top = 146, bottom = 182;
  std::optional<double> nearest;
  int run_start = -1;
  // Runs one row past the bottom. The column loop does nothing there, ink stays false, and a run
  // of figures that reaches the last row is still closed and measured.
  for (int y = top; y <= bottom + 1; ++y) {
    bool ink = false;
    for (int x = first_column; x <= last_column && y <= bottom; ++x) {
      const render::Rgba pixel = drawn.pixel(x, y);
      // All three channels must be bright, so a strongly coloured pixel does not count as a white
      // figure.
      ink = ink || (pixel.red > 180 && pixel.green > 180 && pixel.blue > 180);
    }
    if (ink && run_start < 0) run_start = y;
    if (!ink && run_start >= 0) {
      // The run ends at the row before y: figures on rows 160 to 170 are closed at y = 171 and
      // give (160 + 171 - 1) / 2 = 165.
      const double centre = (run_start + y - 1) / 2.0;
      // With two labels equally near, the strict comparison keeps the upper one.
      if (!nearest || std::abs(centre - middle) < std::abs(*nearest - middle)) nearest = centre;
      run_start = -1;
    }
  }
  // Empty when no row held a white pixel, so callers check has_value before reading it.
  return nearest;
}

// The drum puts the row of a setting at its window's middle, level with the
// middle index mark: the label of that setting must be centred there.
TEST_P(AltimeterTest, DrumShowsTheSettingsLabelInTheWindowsMiddle) {
  render::GaugeRenderer renderer(session.backend());
  constexpr double window_middle = 144 + 21;  // the window's top plus half the mask's 42 rows
  // Settings on a whole tenth, near both ends of the range and in its middle, so a wrong step per
  // row would show as drift.
  for (double inches : {28.1, 29.9, 31.5}) {
    show(1000, inches);
    const std::optional<double> centre = label_centre_near(renderer.draw_frame(session.last_frame()), window_middle);
    ASSERT_TRUE(centre.has_value()) << "no label in the window at " << inches;
    EXPECT_NEAR(*centre, window_middle, 1.5) << "pressure setting " << inches;
  }
  // 29.92 sits a fifth of a label step below the 29.9 label.
  show(1000, 29.92);
  const std::optional<double> centre = label_centre_near(renderer.draw_frame(session.last_frame()), window_middle);
  ASSERT_TRUE(centre.has_value());
  // 0.02 is a fifth of the 0.1 between labels, and a fifth of 24 rows is 4.8. Rows count downward,
  // so the 29.9 label is expected above the middle, near row 160.2.
  EXPECT_NEAR(*centre, window_middle - 4.8, 1.5);
}

INSTANTIATE_TEST_SUITE_P(Builds, AltimeterTest, ::testing::ValuesIn(builds_of("Tarvik_Altimeter")), build_name);

}  // namespace altimeter_test
}  // namespace bench::testing
