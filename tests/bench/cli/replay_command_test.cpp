// `gauge-bench replay`: a panel flown through a timeline into a video, with
// exactly the frames the range and rate give, in every format; the timeline's
// values on the gauges; and each failure told in one line, exit 2, with no
// video left behind, nor when it is stopped part-way.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "command_runner.h"
#include "module_builds.h"
#include "png_picture.h"
#include "small_panel.h"

namespace bench::testing {
namespace replay_command_test {

namespace fs = std::filesystem;

// Powered from the start; a gentle climb for half a second, then a steep one
// (10, then 30 feet per second).
constexpr std::string_view climb =
    "time,power_available,vertical_speed:step\n"
    "0,1,10\n"
    "0.5,,30\n"
    "1,,30\n";

// What a shell command printed on standard output, trailing newline dropped.
std::string output_of(const std::string& command) {
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    ::pclose(pipe);
  }
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

int frames_in(const fs::path& video) {
  const std::string counted =
      output_of("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 " +
                quoted(video.string()));
  return counted.empty() ? -1 : std::atoi(counted.c_str());
}

// Frame `frame` of the video as a PNG beside it.
render::GaugeImage frame_of(const fs::path& video, int frame) {
  const fs::path png = video.parent_path() / ("frame" + std::to_string(frame) + ".png");
  const std::string command = "ffmpeg -v error -y -i " + quoted(video.string()) + " -vf 'select=eq(n\\," +
                              std::to_string(frame) + ")' -frames:v 1 " + quoted(png.string());
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return read_png(png);
}

bool differs(render::Rgba a, render::Rgba b) {
  return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue) > 90;
}

class ReplayCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder);
    std::ofstream(panel) << small_panel;
    std::ofstream(timeline) << climb;
  }
  void TearDown() override { fs::remove_all(folder); }

  CommandResult replay(const std::string& video, std::vector<std::string> arguments = {}) const {
    std::vector<std::string> command{
        "replay", panel.string(), timeline.string(), "--video", (folder / video).string(), "--gauges", native_modules};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run_bench(command);
  }

  // In a child process: becomes a replay of a minute of frames (or
  // `seconds` of them) into `video`, long enough to be stopped while it runs.
  [[noreturn]] void become_long_replay(const std::string& video, const std::string& seconds = "60") const {
    std::vector<std::string> arguments{GAUGE_BENCH_EXECUTABLE,
                                       "replay",
                                       panel.string(),
                                       timeline.string(),
                                       "--video",
                                       video,
                                       "--gauges",
                                       native_modules,
                                       "--to",
                                       seconds};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }

  // Every file in the folder, by name.
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }

  const fs::path folder = fs::temp_directory_path() / ("replay-command-" + std::to_string(getpid()));
  const fs::path panel = folder / "panel.cfg";
  const fs::path timeline = folder / "climb.csv";
  const std::string native_modules = native_module("Tarvik_VSI").parent_path().string();
};

TEST_F(ReplayCommand, WritesExactlyTheFramesTheRangeAndRateGive) {
  const struct {
    std::string video;
    std::vector<std::string> arguments;
    int frames;
  } cases[] = {
      {"whole.mp4", {"--rate", "10"}, 10},                               // 1 s at 10, the end itself not shown
      {"default-rate.webm", {}, 30},                                     // 30 frames per second by default
      {"part.gif", {"--rate", "8", "--from", "0.25", "--to", "1"}, 6},   // 0.75 s at 8
      {"rounded.mp4", {"--rate", "7.5"}, 8},                             // 7.5 frames round to 8
      {"beyond.mp4", {"--rate", "4", "--from", "-1", "--to", "2"}, 12},  // before and after the rows
      {"UPPER.GIF", {"--rate", "5", "--to", "0.2"}, 1},                  // one frame; the extension in any case
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.video);
    const CommandResult result = replay(c.video, c.arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "") << "no progress bar when standard error is not a terminal";
    EXPECT_NE(result.out.find(c.video + ": " + std::to_string(c.frames) + " frames"), std::string::npos) << result.out;
    EXPECT_EQ(frames_in(folder / c.video), c.frames);
  }
  EXPECT_EQ(output_of("ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 " +
                      quoted((folder / "whole.mp4").string())),
            "120,100")
      << "the window at its design size";
}

