// The live panel's recorder: what it writes must play back as what happened,
// frame by frame, through the same reader the timelines go through.
#include "server/flight_recorder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "random_requests.h"
#include "timelines/timeline.h"

namespace bench::server {
namespace flight_recorder_test {

constexpr double rate = 10;
constexpr uint32_t airspeed = 0x3D;
constexpr uint32_t stall_warning = 0x43;
constexpr uint32_t unnamed = 0x7777;
const double nan = std::numeric_limits<double>::quiet_NaN();

using Tokens = std::map<uint32_t, double>;

bool same(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

// The tokens after each frame, from frame 5 on, with a continuous token that
// stands still and jumps, one that ramps, a switch, an unnamed one that
// appears late, a value that is not a number, and frames where nothing changes.
const std::vector<Tokens> frames = {
    {{airspeed, 80}, {stall_warning, 0}},
    {{airspeed, 80}, {stall_warning, 0}},
    {{airspeed, 80}, {stall_warning, 0}},
    {{airspeed, 140}, {stall_warning, 0}},
    {{airspeed, 145}, {stall_warning, 1}},
    {{airspeed, 150}, {stall_warning, 1}, {unnamed, 3}},
    {{airspeed, 150}, {stall_warning, 1}, {unnamed, 3}},
    {{airspeed, nan}, {stall_warning, 1}, {unnamed, 3}},
    {{airspeed, nan}, {stall_warning, 0}, {unnamed, 3}},
    {{airspeed, 60}, {stall_warning, 0}, {unnamed, 3}},
    {{airspeed, 60}, {stall_warning, 0}, {unnamed, 3}},
};
constexpr uint64_t first_frame = 5;

FlightRecorder recorded() {
  FlightRecorder recorder(rate);
  recorder.start(first_frame, frames.front());
  for (size_t index = 1; index < frames.size(); ++index) recorder.note_tokens(first_frame + index, frames[index]);
  recorder.stop(first_frame + frames.size() + 2);
  return recorder;
}

TEST(FlightRecorder, ItsTimelinePlaysBackEveryFrameAsRecorded) {
  const std::string csv = recorded().timeline_csv();
  EXPECT_TRUE(csv.starts_with("time,airspeed,stall_warning,0x7777\n")) << csv;
  const timelines::Timeline timeline = timelines::read_timeline(csv, "recording.csv");
  EXPECT_DOUBLE_EQ(timeline.start(), 0);
  EXPECT_DOUBLE_EQ(timeline.end(), (frames.size() + 2) / rate) << "the recording's length is kept";
  for (size_t index = 0; index < frames.size(); ++index) {
    Tokens played;
    for (const auto& [token, value] : timeline.values_at(index / rate)) played[token] = value;
    for (const auto& [token, value] : frames[index]) {
      ASSERT_TRUE(played.contains(token)) << "frame " << index << " token " << token << "\n" << csv;
      EXPECT_TRUE(same(played[token], value))
          << "frame " << index << " token " << token << ": " << played[token] << " for " << value << "\n"
          << csv;
    }
    EXPECT_EQ(played.contains(unnamed), frames[index].contains(unnamed)) << "frame " << index;
  }
}

TEST(FlightRecorder, WritesARowOnlyForFramesThatChangeSomething) {
  const std::string csv = recorded().timeline_csv();
  const timelines::Timeline timeline = timelines::read_timeline(csv, "recording.csv");
  // The first frame; the changes in frames 3, 4, 5, 7, 8, 9; the old values held in 2 and 6, the
  // frames before a jump; the end.
  EXPECT_EQ(timeline.rows.size(), 10u) << csv;
}

TEST(FlightRecorder, LogsClicksAndKeyEventsOnlyWhileRecording) {
  FlightRecorder recorder(rate);
  recorder.note_click(1, 2, {"Tarvik_FuelSelector"}, "Tarvik_FuelSelector", {300, 170}, true);
  EXPECT_TRUE(recorder.empty());
  recorder.start(10, {});
  recorder.note_click(11, 2, {"Tarvik_FuelSelector"}, "Tarvik_FuelSelector", {300, 170}, true);
  recorder.note_key_event(12, "Tarvik_FuelSelector", {0x101A6, 0}, "fuel_selector_rear");
  recorder.note_key_event(13, "Tarvik_Altimeter", {0x10030, 7}, "");
  recorder.stop(15);
  recorder.note_click(16, 0, {"Tarvik_Altimeter"}, "Tarvik_Altimeter", {1, 1}, false);
  const auto events = recorder.events_json();
  EXPECT_EQ(events["duration"], 0.5);
  ASSERT_EQ(events["events"].size(), 3u) << events.dump();
  EXPECT_EQ(events["events"][0].dump(),
            R"({"time":0.1,"kind":"click","place":2,"module":"Tarvik_FuelSelector","x":300,"y":170,"taken":true})");
  EXPECT_EQ(events["events"][1].dump(),
            R"({"time":0.2,"kind":"key_event","module":"Tarvik_FuelSelector","event":65958,"value":0,)"
            R"("name":"fuel_selector_rear"})");
  EXPECT_EQ(events["events"][2]["name"], nullptr);
}

// The clicks go into the timeline before the row of the frame that took
// them, naming the gauge as files do, and read back as the same clicks; a
// click on a placeholder (no module) is left out, and a click just before
// Stop stretches the recording to its frame.
TEST(FlightRecorder, WritesItsClicksIntoTheTimeline) {
  FlightRecorder recorder(rate);
  recorder.start(10, {{airspeed, 60}});
  recorder.note_tokens(11, {{airspeed, 60}});
  recorder.note_click(12, 3, {"Tarvik_FuelSelector"}, "Tarvik_FuelSelector", {300, 170}, true);
  recorder.note_tokens(12, {{airspeed, 70}});
  recorder.note_click(13, 4, {}, "", {5, 5}, false);
  recorder.note_click(15, 1, {"Tarvon_Altimeter", 2}, "Tarvon_Altimeter", {-3, 8}, true);
  recorder.note_tokens(13, {{airspeed, 70}});
  recorder.stop(14);
  const std::string csv = recorder.timeline_csv();
  EXPECT_EQ(csv,
            "time,airspeed\n0,60\n0.1,60\n#!click 0.2 Tarvik_FuelSelector 300 170\n0.2,70\n"
            "#!click 0.5 Tarvon_Altimeter -3 8 place=2\n0.5,\n");
  const timelines::Timeline read = timelines::read_timeline(csv, "recording.csv");
  ASSERT_EQ(read.clicks.size(), 2u);
  EXPECT_EQ(read.clicks[1].gauge.module, "Tarvon_Altimeter");
  EXPECT_EQ(read.clicks[1].gauge.place, 2);
  EXPECT_EQ(read.clicks[1].point, (model::Point{-3, 8}));
  EXPECT_EQ(read.end(), 0.5);
}

TEST(FlightRecorder, MarksOnlyWhileRecordingAndForgetsThemWithTheRecording) {
  FlightRecorder recorder(rate);
  EXPECT_FALSE(recorder.mark({1, {}}));
  recorder.start(0, {{airspeed, 60}});
  EXPECT_TRUE(recorder.mark({3, {{{"Tarvon_Airspeed"}, 2, 0, 60}}}));
  EXPECT_EQ(recorder.status_json(4)["marks"], 1);
  recorder.stop(5);
  EXPECT_FALSE(recorder.mark({6, {}}));
  ASSERT_EQ(recorder.snapshot().marks.size(), 1u);
  EXPECT_EQ(recorder.snapshot().time_of(recorder.snapshot().marks[0].frame), 0.3);
  recorder.start(10, {});
  EXPECT_TRUE(recorder.snapshot().marks.empty());
}

TEST(FlightRecorder, StartingAgainDropsTheEarlierRecording) {
  FlightRecorder recorder(rate);
  recorder.start(0, {{airspeed, 10}});
  recorder.note_tokens(1, {{airspeed, 20}});
  recorder.note_click(1, 0, {"Tarvik_Altimeter"}, "Tarvik_Altimeter", {1, 1}, false);
  recorder.stop(2);
  recorder.start(100, {{stall_warning, 1}});
  recorder.stop(101);
  EXPECT_EQ(recorder.timeline_csv(), "time,stall_warning\n0,1\n0.1,\n");
  EXPECT_TRUE(recorder.events_json()["events"].empty());
}

// An hour at 60 frames a second with a dozen tokens changing every frame:
// the recording stops by itself within its bounds (here a tenth of the
// server's), says so, and what it kept still reads back as a timeline.
TEST(FlightRecorder, StopsItselfAtItsBoundsAndStaysLoadable) {
  constexpr size_t largest_csv = largest_timeline_csv / 10;
  constexpr size_t largest_events = 1000;
  FlightRecorder recorder(60, largest_csv, largest_events);
  Tokens tokens;
  for (uint32_t token = 0; token < 12; ++token) tokens[0x10000 + token] = 0;
  recorder.start(0, tokens);
  uint64_t frame = 1;
  for (; frame <= 60 * 60 * 60 && recorder.active(); ++frame) {
    for (auto& [token, value] : tokens) value = static_cast<double>(frame) * 1.000001 + token;
    recorder.note_tokens(frame, tokens);
  }
  EXPECT_TRUE(recorder.full());
  EXPECT_FALSE(recorder.active());
  EXPECT_LT(frame, 60u * 60 * 60) << "an hour fitted";
  EXPECT_EQ(recorder.status_json(frame)["full"], true);
  const std::string csv = recorder.timeline_csv();
  EXPECT_LE(csv.size(), largest_csv);
  EXPECT_GT(csv.size(), largest_csv * 9 / 10);
  const timelines::Timeline read = timelines::read_timeline(csv, "recording.csv");
  EXPECT_EQ(read.columns.size(), 12u);
  recorder.note_tokens(frame + 1, tokens);  // stopped: nothing more is kept
  EXPECT_EQ(recorder.timeline_csv(), csv);

  recorder.start(frame + 2, tokens);  // a new recording starts empty again
  EXPECT_FALSE(recorder.full());
  for (int click = 0; click < 2000 && recorder.active(); ++click) recorder.note_click(frame + 3, 0, {"A"}, "A", {1, 1}, true);
  EXPECT_TRUE(recorder.full());
  EXPECT_EQ(recorder.events_json()["events"].size(), largest_events);
}

// The same at the server's own bounds, with a hundred tokens changing every
// frame (a panel's worth) and a click every second: an hour fits in a
// bounded memory, and a download taken midway stays as it was taken while
// the recording goes on. The process's resident size is not measured under
// AddressSanitizer, whose quarantine keeps what is freed.
TEST(FlightRecorder, AnHourAtTheServersBoundsTakesBoundedMemory) {
  const double before = bench::testing::resident_mib(getpid());
  FlightRecorder recorder(60);
  Tokens tokens;
  for (uint32_t token = 0; token < 100; ++token) tokens[0x10000 + token] = 0;
  recorder.start(0, tokens);
  std::optional<RecordingSnapshot> midway;
  std::string midway_csv;
  uint64_t frame = 1;
  for (; frame <= 60 * 60 * 60 && recorder.active(); ++frame) {
    for (auto& [token, value] : tokens) value = static_cast<double>(frame) * 1.000001 + token;
    recorder.note_tokens(frame, tokens);
    if (frame % 60 == 0) recorder.note_click(frame, 0, {"Tarvon_Airspeed"}, "Tarvon_Airspeed", {10, 20}, true);
    if (frame == 3000) {
      midway = recorder.snapshot();
      midway_csv = midway->timeline_csv();
    }
  }
  const double recorded = bench::testing::resident_mib(getpid());
  EXPECT_TRUE(recorder.full());
  const std::string csv = recorder.timeline_csv();
  EXPECT_LE(csv.size(), largest_timeline_csv);
  EXPECT_EQ(timelines::read_timeline(csv, "recording.csv").columns.size(), 100u);
  ASSERT_TRUE(midway);
  EXPECT_EQ(midway->timeline_csv(), midway_csv) << "a snapshot changed as the recording went on";
  EXPECT_LT(midway_csv.size(), csv.size());
  std::printf("resident MiB: %.1f before, %.1f with %zu bytes recorded\n", before, recorded, csv.size());
#if !defined(GAUGE_ADDRESS_SANITIZER)
  EXPECT_LE(recorded - before, 48) << "MiB held by a recording at its bounds";
#endif
}

}  // namespace flight_recorder_test
}  // namespace bench::server
