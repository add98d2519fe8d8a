/*
 * Plays a timeline through a live panel and feeds each picture to a video file. Parsing fills a
 * shared ReplayOptions; the callback then checks the inputs, works out the range of frames, opens
 * the video and only then loads the panel. For each frame the replay calls back here, where an
 * interruption is looked for, the picture is added and the progress line redrawn. The signal
 * handler does no more than set a flag, so stopping happens by an exception that unwinds through
 * the video and the panel.
 */
#include "cli/replay_command.h"

#include <fmt/format.h>
#include <signal.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <optional>

#include "cli/interrupted.h"
#include "cli/panel_options.h"
#include "cli/progress_bar.h"
#include "cli/reactions_option.h"
#include "flights/replay.h"
#include "flights/video_file.h"
#include "host/run_steps.h"
#include "running/gauge_places.h"
#include "running/live_panel.h"
#include "running/panel_argument.h"
#include "timelines/flight_file.h"
#include "timelines/flight_time.h"
#include "timelines/timeline.h"

namespace bench::cli {
namespace {

// An hour at 240 frames per second: beyond it is a mistake in --from, --to or --rate.
constexpr double most_frames = 3600.0 * 240;
// Also keeps the rate check in replay_range() apart from the frame limit: a short range at a huge
// rate is refused by this one.
constexpr double highest_rate = 240;
// A day's flying in under three minutes of video.
constexpr double fastest_speed = 1000;

// Lives as long as the command's callback, since the parser holds references to its members.
struct ReplayOptions {
  std::string panel;
  std::string timeline;
  std::string video;
  double rate = 30;
  double speed = 1;
  std::optional<std::string> mapping;
  std::optional<std::string> from;  // a time as written (timelines/flight_time.h)
  std::optional<std::string> to;
  std::string reactions;
  PanelFileOptions panel_file;
};

// Where --from or --to puts an end of the replay, and how the messages show it: as written, or in seconds.
struct RangeEnd {
  // In the timeline's seconds, whatever form was typed.
  double time = 0;
  std::string shown;
};

// An end that was not written takes `otherwise`, the timeline's own first or last time. A written
// one is read first and then placed within the span; a failure of either step becomes a UsageError
// that names the option and repeats the text.
RangeEnd range_end(std::string_view option, const std::optional<std::string>& written, double otherwise,
                   const timelines::FlightSpan& span) {
  if (!written) return {otherwise, fmt::format("{} s", otherwise)};
  try {
    const timelines::WrittenTime time = timelines::read_written_time(*written);
    const double placed = timelines::time_in(time, span);
    // Plain seconds are shown with their unit; a clock or elapsed time is shown as typed, so that
    // a message about the range uses the user's own words.
    return {placed, time.form == timelines::TimeForm::seconds ? fmt::format("{} s", placed) : time.text};
  } catch (const timelines::FlightTimeError& error) {
    throw host::UsageError(fmt::format("{} {}: {}", option, *written, error.what()));
  }
}

// Checks run from single options to their combination, and the later ones rely on the earlier: the
// division by speed below needs a speed above 0.
flights::ReplayRange replay_range(const ReplayOptions& options, const timelines::Timeline& timeline) {
  // NaN compares false with everything and would slip past both bounds, hence the isfinite test.
  if (!std::isfinite(options.rate) || options.rate <= 0 || options.rate > highest_rate)
    throw host::UsageError(
        fmt::format("--rate {}: expected frames per second above 0, at most {}", options.rate, highest_rate));
  if (!std::isfinite(options.speed) || options.speed <= 0 || options.speed > fastest_speed)
    throw host::UsageError(fmt::format("--speed {}: expected seconds of flight per second of video above 0, at most {}",
                                 options.speed, fastest_speed));
  const timelines::FlightSpan span = timelines::span_of(timeline);
  const RangeEnd from = range_end("--from", options.from, timeline.start(), span);
  const RangeEnd to = range_end("--to", options.to, timeline.end(), span);
  const flights::ReplayRange range{.from = from.time, .to = to.time, .rate = options.rate, .speed = options.speed};
  // Equal ends are refused too, as are a default and a written end that cross, such as a --from
  // after the last row.
  if (range.to <= range.from)
    throw host::UsageError(fmt::format("replay: nothing to show from {} to {}: the end must come after the start", from.shown,
                                 to.shown));
  // Counted in floating point first, so a huge count is refused before range.frames() is asked
  // for. An hour of flight at rate 30 and speed 10 is 3600 x 30 / 10 = 10800 frames, well under
  // the limit of 864000.
  const double frames = (range.to - range.from) * range.rate / range.speed;
  if (frames > most_frames)
    throw host::UsageError(fmt::format("replay: {} s at {} frames per second is more than {} frames{}", range.to - range.from,
                                 range.rate, most_frames, range.speed == 1 ? "" : fmt::format(" at --speed {}", range.speed)));
  // A range can be longer than nothing and still round to no frame: 0.01 s at 30 per second is
  // 0.3.
  if (range.frames() < 1)
    throw host::UsageError(
        fmt::format("replay: {} s at {} frames per second is not one frame", range.to - range.from, range.rate));
  return range;
}

// Ctrl-C (or a polite kill) ends the replay between frames, so that the
// half-made video is removed rather than left behind.
volatile sig_atomic_t interrupted = 0;  // the signal that came, 0 before any

// Holds the handlers for SIGINT and SIGTERM for the length of its scope. It must be declared
// before the video: locals are destroyed in reverse order, so the handlers are still in place
// while the video is cleaned up.
class InterruptCatcher {
 public:
  InterruptCatcher() {
    struct sigaction action {};
    // A handler may do very little, so it only stores the signal's number; the replay reads it
    // between frames.
    action.sa_handler = [](int signal) { interrupted = signal; };
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &previous_interrupt_);
    ::sigaction(SIGTERM, &action, &previous_terminate_);
  }
  // Puts back what was installed before, so a signal after the replay acts as it did.
  ~InterruptCatcher() {
    ::sigaction(SIGINT, &previous_interrupt_, nullptr);
    ::sigaction(SIGTERM, &previous_terminate_, nullptr);
  }

