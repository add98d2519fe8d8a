// The live panel's timeline player: its clock, its limits and what it refuses.
#include "timeline_player.h"

#include <gtest/gtest.h>

namespace bench::server {
namespace timeline_player_test {

const char* const ramp = "time,airspeed,stall_warning\n2,0,0\n4,100,1\n6,100,0\n";

TimelinePlayer loaded() {
  TimelinePlayer player;
  player.load(flights::read_timeline(ramp, "ramp.csv"), "ramp.csv");
  return player;
}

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
  player.advance(4);
  EXPECT_DOUBLE_EQ(airspeed_of(player), 50);
  player.pause();
  player.advance(4);
  EXPECT_DOUBLE_EQ(player.json()["time"], 3);
}

TEST(TimelinePlayer, StopsAtItsEndAndPlaysAgainFromTheStart) {
  TimelinePlayer player = loaded();
  player.set_speed(4);
  player.play();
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
  player.seek(5);
  EXPECT_EQ(player.values().at(1).value, 1) << "a switch holds until its next row";
}

TEST(TimelinePlayer, RefusesSpeedsOutOfRangeAndCommandsWithNothingLoaded) {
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
