// The fuel selector: the first draw announces BOTH once per load, each of the
// four click areas sends its key event and turns the handle, and every
// instance shows the one shared position.
#include <gtest/gtest.h>

#include <cmath>

#include "host/gauge_session.h"
#include "module_builds.h"
#include "render/gauge_renderer.h"

namespace bench::testing {
namespace fuel_selector_test {

constexpr size_t handle = 1;
// The ids do not follow the handle positions, which are OFF 0, FRONT 1, BOTH 2 and REAR 3: BOTH
// has the lower id but the higher position of the middle two.
constexpr uint32_t select_off = 0x101A3, select_front = 0x101A5, select_both = 0x101A4, select_rear = 0x101A6;

// SetUp adds an instance but runs no frame, so a test meets the first draw itself. Tests that
// count events must allow for the BOTH event which that draw sends.
class FuelSelectorTest : public ::testing::TestWithParam<ModuleBuild> {
 protected:
  void SetUp() override { session.add_instance(); }

  // The handle picture after the next frame.
  double position_shown() {
    // The value belongs to the frame just run. A position set during a draw appears one frame
    // later, which is why the first call after loading gives 0 and the second gives 2.
    session.run_frames(1);
    return session.value(handle);
  }
  const std::vector<model::KeyEvent>& events() { return session.services().key_events(); }

