// The annunciator panel: nine lights that show and hide themselves by their
// conditions, the debounced AMPS light, their texts, and the cover plate that
// blanks the window while the power is off.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

#include "host/gauge_session.h"
#include "module_builds.h"
#include "render/gauge_renderer.h"

namespace bench::testing {
namespace annunciator_test {

// Sets the annunciator's input tokens, runs frames and checks each light by the image flags and
// text it has in the last frame. SetUp leaves the fixture with every condition clear and the first
// draw done, so a test has only to change the tokens it is about. The AMPS light also depends on a
// count kept in the module, which makes the number of frames run part of those tests. The cover
// plate is checked by its value and in rendered pixels. A second fixture skips that preparation to
// examine the gauge right after loading.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

constexpr uint32_t power = 0x301;
constexpr uint32_t stall = 0x43, overspeed = 0x44, brakes = 0x142, oil_temperature = 0x231, oil_pressure = 0x232,
                   front_fuel = 0x130, rear_fuel = 0x12F, volts_warning = 0x17E, voltage = 0x2F0, vacuum = 0x17A,
                   current = 0x2EF;

// Chain positions: the window, the nine lights row by row, the cover plate.
enum Element : size_t {
  // Starts at 1 because position 0 is the window. The order must match the records, as these
  // numbers index the description and the last frame, and loops run from stall_light to
  // amps_light.
  stall_light = 1,
  overspd_light,
  brakes_light,
  oil_temp_light,
  fuel_low_light,
  volts_light,
  oil_prs_light,
  vacuum_light,
  amps_light,
  power_cover,
};

// A light hides by setting this bit; the two full flag values below differ in nothing else.
constexpr uint32_t hidden_bit = 0x40000000;
// The records start at 0x83, so a light that has been evaluated also carries 0x04, shown or
// hidden.
constexpr uint32_t shown_flags = 0x87;
constexpr uint32_t hidden_flags = 0x40000087;

class AnnunciatorTest : public ::testing::TestWithParam<ModuleBuild> {
 protected:
  // The tokens are made quiet before the first frame, because tokens at zero would light the oil,
  // fuel and volts lights.
  void SetUp() override {
    session.add_instance();
    quiet_tokens();
    session.run_frames(1);  // the first draw is behind us: power_on and the AMPS count start over
  }

  // Every condition clear: no warnings, brakes off, oil at 60 degrees Celsius
  // and 35 psi, both tanks full, 28 volts, the battery charging.
  void quiet_tokens() {
    // The raw units are not those of the thresholds: by the factors that fit the case table, 600
    // gives (600 - 491.7) * 0.5556, about 60 degrees, and 5000 gives 5000 * 0.00694 = 34.7 psi.
    for (auto [token, value] : {std::pair{power, 1.0},
                                {stall, 0.0},
                                {overspeed, 0.0},
                                {brakes, 0.0},
                                {oil_temperature, 600.0},
                                {oil_pressure, 5000.0},
                                {front_fuel, 100.0},
                                {rear_fuel, 100.0},
                                {volts_warning, 0.0},
                                {voltage, 28.0},
                                {vacuum, 0.0},
                                {current, 5.0}}) {
      session.set_token(token, value);
    }
  }

  // Reads the last frame drawn, so a token set since then has no effect until another frame runs.
  model::ElementState state(Element light) const { return session.last_frame().at(light).state; }
  bool shown(Element light) const { return (state(light).image_flags & hidden_bit) == 0; }
  // A missing text becomes a visible placeholder, so a comparison fails with a readable message
  // instead of an exception.
  std::string text(Element light) const { return state(light).text.value_or("(no text)"); }

  // Runs frames one at a time, giving AMPS one evaluation each.
  bool amps_after(int evaluations, double amperes) {
    // The count carries over between calls: 19 evaluations and then 1 add up to 20. With a second
    // instance each frame gives two evaluations.
    session.set_token(current, amperes);
    session.run_frames(evaluations);
    return shown(amps_light);
  }