// A click on the altimeter's BARO knob at 0.5 s: its key event gets the
// reaction the table gives (here the pressure set to 30.5, which turns the
// drum), so the frames after it differ from those before; with a table
// without it, nothing moves.
TEST_F(ReplayCommand, MakesTheTimelinesClicksAndReactsToTheirKeyEvents) {
  std::ofstream(folder / "altimeter.cfg")
      << "[Window Titles]\nWindow00=Main\n\n[Window00]\nsize_mm=180,180\nbackground_color=20,20,20\n"
         "gauge00=Tarvik_Altimeter!Tarvik_Altimeter, 0, 0, 180, 180\n";
  std::ofstream(folder / "baro.csv") << "time,power_available\n0,1\n#!click 0.5 Tarvik_Altimeter 55 293\n1,1\n";
  std::ofstream(folder / "set.json")
      << R"({"reactions": [{"event": "0x10030", "name": "baro_knob", "set": {"token": "0x4C", "value": 30.5}}]})";
  std::ofstream(folder / "none.json") << R"({"reactions": []})";
  const auto changed_pixels = [&](const std::string& reactions) {
    const fs::path video = folder / ("baro-" + reactions + ".webm");
    const CommandResult result =
        run_bench({"replay", (folder / "altimeter.cfg").string(), (folder / "baro.csv").string(), "--video",
                   video.string(), "--gauges", native_module("Tarvik_Altimeter").parent_path().string(), "--rate", "4",
                   "--reactions", (folder / reactions).string()});
    EXPECT_EQ(result.status, 0) << result.err;
    const render::GaugeImage before = frame_of(video, 1);
    const render::GaugeImage after = frame_of(video, 3);
    int changed = 0;
    for (int y = 0; y < before.height(); ++y)
      for (int x = 0; x < before.width(); ++x) changed += differs(before.pixel(x, y), after.pixel(x, y));
    return changed;
  };
  EXPECT_GT(changed_pixels("set.json"), 20) << "the drum turned";
  EXPECT_EQ(changed_pixels("none.json"), 0);
}

TEST_F(ReplayCommand, ShowsTheTimelinesValuesFrameByFrame) {
  const CommandResult result = replay("climb.webm", {"--rate", "4"});
  ASSERT_EQ(result.status, 0) << result.err;
  const render::GaugeImage gentle = frame_of(folder / "climb.webm", 0);
  const render::GaugeImage gentle_later = frame_of(folder / "climb.webm", 1);
  const render::GaugeImage climbing = frame_of(folder / "climb.webm", 3);
  int needle_moved = 0, gentle_changed = 0, background_changed = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 120; ++x) {
      const bool changed = differs(gentle.pixel(x, y), climbing.pixel(x, y));
      (x < 100 ? needle_moved : background_changed) += changed;
      gentle_changed += differs(gentle.pixel(x, y), gentle_later.pixel(x, y));
    }
  }
  EXPECT_GT(needle_moved, 100) << "the needle turns further when the climb steepens";
  EXPECT_LT(gentle_changed, 10) << "the first frame, of the same values, shows what the next does";
  EXPECT_EQ(background_changed, 0);
  EXPECT_FALSE(differs(gentle.pixel(110, 50), {0, 0, 255, 255})) << "the window's blue background";
}

TEST_F(ReplayCommand, TheTimelineIsTheWholeState) {
  // No vertical speed in the timeline: unset, as 0, not the cruise state's climb.
  std::ofstream(timeline) << "time,power_available\n0,1\n1,1\n";
  ASSERT_EQ(replay("unset.webm", {"--rate", "2"}).status, 0);
  std::ofstream(timeline) << "time,power_available,vertical_speed\n0,1,0\n1,1,0\n";
  ASSERT_EQ(replay("level.webm", {"--rate", "2"}).status, 0);
  const render::GaugeImage unset = frame_of(folder / "unset.webm", 1);
  const render::GaugeImage level = frame_of(folder / "level.webm", 1);
  int differing = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 120; ++x) differing += differs(unset.pixel(x, y), level.pixel(x, y));
  EXPECT_EQ(differing, 0);
}

