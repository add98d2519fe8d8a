/*
 * Checks reaction tables from their JSON text to the value a key event produces. Each test hands a
 * text and a file name to read_reactions, and those that expect success look a reaction up by
 * event number and call apply with the token's current value. The result is a token with its new
 * value, or nothing when the event changes no token. One parameterised suite steps the built-in
 * baro setting around its range, and another expects malformed tables to be refused with a telling
 * message.
 */
#include "running/reactions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "running/built_in_reactions.h"

namespace bench::flights {
namespace reactions_test {

using running::built_in_reactions;

TEST(Reactions, TheBuiltInTableStepsTheBaroAndLeavesTheFuelSelectorsEventsAlone) {
  const running::ReactionTable table = running::read_reactions(running::built_in_reactions(), "reactions.json");
  ASSERT_TRUE(table.contains(0x10030));
  EXPECT_EQ(table.at(0x10030).name, "baro_knob");
  EXPECT_EQ(table.at(0x10030).kind, running::Reaction::Kind::step);
  EXPECT_EQ(table.at(0x10030).token, 0x4Cu);
  // These four events are in the table so that they have names, yet applying them yields no token
  // change.
  for (uint32_t event = 0x101A3; event <= 0x101A6; ++event) {
    ASSERT_TRUE(table.contains(event)) << std::hex << event;
    EXPECT_FALSE(table.at(event).apply(0).has_value());
  }
  EXPECT_EQ(table.at(0x101A6).name, "fuel_selector_rear");
}

// One step of the baro: the setting before it and the one expected after. The name becomes part of
// the test's name, so it must be unique and hold only characters GoogleTest accepts there.
struct StepCase {
  const char* name;
  double before;
  double after;
};

class BaroStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(BaroStep, StaysOnItsMarksAndWrapsWithinTheDrumsRange) {
  // The reaction is copied out because the table is a temporary that is gone after this statement;
  // a reference into it would dangle.
  const running::Reaction baro = running::read_reactions(running::built_in_reactions(), "reactions.json").at(0x10030);
  const auto next = baro.apply(GetParam().before);
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->token, 0x4Cu);
  EXPECT_DOUBLE_EQ(next->value, GetParam().after);
}

// The range runs from 28.0 to 31.6 in steps of 0.01. From 31.59 the step lands on the top mark and
// stays there, while from 31.6 it would pass the top and so wraps to 28.0. Settings outside the
// range, and NaN, also go to the bottom.
INSTANTIATE_TEST_SUITE_P(
    Settings, BaroStep,
    ::testing::Values(StepCase{"OneHundredthUp", 29.92, 29.93}, StepCase{"UpToTheTop", 31.59, 31.6},
                      StepCase{"FromTheTopToTheBottom", 31.6, 28.0},
                      StepCase{"FromAboveTheRangeToTheBottom", 40.0, 28.0},
                      StepCase{"FromBelowTheRangeToTheBottom", 0.0, 28.0}, StepCase{"UpFromTheBottom", 28.0, 28.01},
                      StepCase{"FromNanToTheBottom", std::numeric_limits<double>::quiet_NaN(), 28.0}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST(Reactions, ASetReactionGivesItsValueAndAStepDownWrapsToTheTop) {
  // Events may be written in hex or decimal: "65538" is 0x10002, the number looked up below. A
  // token may be given by number or by name.
  const running::ReactionTable table = running::read_reactions(R"({"reactions": [
      {"event": "0x10001", "name": "lights_on", "set": {"token": "0x301", "value": 1}},
      {"event": "65538", "name": "baro_down", "step": {"token": "pressure_setting", "by": -0.5}}]})",
                                             "mine.json");
  EXPECT_DOUBLE_EQ(table.at(0x10001).apply(0)->value, 1.0);
  // 28.2 less 0.5 is 27.7, below the bottom of 28.0, so it wraps to 31.6. A downward step from
  // 40.0, above the range, goes to the top too, where an upward one goes to the bottom.
  EXPECT_DOUBLE_EQ(table.at(0x10002).apply(28.2)->value, 31.6);
  EXPECT_DOUBLE_EQ(table.at(0x10002).apply(30.0)->value, 29.5);
  EXPECT_DOUBLE_EQ(table.at(0x10002).apply(40.0)->value, 31.6);
}

struct BadTable {
  const char* name;
  const char* text;
  const char* message;  // part of the error
};

class BadReactions : public ::testing::TestWithParam<BadTable> {};

TEST_P(BadReactions, AreRefusedNamingTheFileAndWhatIsWrong) {
  try {
    running::read_reactions(GetParam().text, "mine.json");
    // Reached only if the table was accepted. An exception of another type is not caught here and
    // fails the test as well.
    FAIL() << "accepted";
  } catch (const running::ReactionsError& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, BadReactions,
    ::testing::Values(
        BadTable{"NotJson", "{\"reactions\": [\n  {\"event\": }]}", "mine.json:2:13: not JSON"},
        BadTable{"NoList", R"({"reaction": []})", "mine.json: expected {\"reactions\": [...]}"},
        BadTable{"NoName", R"({"reactions": [{"event": "0x1"}]})", "mine.json: reaction 1: \"name\" is missing"},
        BadTable{"EventNotANumber", R"({"reactions": [{"event": "airspeed", "name": "a"}]})",
                 "reaction 1: \"event\" must be a number"},
        BadTable{"UnknownToken",
                 R"({"reactions": [{"event": "1", "name": "a", "set": {"token": "nope", "value": 1}}]})",
                 "\"set\".\"token\" \"nope\" names no token"},
        BadTable{"StepOfAnUncataloguedToken",
                 R"({"reactions": [{"event": "1", "name": "a", "step": {"token": "0x9999", "by": 1}}]})",
                 "not in the token catalogue"},
        BadTable{"ZeroStep", R"({"reactions": [{"event": "1", "name": "a", "step": {"token": "0x4C", "by": 0}}]})",
                 "\"step\".\"by\" must be non-zero"},
        BadTable{"StepAndSet", R"({"reactions": [{"event": "1", "name": "a", "step": {}, "set": {}}]})", "not both"},
        BadTable{"ValueNotANumber",
                 R"({"reactions": [{"event": "1", "name": "a", "set": {"token": "0x4C", "value": "high"}}]})",
                 "\"set\".\"value\" must be a finite number"},
        BadTable{"Twice", R"({"reactions": [{"event": "1", "name": "a"}, {"event": "0x1", "name": "b"}]})",
                 "reaction 2: event 0x1 has a reaction already"}),
    [](const ::testing::TestParamInfo<BadTable>& info) { return std::string(info.param.name); });

}  // namespace reactions_test
}  // namespace bench::flights