  host::GaugeSession session{GetParam().path};
};

TEST_P(FuelSelectorTest, FirstDrawAnnouncesBothOncePerLoad) {
  EXPECT_EQ(position_shown(), 0.0) << "OFF until the first draw";
  EXPECT_EQ(events(), (std::vector<model::KeyEvent>{{select_both, 0}}));
  EXPECT_EQ(position_shown(), 2.0);
  session.add_instance();
  session.run_frames(3);
  // Killing every instance does not reset the selector: the new instance shows BOTH in its first
  // frame, where a fresh load shows OFF.
  session.kill_all();
  session.add_instance();
  EXPECT_EQ(position_shown(), 2.0);
  EXPECT_EQ(events().size(), 1u) << "later draws, instances and instances after a kill announce nothing";
}

TEST_P(FuelSelectorTest, EachSectorSendsItsEventAndTurnsTheHandle) {
  struct Case {
    model::Point click;
    uint32_t event;
    double position;
  };
  // Each area's middle and its inside corners.
  const Case cases[] = {
      {{174, 289}, select_off, 0},  {{113, 245}, select_off, 0},  {{234, 332}, select_off, 0},
      {{58, 171}, select_front, 1}, {{12, 111}, select_front, 1}, {{103, 231}, select_front, 1},
      {{175, 45}, select_both, 2},  {{118, 1}, select_both, 2},   {{231, 89}, select_both, 2},
      {{295, 171}, select_rear, 3}, {{251, 112}, select_rear, 3}, {{338, 229}, select_rear, 3},
  };
  // Gets the announcement of BOTH out of the way, so that its event and its position cannot be
  // mistaken for the result of a click.
  session.run_frames(1);
  for (const Case& c : cases) {
    const size_t before = events().size();
    EXPECT_TRUE(session.click(c.click)) << c.click.x << "," << c.click.y;
    // Exactly one event must be added per click. The corner points are the outermost pixels inside
    // a box: OFF starts at (113, 245) and measures 122 by 88, so its last pixel is (234, 332).
    ASSERT_EQ(events().size(), before + 1) << c.click.x << "," << c.click.y;
    EXPECT_EQ(events().back(), (model::KeyEvent{c.event, 0})) << c.click.x << "," << c.click.y;
    EXPECT_EQ(position_shown(), c.position) << c.click.x << "," << c.click.y;
  }
}

TEST_P(FuelSelectorTest, ClickOnTheSelectedSectorSendsItsEventAgain) {
  session.run_frames(1);
  // Both clicks come before the next frame, so neither event may be held back or merged with the
  // other.
  for (int click = 0; click < 2; ++click) EXPECT_TRUE(session.click({295, 171}));
  EXPECT_EQ(events(), (std::vector<model::KeyEvent>{{select_both, 0}, {select_rear, 0}, {select_rear, 0}}));
  EXPECT_EQ(position_shown(), 3.0);
}

TEST_P(FuelSelectorTest, ClicksOutsideTheFourSectorsChooseNothing) {
  session.run_frames(1);
  // FRONT differs from the starting OFF and from the announced BOTH, so a stray click that reset
  // the handle to either would show at the end.
  session.click({58, 171});
  // The placard's centre, the corners, and the pixels just outside each area.
  for (model::Point outside :
       {model::Point{178, 170}, model::Point{104, 90}, model::Point{250, 244}, model::Point{0, 0}, model::Point{341, 337}, model::Point{112, 245},
        model::Point{235, 300}, model::Point{174, 333}, model::Point{11, 150}, model::Point{104, 150}, model::Point{58, 232}, model::Point{117, 40},
        model::Point{232, 40}, model::Point{175, 90}, model::Point{250, 171}, model::Point{339, 171}, model::Point{295, 111}, model::Point{295, 230}}) {
    EXPECT_FALSE(session.click(outside)) << outside.x << "," << outside.y;
  }
  // The two events are the announcement and the click on FRONT.
  EXPECT_EQ(events().size(), 2u);
  EXPECT_EQ(position_shown(), 1.0);
}

TEST_P(FuelSelectorTest, MouseCallbacksReturnFalse) {
  const auto& areas = session.description().click_areas;
  ASSERT_EQ(areas.size(), 4u);
  for (const auto& area : areas) {
    // Calls the callback directly with the top left corner of its area and the flags that area
    // asks for. session.click() gives true at these same corners, so its result is not the
    // callback's return value.
    EXPECT_EQ(session.backend().call_mouse(area.rect_index, {area.box.x, area.box.y}, area.mouse_flags), 0);
  }
}

TEST_P(FuelSelectorTest, InstancesShareOnePosition) {
  // The second instance is added before a frame runs, so both go through their first draw in the
  // same frame.
  session.add_instance();
  session.run_frames(1);
  EXPECT_EQ(events().size(), 1u) << "one announcement for both instances";
  session.click({58, 171});
  session.run_frames(1);
  EXPECT_EQ(session.value(handle), 1.0);
  // One instance is left, and the next frame must still give it the position chosen earlier.
  session.kill_instance();
  EXPECT_EQ(position_shown(), 1.0) << "the position outlives the instance that set it";
}

TEST_P(FuelSelectorTest, ReadsNoTokens) {
  session.run_frames(3);
  EXPECT_TRUE(session.services().lookups().empty());
}

// The handle drawn over the placard for each position: its bar lies along the
// line to the chosen sector, and only its tapered end points there.
TEST_P(FuelSelectorTest, HandlePointsAtTheSelectedSector) {
  struct Case {
    model::Point click;
    double degrees;  // the chosen sector, clockwise from straight up
  };
  render::GaugeRenderer renderer(session.backend());
  session.run_frames(1);
  for (const auto& [click, degrees] :
       {Case{{174, 289}, 180}, Case{{58, 171}, 270}, Case{{175, 45}, 0}, Case{{295, 171}, 90}}) {
    session.click(click);
    // The click changes the position, but the picture is built from the last frame, so a frame has
    // to run in between.
    session.run_frames(1);
    const render::GaugeImage picture = renderer.draw_frame(session.last_frame());
    // Whether the handle covers the point `distance` from the hub toward
    // `toward` degrees, `aside` pixels to the right of that line.
    const auto handle_at = [&](double toward, double distance, double aside) {
      // With y growing downward, the step toward an angle is (sin, -cos) and the step to its right
      // is (cos, sin). Toward 90 degrees, 60 out and 8 aside gives (238.5, 178.5), so pixel (238,
      // 178).
      const double radians = toward * M_PI / 180;
      const render::Rgba colour =
          picture.pixel(static_cast<int>(178.5 + distance * std::sin(radians) + aside * std::cos(radians)),
                        static_cast<int>(170.5 - distance * std::cos(radians) + aside * std::sin(radians)));
      return colour.red > 150 && colour.green < 80 && colour.blue < 80;
    };
    SCOPED_TRACE(::testing::Message() << "handle toward " << degrees << " degrees");
    for (double toward : {0.0, 90.0, 180.0, 270.0}) {
      // The bar reaches both ways from the hub, so directions 180 degrees apart count alike. With
      // the handle at 270, toward 90 gives 180 and a remainder of 0, while toward 0 gives 90 and
      // must find no bar.
      const bool along = std::fmod(toward - degrees + 360, 180) == 0;
      EXPECT_EQ(handle_at(toward, 60, 8), along) << "bar toward " << toward;
    }
    // The bar check cannot tell a handle from one turned by 180 degrees, so the shape of the ends
    // decides. At 120 pixels out and 14 aside, the pointing end has already narrowed while the
    // other end still covers the point.
    EXPECT_FALSE(handle_at(degrees, 120, 14)) << "the pointing end tapers";
    EXPECT_TRUE(handle_at(degrees + 180, 120, 14)) << "the other end is blunt";
  }
}

TEST_P(FuelSelectorTest, RecordsDescribeThePlacardAndItsSectors) {
  const auto& gauge = session.description();
  EXPECT_EQ(gauge.gauge_name, "Tarvik_FuelSelector");
  ASSERT_EQ(gauge.elements.size(), 2u);
  EXPECT_EQ(gauge.elements[0].kind, model::ElementKind::static_image);
  EXPECT_EQ(gauge.elements[0].resource, 0x100);
  const auto& icon = gauge.elements[handle];
  EXPECT_EQ(icon.kind, model::ElementKind::icon);
  EXPECT_EQ(icon.resource, 0x1100);
  EXPECT_EQ(icon.position, (model::Point{0, 0}));
  EXPECT_EQ(icon.image_flags, 0x83u);
  EXPECT_EQ(icon.icon.source.token, 0u);
  EXPECT_EQ(icon.icon.switch_type, 3u);
  // One picture for each of the positions 0 to 3.
  EXPECT_EQ(icon.icon.icon_count, 4u);
  EXPECT_EQ(gauge.tooltip, "Fuel Selector");

  // Boxes are x, y, width and height, in the order OFF, FRONT, BOTH, REAR, the same order as the
  // positions.
  const std::vector<model::Box> boxes = {{113, 245, 122, 88}, {12, 111, 92, 121}, {118, 1, 114, 89}, {251, 112, 88, 118}};
  ASSERT_EQ(gauge.click_areas.size(), boxes.size());
  for (size_t area = 0; area < boxes.size(); ++area) {
    EXPECT_EQ(gauge.click_areas[area].box, boxes[area]) << "area " << area + 1;
    EXPECT_EQ(gauge.click_areas[area].cursor, 5) << "area " << area + 1;
    EXPECT_EQ(gauge.click_areas[area].mouse_flags, 0x20000000u) << "area " << area + 1;
    // The index leads from a click area back to the mouse record it was made from. With at(), an
    // index outside the list throws.
    const auto& rect = gauge.mouse_rects.at(gauge.click_areas[area].rect_index);
    EXPECT_EQ(rect.event_id, 0u) << "the callback sends the event, not the record";
    EXPECT_FALSE(rect.has_data);
  }
  std::vector<model::MouseRectType> order;
  for (const auto& rect : gauge.mouse_rects) order.push_back(rect.type);
  using enum model::MouseRectType;
  // The tooltip stands directly under the parent, before the four children that are the click
  // areas.
  EXPECT_EQ(order, (std::vector{parent, tooltip, child, child, child, child, end_parent, end_list}));
}

INSTANTIATE_TEST_SUITE_P(Builds, FuelSelectorTest, ::testing::ValuesIn(builds_of("Tarvik_FuelSelector")), build_name);

}  // namespace fuel_selector_test
}  // namespace bench::testing