TEST_F(ReplayCommand, FailsInOneLineLeavingNoVideo) {
  const fs::path fake_ffmpeg = folder / "failing-ffmpeg";
  fs::create_directories(fake_ffmpeg);
  std::ofstream(fake_ffmpeg / "ffmpeg") << "#!/bin/sh\necho 'first line' >&2\necho 'Unknown encoder' >&2\nexit 1\n";
  fs::permissions(fake_ffmpeg / "ffmpeg", fs::perms::owner_all);
  std::ofstream(folder / "bad.csv") << "time,bank\n0,1\n1,abc\n";
  std::ofstream(folder / "kept.mp4") << "an earlier video";

  const struct {
    std::string what;
    std::string video;
    std::vector<std::string> arguments;
    std::string shell_prefix;
    std::string error;
  } cases[] = {
      {"a bad timeline", "a.mp4", {}, "", "bad.csv:3:3: expected a number for bank"},
      {"ffmpeg missing", "b.mp4", {}, "PATH=/nonexistent", "ffmpeg is not on the PATH"},
      {"ffmpeg failing",
       "kept.mp4",
       {},
       "PATH=" + fake_ffmpeg.string() + ":$PATH",
       "ffmpeg failed to write " + (folder / "kept.mp4").string() + " (exit status 1): Unknown encoder"},
      {"an unwritable folder",
       "missing/c.mp4",
       {},
       "",
       "c.mp4: cannot be written: no folder " + (folder / "missing").string()},
      {"an unknown format", "d.avi", {}, "", "expected a video file ending in .mp4, .webm or .gif"},
      {"an empty range", "e.mp4", {"--from", "1", "--to", "1"}, "", "the end must come after the start"},
      {"less than a frame", "f.mp4", {"--rate", "1", "--to", "0.4"}, "", "is not one frame"},
      {"no rate", "g.mp4", {"--rate", "0"}, "", "--rate 0: expected frames per second above 0"},
      {"too many frames", "h.mp4", {"--to", "1e300"}, "", "more than 864000 frames"},
      {"a missing panel", "i.mp4", {}, "", "missing.cfg"},
  };
  const std::set<std::string> before = files();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments = c.arguments;
    std::vector<std::string> command{"replay",
                                     c.what == "a missing panel" ? (folder / "missing.cfg").string() : panel.string(),
                                     c.what == "a bad timeline" ? (folder / "bad.csv").string() : timeline.string(),
                                     "--video",
                                     (folder / c.video).string(),
                                     "--gauges",
                                     native_modules};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const CommandResult result = run_bench(command, c.shell_prefix);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(files(), before) << "nothing written, not even a part";
  }
  EXPECT_EQ(file_text(folder / "kept.mp4"), "an earlier video");
}

// Ten seconds of the avionics' log around half past ten, as the card holds
// it: the first row before the GPS had its fix (no date), normal acceleration without
// gravity, the climb steepening at 10:30:03.
const std::string half_past_ten_log =
    "#airframe_info, log_version=\"1.00\", airframe_name=\"Cessna 172S\", unit_software_part_number=\"006-B0000-00\", "
    "system_id=\"TRV1234\", mode=NORMAL,\n"
    "#yyy-mm-dd, hh:mm:ss, hh:mm, kt, fpm, G, G, volts\n"
    "  Lcl Date,  Lcl Time,   UTCOfst,       IAS,      VSpd,     LatAc,    NormAc,     volt1\n"
    "          ,  10:29:58,    -05:00,        72,       580,      0.00,      0.02,      28.1\n"
    "2026-05-03,  10:29:59,    -05:00,        72,       600,      0.00,      0.01,      28.1\n"
    "2026-05-03,  10:30:00,    -05:00,        73,       610,     -0.01,      0.00,      28.1\n"
    "2026-05-03,  10:30:01,    -05:00,        73,       600,      0.00,     -0.02,      28.1\n"
    "2026-05-03,  10:30:02,    -05:00,        74,       590,      0.01,      0.01,      28.1\n"
    "2026-05-03,  10:30:03,    -05:00,        74,      1800,      0.00,      0.03,      28.1\n"
    "2026-05-03,  10:30:04,    -05:00,        74,      1800,      0.00,      0.00,      28.0\n"
    "2026-05-03,  10:30:05,    -05:00,        75,      1790,     -0.01,     -0.01,      28.0\n"
    "2026-05-03,  10:30:06,    -05:00,        75,      1810,      0.00,      0.02,      28.0\n"
    "2026-05-03,  10:30:07,    -05:00,        75,      1800,      0.00,      0.01,      28.0\n"
    "2026-05-03,  10:30:08,    -05:00,        76,      1800,      0.01,      0.00,      28.0\n";

