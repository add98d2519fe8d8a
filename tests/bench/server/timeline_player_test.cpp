// The live panel's timeline player: its clock, its limits and what it refuses.
#include "server/timeline_player.h"

#include <gtest/gtest.h>

namespace bench::server {
namespace timeline_player_test {

// The times start at 2, not 0, so a clock counted from zero would give wrong results. Airspeed is
// interpolated between rows, while stall_warning keeps its last row's value.
const char* const ramp = "time,airspeed,stall_warning\n2,0,0\n4,100,1\n6,100,0\n";

TimelinePlayer loaded() {
  TimelinePlayer player;
  player.load(timelines::read_timeline(ramp, "ramp.csv"), "ramp.csv");
  return player;
}

// Values come in the order of the header's columns: airspeed at 0, stall_warning at 1.
double airspeed_of(const TimelinePlayer& player) {
  return player.values().at(0).value;
}

TEST(TimelinePlayer, LoadsPausedAtItsStartAndMovesOnlyWhilePlaying) {
  TimelinePlayer player = loaded();
  player.advance(1);
  EXPECT_EQ(player.json().dump(),
            R"({"loaded":true,"name":"ramp.csv","playing":false,"time":2.0,"start":2.0,"end":6.0,"speed":1.0,)"
            R"("tokens":["0x3D","0x43"]})");
  player.play();
  player.set_speed(0.25);
  // Four seconds at speed 0.25 move the time by 1, from 2 to 3, halfway between the rows for 0 and
  // 100, hence 50.
  player.advance(4);
  EXPECT_DOUBLE_EQ(airspeed_of(player), 50);
  player.pause();
  player.advance(4);
  EXPECT_DOUBLE_EQ(player.json()["time"], 3);
}

// The clicks are made once each as the time reaches them, those at its end
// too; a seek passes over those before it, and playing again from the end
// makes them all again.
TEST(TimelinePlayer, MakesItsClicksAsItsTimeReachesThem) {
  TimelinePlayer player;
  player.load(timelines::read_timeline("time,airspeed\n2,0\n#!click 3 A 1 1\n#!click 3.5 B 2 2\n#!click 6 C 3 3\n6,1\n",
                                     "clicks.csv"),
              "clicks.csv");
  const auto modules = [&] {
    std::string made;
    // next_due_click returns the same click until click_made is called, so the loop must confirm
    // each one to move on; null means none is due.
    for (const timelines::TimelineClick* click; (click = player.next_due_click()); player.click_made())
      made += click->gauge.module;
    return made;
  };
  EXPECT_EQ(modules(), "");
  player.play();
  player.advance(0.5);
  EXPECT_EQ(modules(), "");
  // The time goes from 2.5 to 3.5, exactly B's time, so A and B fall due in one step.
  player.advance(1);
  ASSERT_NE(player.next_due_click(), nullptr);
  EXPECT_EQ(player.next_due_click()->gauge.module, "A") << "a click not made yet stays due, the first";
  EXPECT_EQ(modules(), "AB");
  EXPECT_EQ(modules(), "") << "made once";
  player.seek(5);
  player.advance(10);
  EXPECT_EQ(modules(), "C");
  player.seek(3.2);
  player.pause();
  // Going back to 2 makes A due again although it was made before; the advance to 3 then reaches A
  // but not B.
  player.seek(2);
  player.play();
  player.advance(1);
  EXPECT_EQ(modules(), "A");
  player.seek(6);
  EXPECT_EQ(modules(), "C") << "a seek to a click's time makes it with the frame there";
  player.play();  // from the end: again from the start
  player.advance(4);
  EXPECT_EQ(modules(), "ABC");
}

TEST(TimelinePlayer, StopsAtItsEndAndPlaysAgainFromTheStart) {
  TimelinePlayer player = loaded();
  player.set_speed(4);
  player.play();
  // Ten seconds at speed 4 would add 40, but the time is held at the last row's 6 and playing
  // ends.
  player.advance(10);
  EXPECT_EQ(player.json()["playing"], false);
  EXPECT_EQ(player.json()["time"], 6);
  player.play();
  EXPECT_EQ(player.json()["time"], 2);
}

TEST(TimelinePlayer, SeeksWithinItsTimesOnly) {
  struct Case {
    double seek;
    double time;
  };
  for (const Case& c : {Case{3, 3}, Case{-5, 2}, Case{60, 6}, Case{6, 6}}) {
    TimelinePlayer player = loaded();
    player.seek(c.seek);
    EXPECT_EQ(player.json()["time"], c.time) << c.seek;
  }
  TimelinePlayer player = loaded();
  // Time 5 lies between the rows holding 1 and 0; interpolation would give 0.5.
  player.seek(5);
  EXPECT_EQ(player.values().at(1).value, 1) << "a switch holds until its next row";
}

TEST(TimelinePlayer, RefusesSpeedsOutOfRangeAndCommandsWithNothingLoaded) {
  // 0.2 and 4.5 lie just outside 0.25 and 4, which other tests set successfully. NaN has its own
  // case because comparing it with either limit is false.
  for (double speed : {0.0, 0.2, 4.5, -1.0, std::nan("")}) {
    TimelinePlayer player = loaded();
    EXPECT_THROW(player.set_speed(speed), PlaybackError) << speed;
    EXPECT_EQ(player.json()["speed"], 1);
  }
  TimelinePlayer player = loaded();
  EXPECT_THROW(player.seek(std::nan("")), PlaybackError);
  player.unload();
  EXPECT_THROW(player.play(), PlaybackError);
  EXPECT_THROW(player.seek(1), PlaybackError);
  EXPECT_TRUE(player.values().empty());
  EXPECT_EQ(player.json().dump(), R"({"loaded":false,"speed":1.0})");
}

}  // namespace timeline_player_test
}  // namespace bench::server