 private:
  struct sigaction previous_interrupt_ {};
  struct sigaction previous_terminate_ {};
};

// The order is deliberate: arguments, timeline, range and reactions are checked before the video
// is opened, so a mistake in them costs no panel load and creates no output.
void replay_to_video(const ReplayOptions& options) {
  const running::PanelArgument panel_argument = running::find_panel(options.panel);
  options.panel_file.refuse_for_module_folder(panel_argument);
  const timelines::Timeline timeline = timelines::read_flight_file(options.timeline, options.mapping);
  const flights::ReplayRange range = replay_range(options, timeline);
  const running::ReactionTable reactions = reactions_of(options.reactions);
  const auto note = [](const std::string& text) { std::cerr << "gauge-bench: replay: note: " << text << "\n"; };
  const running::WindowChoice windows = options.panel_file.window_choice();
  std::vector<std::filesystem::path> gauge_folders = options.panel_file.gauge_paths();
  // From before the partial video exists until it is gone or in place.
  const InterruptCatcher catcher;
  // Before the panel is loaded: a missing ffmpeg or an unwritable folder is told at once.
  flights::VideoFile video(options.video, range.rate);

  // A folder of modules is given no search folders. Its --gauges was refused above, so what is
  // dropped here is only the default.
  const std::unique_ptr<running::LivePanel> opened = running::open_live_panel(
      panel_argument, {.gauge_folders = panel_argument.is_module_folder() ? std::vector<std::filesystem::path>{}
                                                                          : std::move(gauge_folders),
                       .windows = windows,
                       .note = note});
  running::LivePanel& panel = *opened;
  const long long frames = range.frames();
  const timelines::FlightSpan span = timelines::span_of(timeline);
  // A moment of the flight as a pilot reads it: into the flight, and on its log's clock where it kept one.
  const auto moment_shown = [&span](double time) {
    // Rounded down, so that a second is shown only once it has been reached: 95.97 s reads as 95.
    const std::string into = timelines::elapsed_text(std::floor(time));
    const std::optional<double> of_day = timelines::time_of_day(span, time);
    return of_day ? fmt::format("{} ({})", into, timelines::clock_text(std::floor(*of_day))) : into;
  };
  // Ctrl-C on a terminal reaches ffmpeg too, which then fails: the interruption is the news.
  const auto stop_if_interrupted = [&] {
    // Carries the signal's number along with the message, for whoever ends the program.
    if (interrupted) throw Interrupted(interrupted, fmt::format("replay: interrupted; {} not written", options.video));
  };
  try {
    ProgressBar progress("replay", frames);
    flights::replay(panel, timeline, range, [&](const render::GaugeImage& picture, long long frame) {
      // Checked before the picture is added, so an interrupted replay hands no further frame to
      // the encoder.
      stop_if_interrupted();
      video.add(picture);
      // Frames count from 0, and the progress from 1: after frame 0 one step is done.
      progress.update(frame + 1, fmt::format("frame {} of {}, {}", frame + 1, frames, moment_shown(range.time_of(frame))));
    }, reactions, [&](const std::string& text) { note(fmt::format("{}: {}", options.timeline, text)); });
    // Comes after the last frame. A signal that makes this step fail is still reported as an
    // interruption, by the handler below.
    video.finish();
  } catch (const flights::VideoError&) {
    // Throws Interrupted in place of the video's error when a signal came; otherwise the error
    // goes on unchanged.
    stop_if_interrupted();
    throw;
  } catch (const running::GaugeNotFound& error) {
    // Adds the timeline's name, since it is the timeline that asks for the gauge.
    throw host::UsageError(fmt::format("{}: {}", options.timeline, error.what()));
  }
  panel.kill_all();
  // Ends at the last frame's time, not at range.to: 0 to 10 s at 30 per second and speed 1 is 300
  // frames, the last at 299 / 30, about 9.97 s.
  const std::string on_clock =
      span.start_clock ? fmt::format(", {} to {} on its clock", timelines::clock_text(*timelines::time_of_day(span, range.from)),
                                     timelines::clock_text(*timelines::time_of_day(span, range.time_of(frames - 1))))
                       : "";
  std::cout << fmt::format("{}: {} frames at {:g} per second, {:g} s to {:g} s of {}{}\n", options.video, frames,
                           range.rate, range.from, range.time_of(frames - 1), options.timeline, on_clock);
}

}  // namespace