// --from and --to as a pilot gives them: on the log's clock or into the
// flight, the same moments as seconds; outside the flight, or in no form of
// time, refused in one line that names the option and the flight's range.
TEST_F(ReplayCommand, TakesTheLogsClockTimeAndTimesIntoTheFlight) {
  const fs::path log = folder / "half-past-ten.csv";
  std::ofstream(log) << half_past_ten_log;
  const auto replay_log = [&](const std::string& video, std::vector<std::string> arguments) {
    std::vector<std::string> command{"replay", panel.string(), log.string(), "--video", (folder / video).string(),
                                     "--gauges", native_modules, "--rate", "2"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run_bench(command);
  };
  const CommandResult clock = replay_log("clock.webm", {"--from", "10:30:00", "--to", "10:30:04"});
  ASSERT_EQ(clock.status, 0) << clock.err;
  EXPECT_NE(clock.out.find("clock.webm: 8 frames at 2 per second, 2 s to 5.5 s of " + log.string() +
                           ", 10:30:00 to 10:30:03.5 on its clock"),
            std::string::npos)
      << clock.out;
  const CommandResult into = replay_log("into.webm", {"--from", "0:02", "--to", "0:00:06"});
  ASSERT_EQ(into.status, 0) << into.err;
  EXPECT_NE(into.out.find("into.webm: 8 frames at 2 per second, 2 s to 5.5 s"), std::string::npos) << into.out;
  const CommandResult seconds = replay_log("seconds.webm", {"--from", "2", "--to", "6"});
  ASSERT_EQ(seconds.status, 0) << seconds.err;
  for (int frame : {0, 3, 7}) {
    SCOPED_TRACE(frame);
    const render::GaugeImage by_clock = frame_of(folder / "clock.webm", frame);
    const render::GaugeImage by_seconds = frame_of(folder / "seconds.webm", frame);
    int differing = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 120; ++x) differing += differs(by_clock.pixel(x, y), by_seconds.pixel(x, y));
    EXPECT_EQ(differing, 0) << "10:30:00 is 2 s into the log";
  }

  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } refused[] = {
      {{"--from", "10:45:00"},
       "gauge-bench: --from 10:45:00: neither into the flight, which runs from 0:00:00 to 0:00:10, nor on its log's "
       "clock, which runs from 10:29:58 to 10:30:08\n"},
      {{"--to", "0:20"}, "gauge-bench: --to 0:20: after the flight's end: it runs from 0:00 to 0:10\n"},
      {{"--from", "@10:31"},
       "gauge-bench: --from @10:31: not on the log's clock during the flight: it runs from 10:29:58 to 10:30:08\n"},
      {{"--from", "10:3O:00"},
       "gauge-bench: --from 10:3O:00: expected seconds (95.5), h:mm:ss or mm:ss into the flight (1:05:30, 5:30), or "
       "the log's clock time hh:mm:ss (10:30:00)\n"},
      {{"--from", "10:30:04", "--to", "10:30:01"},
       "gauge-bench: replay: nothing to show from 10:30:04 to 10:30:01: the end must come after the start\n"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.arguments.back());
    const CommandResult result = replay_log("refused.webm", c.arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, c.error);
  }
  // A timeline written by hand keeps no clock.
  const CommandResult no_clock = replay("no-clock.webm", {"--from", "@10:30:00"});
  EXPECT_EQ(no_clock.status, 2);
  EXPECT_EQ(no_clock.err,
            "gauge-bench: --from @10:30:00: the flight keeps no time of day (a flight-data log, or a mapped log with a "
            "clock column, does): give a time into it, from 0:00:00 to 0:00:01\n");
  EXPECT_FALSE(fs::exists(folder / "refused.webm"));
}