  host::GaugeSession session{GetParam().path};
};

TEST_P(AnnunciatorTest, EachLightShowsExactlyBeyondItsThreshold) {
  struct Case {
    Element light;
    uint32_t token;
    double value;
    bool shown;
  };
  // Each row changes one token from the quiet state. STALL, OVERSPD, VACUUM and the volts warning
  // need exactly 1, so 0.5 and 2 leave them dark. The others compare with limits, and values on a
  // limit stay dark: brakes at 10, fuel at 25, volts at 22. Oil pressure 2881 gives 2881 * 0.00694
  // = 19.99414, below 20 and lit, while 2882 gives 20.00108 and is not. NaN lights nothing.
  const Case cases[] = {
      {stall_light, stall, 1, true},
      {stall_light, stall, 0.5, false},
      {stall_light, stall, 2, false},
      {stall_light, stall, nan, false},
      {overspd_light, overspeed, 1, true},
      {overspd_light, overspeed, 2, false},
      {overspd_light, overspeed, 0.5, false},
      {brakes_light, brakes, 10, false},
      {brakes_light, brakes, 10.5, true},
      {brakes_light, brakes, nan, false},
      {brakes_light, brakes, inf, true},
      // Celsius 19.61268, 20.16828, 109.61988, 110.17548.
      {oil_temp_light, oil_temperature, 527, true},
      {oil_temp_light, oil_temperature, 528, false},
      {oil_temp_light, oil_temperature, 689, false},
      {oil_temp_light, oil_temperature, 690, true},
      {oil_temp_light, oil_temperature, nan, false},
      {oil_temp_light, oil_temperature, -inf, true},
      // psi 19.99414, 20.00108, 69.99684, 70.00378.
      {oil_prs_light, oil_pressure, 2881, true},
      {oil_prs_light, oil_pressure, 2882, false},
      {oil_prs_light, oil_pressure, 10086, false},
      {oil_prs_light, oil_pressure, 10087, true},
      {oil_prs_light, oil_pressure, nan, false},
      {oil_prs_light, oil_pressure, inf, true},
      {fuel_low_light, front_fuel, 25, false},
      {fuel_low_light, front_fuel, 24.9, true},
      {fuel_low_light, rear_fuel, 25, false},
      {fuel_low_light, rear_fuel, 24.9, true},
      {fuel_low_light, front_fuel, nan, false},
      {fuel_low_light, rear_fuel, -inf, true},
      {volts_light, voltage, 22, false},
      {volts_light, voltage, 21.9, true},
      {volts_light, voltage, nan, false},
      {volts_light, volts_warning, 1, true},
      {volts_light, volts_warning, 0.5, false},
      {volts_light, volts_warning, 2, false},
      {vacuum_light, vacuum, 1, true},
      {vacuum_light, vacuum, 0.5, false},
      {vacuum_light, vacuum, 2, false},
      {vacuum_light, vacuum, nan, false},
  };
  for (const Case& c : cases) {
    // Clears the row before. Otherwise the front tank left at 24.9 would keep FUEL LOW lit when
    // the next row expects it dark with the rear tank at 25.
    quiet_tokens();
    session.set_token(c.token, c.value);
    session.run_frames(1);
    // Compares the whole flag word, so a light that disturbed any bit besides the hidden one would
    // fail too.
    EXPECT_EQ(state(c.light).image_flags, c.shown ? shown_flags : hidden_flags)
        << "light " << c.light << ", token 0x" << std::hex << c.token << " at " << c.value;
  }
}

TEST_P(AnnunciatorTest, VoltsWarningLightsWhateverTheVoltage) {
  session.set_token(volts_warning, 1);
  // 30 volts is above the limit of 22, so only the warning token can light VOLTS here.
  session.set_token(voltage, 30);
  session.run_frames(1);
  EXPECT_TRUE(shown(volts_light));
}

TEST_P(AnnunciatorTest, QuietTokensHideEveryLight) {
  // No frame is run here, since SetUp has already drawn one with quiet tokens.
  for (size_t light = stall_light; light <= amps_light; ++light) {
    EXPECT_EQ(state(static_cast<Element>(light)).image_flags, hidden_flags) << "light " << light;
  }
}

TEST_P(AnnunciatorTest, EachLightWritesItsLabelSpacesAndNumber) {
  struct Case {
    Element light;
    std::string label;
    size_t spaces;
  };
  // The lights are hidden at this point, so this also shows that their text is written while they
  // are dark.
  for (const auto& [light, label, spaces] :
       {Case{stall_light, "STALL", 114}, Case{overspd_light, "OVERSPD", 70}, Case{brakes_light, "BRAKES", 80},
        Case{oil_temp_light, "OIL TEMP", 100}, Case{fuel_low_light, "FUEL LOW", 45}, Case{volts_light, "VOLTS", 107},
        Case{oil_prs_light, "OIL PRS", 94}, Case{vacuum_light, "VACUUM", 74}, Case{amps_light, "AMPS", 28}}) {
    EXPECT_EQ(text(light), label + std::string(spaces, ' ') + "0") << label;
  }
  // 5 letters, 114 spaces and one digit make 120 characters.
  EXPECT_EQ(text(stall_light).size(), 120u) << "the longest text fills the 121-byte buffer with its NUL";
  EXPECT_TRUE(session.services().faults().empty());
}

// The simulator owns the lights' source variables, which these gauges print:
// numbers whose text would not fit the buffer are cut at its end.
TEST_P(AnnunciatorTest, HugeNumbersAreCutAtTheEndOfTheTextBuffer) {
  // In the order of the enum from stall_light on, because the loop below advances the light with
  // each label. AMPS is left out.
  const auto labels = {"STALL" + std::string(114, ' '),   "OVERSPD" + std::string(70, ' '),
                       "BRAKES" + std::string(80, ' '),   "OIL TEMP" + std::string(100, ' '),
                       "FUEL LOW" + std::string(45, ' '), "VOLTS" + std::string(107, ' '),
                       "OIL PRS" + std::string(94, ' '),  "VACUUM" + std::string(74, ' ')};
  // STALL and its spaces take 119 characters, so of -3e38 only the minus sign fits. OVERSPD takes
  // 77, which leaves room for all 40 characters of the same number.
  for (double huge : {1e300, -3e38, 3e38, -inf}) {
    for (size_t light = stall_light; light < amps_light; ++light) session.backend().set_source_value(light, 0, huge);
    session.run_frames(1);
    char number[64];
    // The expected text goes through float first, since that changes the digits printed; 1e300 is
    // beyond float's range and prints as infinity. 64 bytes hold the longest result, a sign and 39
    // digits.
    std::snprintf(number, sizeof number, "%.0f", static_cast<double>(static_cast<float>(huge)));
    size_t light = stall_light;
    for (const std::string& label : labels) {
      // 120 characters, which leaves the last byte of the buffer for the NUL.
      EXPECT_EQ(text(static_cast<Element>(light++)), (label + number).substr(0, 120)) << huge;
    }
  }
  EXPECT_EQ(session.services().faults(), std::vector<std::string>{});
}

TEST_P(AnnunciatorTest, AmpsLightsAtTheTwentiethEvaluationBelowMinusOne) {
  EXPECT_FALSE(amps_after(19, -1.5));
  // After 19 evaluations the number is still 0, and it turns to 1 with the light, so it shows the
  // light's state and not the count.
  EXPECT_EQ(text(amps_light), "AMPS" + std::string(28, ' ') + "0");
  EXPECT_TRUE(amps_after(1, -1.5));
  EXPECT_EQ(state(amps_light).image_flags, shown_flags);
  EXPECT_EQ(text(amps_light), "AMPS" + std::string(28, ' ') + "1");
}

TEST_P(AnnunciatorTest, OneEvaluationAboveMinusOneStartsTheCountAgain) {
  // 15 and 19 evaluations make 34 below -1, yet the light stays dark because the one at -0.5
  // separates them.
  EXPECT_FALSE(amps_after(15, -1.5));
  EXPECT_FALSE(amps_after(1, -0.5));
  EXPECT_FALSE(amps_after(19, -1.5));
  EXPECT_TRUE(amps_after(1, -1.5));
  EXPECT_FALSE(amps_after(1, -0.5)) << "the light goes off at once";
  EXPECT_FALSE(amps_after(19, -1.5));
  EXPECT_TRUE(amps_after(1, -1.5));
}

TEST_P(AnnunciatorTest, ExactlyMinusOneOrNoNumberHoldsCountAndLight) {
  // Neither value is below or above -1, so neither branch of the count applies.
  for (double held : {-1.0, nan}) {
    // 0 is above -1 and clears the count and the light; the second pass needs this, as the first
    // one ends with the light lit.
    EXPECT_FALSE(amps_after(1, 0)) << held;
    EXPECT_FALSE(amps_after(10, -1.5)) << held;
    EXPECT_FALSE(amps_after(30, held)) << held;
    // 10 before the pause and 9 after it make 19, so the 30 held evaluations added nothing; the
    // next one lights it.
    EXPECT_FALSE(amps_after(9, -1.5)) << held;
    EXPECT_TRUE(amps_after(1, -1.5)) << held;
    EXPECT_TRUE(amps_after(30, held)) << held << " keeps a lit light lit";
  }
}

TEST_P(AnnunciatorTest, AmpsCountIsHeldAtTwentyWhileLit) {
  // Eighty evaluations more than needed, to catch a count that keeps growing while the light is
  // on.
  EXPECT_TRUE(amps_after(100, -1.5));
  EXPECT_FALSE(amps_after(1, -0.5));
  EXPECT_FALSE(amps_after(19, -1.5)) << "twenty evaluations are needed again, not a count left over";
  EXPECT_TRUE(amps_after(1, -1.5));
}

TEST_P(AnnunciatorTest, AmpsCountSurvivesPowerCyclesAndKill) {
  // The count runs 8, then 5 without power, then 6 in the new instance: 19 and still dark, and the
  // next one lights it.
  EXPECT_FALSE(amps_after(8, -1.5));
  session.set_token(power, 0);
  EXPECT_FALSE(amps_after(5, -1.5)) << "evaluated under the cover plate";
  EXPECT_EQ(session.value(power_cover), 0.0);
  session.set_token(power, 1);
  // Only the instance goes; the module stays loaded, and the count lives there. The first draw of
  // the new instance does not clear it either.
  session.kill_instance();
  session.add_instance();
  EXPECT_FALSE(amps_after(6, -1.5));
  EXPECT_TRUE(amps_after(1, -1.5));
}

TEST_P(AnnunciatorTest, InstancesShareOneAmpsCount) {
  session.add_instance();
  // Nine frames with two instances give 18 evaluations, and the tenth frame brings the 19th and
  // 20th.
  EXPECT_FALSE(amps_after(9, -1.5));  // two evaluations a frame
  EXPECT_TRUE(amps_after(1, -1.5));
}

TEST_P(AnnunciatorTest, CoverPlateFollowsTruncatedPower) {
  struct Case {
    double power_token;
    double cover;
  };
  // The cover's value is the token cut toward zero: 1.7 gives 1, -0.5 gives 0 and -1.5 gives -1.
  // It is not limited to the two icons, so 2.5 gives 2, and NaN gives 0.
  for (auto [power_token, cover] :
       {Case{0.9, 0}, Case{1.0, 1}, Case{1.7, 1}, Case{-0.5, 0}, Case{nan, 0}, Case{2.5, 2}, Case{-1.5, -1}}) {
    session.set_token(power, power_token);
    session.run_frames(1);
    EXPECT_EQ(session.value(power_cover), cover) << "power token " << power_token;
  }
}

TEST_P(AnnunciatorTest, LightsKeepTheirStateUnderTheCoverPlate) {
  session.set_token(power, 0);
  // Power is no part of a light's condition, so STALL lights even with the cover over it.
  session.set_token(stall, 1);
  session.run_frames(1);
  EXPECT_TRUE(shown(stall_light));
  session.set_token(power, 1);
  session.run_frames(1);
  EXPECT_EQ(session.value(power_cover), 1.0);
  EXPECT_TRUE(shown(stall_light));
}

// What the window shows: each light's colour in its place when it is shown,
// nothing of it when it is hidden, and nothing but the face under the cover.
TEST_P(AnnunciatorTest, DrawnWindowShowsTheShownLightsAndTheCoverHidesThem) {
  struct Light {
    Element element;
    bool red;
  };
  const Light lights[] = {{stall_light, true},    {overspd_light, true},   {brakes_light, false},
                          {oil_temp_light, true}, {fuel_low_light, false}, {volts_light, false},
                          {oil_prs_light, true},  {vacuum_light, false},   {amps_light, false}};
  render::GaugeRenderer renderer(session.backend());
  const auto& elements = session.description().elements;
  // Whether a light's colour appears where its label starts.
  const auto seen = [&](const render::GaugeImage& window, const Light& light) {
    const model::Point at = elements[light.element].position;
    // The searched patch of 50 by 27 pixels ends before the next light: STALL covers columns 38 to
    // 87 and OVERSPD starts at 128, and rows 10 to 36 end above the next line at 39.
    for (int y = at.y; y < at.y + 27; ++y) {
      for (int x = at.x; x < at.x + 50; ++x) {
        const render::Rgba c = window.pixel(x, y);
        // Both colours have strong red, so green tells them apart: below 80 for a red light, above
        // 180 with little blue for a yellow one.
        if (light.red ? c.red > 200 && c.green < 80 : c.red > 200 && c.green > 180 && c.blue < 80) return true;
      }
    }
    return false;
  };
  const auto all_conditions = [&](double power_token) {
    for (auto [token, value] : {std::pair{stall, 1.0},
                                {overspeed, 1.0},
                                {brakes, 20.0},
                                {oil_temperature, 0.0},
                                {front_fuel, 10.0},
                                {volts_warning, 1.0},
                                {oil_pressure, 0.0},
                                {vacuum, 1.0},
                                {current, -3.0},
                                {power, power_token}}) {
      session.set_token(token, value);
    }
    // Twenty frames because AMPS needs twenty evaluations; the other lights would be ready after
    // one.
    session.run_frames(20);
    return renderer.draw_frame(session.last_frame());
  };

  const render::GaugeImage all_lit = all_conditions(1.0);
  for (const Light& light : lights) EXPECT_TRUE(seen(all_lit, light)) << "light " << light.element;

  // Also clears the AMPS count, so a light that stayed on from the first picture would be noticed.
  quiet_tokens();
  session.run_frames(1);
  const render::GaugeImage quiet = renderer.draw_frame(session.last_frame());
  for (const Light& light : lights) EXPECT_FALSE(seen(quiet, light)) << "light " << light.element;

  // The lights are all lit again here, so a uniform picture proves that the cover hides them and
  // not that they were dark.
  const render::GaugeImage covered = all_conditions(0.0);
  for (int y = 15; y <= 91; ++y) {
    for (int x = 14; x <= 309; ++x) {
      // Stops at the first wrong pixel; the area has 77 * 296 = 22792 of them, and each could
      // report a failure.
      ASSERT_EQ(covered.pixel(x, y), (render::Rgba{27, 26, 27, 255})) << "pixel " << x << "," << y << " under the cover";
    }
  }
}

TEST_P(AnnunciatorTest, RecordsDescribeTheWindow) {
  const auto& gauge = session.description();
  EXPECT_EQ(gauge.gauge_name, "Tarvik_Annunciator");
  ASSERT_EQ(gauge.elements.size(), 11u);
  EXPECT_EQ(gauge.elements[0].kind, model::ElementKind::static_image);
  EXPECT_EQ(gauge.elements[0].resource, 0x1500);

  struct Light {
    Element element;
    model::Point position;
    uint32_t box_width;
    uint32_t fore_colour;
  };
  // Each box reaches to column 325: 38 + 287 for STALL, 240 + 85 for AMPS. The colours keep red in
  // the lowest byte, so 0x0000FF is pure red and 0x00ECFF is red 255 with green 236, a yellow.
  for (const auto& [element, position, box_width, fore_colour] :
       {Light{stall_light, {38, 10}, 287, 0x0000FF}, Light{overspd_light, {128, 10}, 197, 0x0000FF},
        Light{brakes_light, {228, 10}, 97, 0x00ECFF}, Light{oil_temp_light, {25, 39}, 300, 0x0000FF},
        Light{fuel_low_light, {125, 39}, 200, 0x00EEFF}, Light{volts_light, {233, 39}, 92, 0x00ECFF},
        Light{oil_prs_light, {33, 66}, 292, 0x0000FF}, Light{vacuum_light, {130, 66}, 195, 0x00ECFF},
        Light{amps_light, {240, 66}, 85, 0x00ECFF}}) {
    const auto& light = gauge.elements.at(element);
    // Names the light in any failure below, as the checks themselves are the same for all nine.
    SCOPED_TRACE(::testing::Message() << "light " << element);
    EXPECT_EQ(light.kind, model::ElementKind::string);
    // -1 because a text element has no bitmap of its own.
    EXPECT_EQ(light.resource, -1);
    EXPECT_EQ(light.position, position);
    EXPECT_EQ(light.image_flags, 0x83u);
    EXPECT_EQ(light.string.box_width, box_width);
    EXPECT_EQ(light.string.box_height, 32u);
    EXPECT_EQ(light.string.fore_color, fore_colour);
    EXPECT_EQ(light.string.back_color, 0u);
    EXPECT_EQ(light.string.highlight_color, 0u);
    EXPECT_EQ(light.string.font_name, "Glass Gauge");
    EXPECT_EQ(light.string.font_weight, 400u);
    EXPECT_EQ(light.string.char_set, 1u);
    EXPECT_EQ(light.string.text_setting_1, 0u);
    EXPECT_EQ(light.string.text_setting_2, 0x4240u);
    // The text sources carry token 0, so the records tie no light to a token; the conditions are
    // worked out in the module's code.
    for (const auto& source : light.string.sources) EXPECT_EQ(source.token, 0u);
  }

  const auto& cover = gauge.elements[power_cover];
  EXPECT_EQ(cover.kind, model::ElementKind::icon);
  EXPECT_EQ(cover.resource, 0x1600);
  EXPECT_EQ(cover.position, (model::Point{0, 0}));
  EXPECT_EQ(cover.icon.switch_type, 3u);
  // Two icons, for the values 0 and 1 that the power token gives when it is off or on.
  EXPECT_EQ(cover.icon.icon_count, 2u);
  EXPECT_EQ(gauge.tooltip, "Annunciator");
  EXPECT_TRUE(gauge.click_areas.empty());
}

TEST_P(AnnunciatorTest, RefreshesItsThirtyNineTokensInOrder) {
  // Drops the lookups of SetUp's own frame, which would otherwise come before the list expected
  // here.
  session.services().clear_lookups();
  session.run_frames(1);
  // The gauge refreshes far more tokens than its lights use. The ninth entry is a 0, which is
  // looked up in its turn like the others and has to stay in the list.
  EXPECT_EQ(
      session.services().lookups(),
      (std::vector<uint32_t>{0x301, 0x377, 0x378, 0x142, 0x234, 0x23E, 0x231, 0x23B, 0,     0x232, 0x23C, 0x240, 0x236,
                             0x272, 0x285, 0x233, 0x23D, 0x281, 0x294, 0x43,  0x44,  0x17E, 0x2F0, 0x2EF, 0x338, 0x17A,
                             0x145, 0x30C, 0x143, 0x130, 0x131, 0x12F, 0x364, 0x387, 0x2DE, 0x14C, 0x388, 0x389, 0xD}));
}

// A module just loaded, before its first frame. (A second session on the same
// native file would share the module, and with it the state of the first.)
class AnnunciatorAtLoadTest : public ::testing::TestWithParam<ModuleBuild> {
 protected:
  // This fixture has no SetUp, so a test must add the instance and run a frame before it asks for
  // flags.
  uint32_t flags(Element light) const { return session.last_frame().at(light).state.image_flags; }