// The options are shared with the callback, which keeps them alive after this function returns;
// parsing fills them and then runs it.
void add_replay_command(CLI::App& app) {
  auto options = std::make_shared<ReplayOptions>();
  auto* command = app.add_subcommand("replay",
                                     "Fly a panel file's windows (or a folder's modules in a grid) through a timeline "
                                     "of token values, frame by frame, into a video (ffmpeg)");
  command->add_option("panel", options->panel, panel_argument_help)->type_name("PANEL")->required();
  command->add_option("timeline", options->timeline, "a timeline: CSV of token values over time (docs/file-formats.md)")
      ->type_name("TIMELINE.csv")
      ->required();
  command->add_option("--video", options->video, "the video to write; .mp4 (H.264), .webm (VP9) or .gif")
      ->type_name("OUT")
      ->required();
  command->add_option("--rate", options->rate, "frames per second of video, 30 by default")->type_name("FPS");
  command->add_option("--speed", options->speed,
                      "seconds of flight per second of video, 1 by default; 10 plays an hour in six minutes")
      ->type_name("N");
  command->add_option("--mapping", options->mapping,
                      "the timeline is a logger's CSV file, read through this mapping file (docs/file-formats.md)")
      ->type_name("FILE");
  command->add_option("--from", options->from,
                      "the first frame's time: seconds, h:mm:ss or mm:ss into the flight, or the log's clock time "
                      "hh:mm:ss; default: the timeline's first row")
      ->type_name("T");
  command->add_option("--to", options->to, "where the video ends, as --from; default: the timeline's last row")
      ->type_name("T");
  add_reactions_option(*command, options->reactions);
  add_panel_file_options(*command, options->panel_file);
  command->footer(
      "Frames: round((to - from) x rate / speed), frame i at from + i x speed / rate. The timeline is the\n"
      "whole state: no cruise state, and a token is unset until its column's first value. Its clicks are\n"
      "made before the first frame at or after their time; the key events the modules send get serve's\n"
      "reactions. One unpictured frame at the start time settles the modules first (what their first draw\n"
      "does once is behind frame 0). TIMELINE may also be an avionics flight-data log, or with --mapping any\n"
      "logger's CSV. A flight-data log's NormAc is read as its avionics write it, gravity taken off (0 g in level\n"
      "flight: the load factor is 1 + NormAc), LatAc positive to the right; the ball goes against LatAc, held\n"
      "within the tube's ends (+/-127). A mapping names its separator, decimal mark (decimal = , for 95,5; the\n"
      "default where the separator is ;) and date format (date format = dd.mm.yyyy); docs/file-formats.md,\n"
      "\"Replaying a flight log\", has the columns and keys. Times: seconds (95.5), h:mm:ss or mm:ss into the\n"
      "flight (1:05:30, 5:30), or the time of day a log's clock showed (10:30:00); where one could be either,\n"
      "+1:05:30 is into the flight and @10:30:00 on the clock. A time other than seconds must fall within the\n"
      "flight. Progress on standard error on a terminal, with the time left; nothing is left at OUT when the\n"
      "replay fails.\n"
      "Exit status 2 on any failure.");
  command->callback([options] { replay_to_video(*options); });
}

}  // namespace bench::cli