TEST_F(ReplayCommand, StoppedPartWayLeavesNoVideo) {
  const std::set<std::string> before = files();
  const std::string video = (folder / "stopped.mp4").string();
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::freopen("/dev/null", "w", stdout);
    ::freopen("/dev/null", "w", stderr);
    become_long_replay(video);
  }
  // Stopped once the video is under way: its partial file is there. A
  // loaded machine may take minutes to start the panel's workers.
  const auto under_way = [&] { return files().size() > before.size(); };
  for (int waited = 0; waited < 6000 && !under_way(); ++waited) ::usleep(50'000);
  EXPECT_TRUE(under_way());
  ::usleep(500'000);
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
  EXPECT_EQ(files(), before);
}

// What a terminal shows: everything the command wrote to it until `seen`
// returns true of it, or until it closed. Patient: a loaded machine may take
// minutes to start a panel.
std::string read_terminal(int terminal, const std::function<bool(const std::string&)>& seen) {
  std::string shown;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (!seen(shown) && std::chrono::steady_clock::now() < deadline) {
    pollfd readable{terminal, POLLIN, 0};
    if (::poll(&readable, 1, 1000) <= 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(terminal, buffer, sizeof buffer);
    if (got <= 0) break;  // EIO: every process holding the terminal has ended
    shown.append(buffer, static_cast<size_t>(got));
  }
  return shown;
}

// Ctrl-C typed on the terminal reaches every process of the command, the
// panel's workers and ffmpeg among them: the command alone answers, in one
// line, with the status a shell gives an interrupted command.
TEST_F(ReplayCommand, CtrlCOnATerminalSaysOneLineAndLeavesNothing) {
  const std::set<std::string> before = files();
  const std::string video = (folder / "stopped.mp4").string();
  int terminal = -1;
  const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) become_long_replay(video);
  // The progress bar is drawn once frames are under way.
  const std::string running =
      read_terminal(terminal, [](const std::string& shown) { return shown.find("replay: [") != std::string::npos; });
  ASSERT_NE(running.find("replay: ["), std::string::npos) << running;
  ASSERT_EQ(::write(terminal, "\x03", 1), 1);  // as the terminal sends Ctrl-C
  const std::string after = read_terminal(terminal, [](const std::string&) { return false; });
  ::close(terminal);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
  // The bar's last line, then the one line of the interruption, and nothing of workers or placeholders.
  const std::string told = "gauge-bench: replay: interrupted; " + video + " not written\r\n";
  EXPECT_NE(after.find(told), std::string::npos) << after;
  EXPECT_EQ(after.find("gauge-bench:"), after.rfind("gauge-bench:")) << after;
  EXPECT_EQ(after.find("worker"), std::string::npos) << after;
  EXPECT_EQ(files(), before);
}

// A long replay on a terminal tells how long it has left, once its pace is known.
TEST_F(ReplayCommand, ItsProgressOnATerminalTellsTheTimeLeft) {
  const std::string video = (folder / "long.mp4").string();
  int terminal = -1;
  const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) become_long_replay(video, "600");
  const std::string shown =
      read_terminal(terminal, [](const std::string& shown) { return shown.find(" left") != std::string::npos; });
  ::kill(pid, SIGTERM);
  read_terminal(terminal, [](const std::string&) { return false; });
  ::close(terminal);
  int status = 0;
  ::waitpid(pid, &status, 0);
  const size_t left = shown.find(" left");
  ASSERT_NE(left, std::string::npos) << shown;
  const size_t line = shown.rfind('\r', left);
  const std::string last = shown.substr(line + 1, left + 5 - line - 1);
  // "replay: [...]   1% frame 210 of 18000, 0:00:06, about 1:38 left"
  EXPECT_NE(last.find("replay: ["), std::string::npos) << last;
  EXPECT_NE(last.find(" of 18000, 0:0"), std::string::npos) << last;
  const size_t about = last.find(", about ");
  ASSERT_NE(about, std::string::npos) << last;
  const std::string time_left = last.substr(about + 8, last.size() - about - 8 - 5);
  EXPECT_TRUE(time_left.size() >= 4 && time_left.find(':') == time_left.size() - 3) << time_left;
}

}  // namespace replay_command_test
}  // namespace bench::testing