  host::GaugeSession session{GetParam().path};
};

TEST_P(AnnunciatorAtLoadTest, ZeroTokensShowTheOilFuelAndVoltsLightsUnderTheCover) {
  session.add_instance();
  session.run_frames(1);
  // Zero is below the lower limit of each of these: 0 psi under 20, empty tanks under 25, 0 volts
  // under 22, and a raw oil temperature of 0 far below 20 degrees.
  for (Element light : {oil_temp_light, fuel_low_light, volts_light, oil_prs_light}) {
    EXPECT_EQ(flags(light), shown_flags) << "light " << light;
  }
  for (Element light : {stall_light, overspd_light, brakes_light, vacuum_light, amps_light}) {
    EXPECT_EQ(flags(light), hidden_flags) << "light " << light;
  }
  EXPECT_EQ(session.value(power_cover), 0.0) << "without power the cover plate lies over the lights";
}

TEST_P(AnnunciatorAtLoadTest, FirstDrawForgetsAmpsEvaluationsBeforeIt) {
  // Set before the instance exists, so that the very first evaluation already sees a current below
  // -1.
  session.set_token(current, -1.5);
  session.add_instance();
  session.run_frames(20);  // the first frame's evaluation is undone by its draw
  EXPECT_EQ(flags(amps_light), hidden_flags);
  // 20 frames leave a count of 19, since the first was forgotten, and the 21st brings it to 20.
  session.run_frames(1);
  EXPECT_EQ(flags(amps_light), shown_flags);
}

// Both fixtures need their own instantiation; a parameterised suite without one runs none of its
// tests.
INSTANTIATE_TEST_SUITE_P(Builds, AnnunciatorTest, ::testing::ValuesIn(builds_of("Tarvik_Annunciator")), build_name);
INSTANTIATE_TEST_SUITE_P(Builds, AnnunciatorAtLoadTest, ::testing::ValuesIn(builds_of("Tarvik_Annunciator")),
                         build_name);

}  // namespace annunciator_test
}  // namespace bench::testing
