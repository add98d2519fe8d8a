/*
 * Plays a scenario against a live panel and turns each expectation and snapshot into a
 * CheckResult. Constructing ScenarioRun reads the timeline and loads the panel; run() then
 * resolves every gauge, golden and moment, sorts the entries by frame, and steps the panel up to
 * the last frame that has a check. Key events gather across frames in one shared map, while
 * values, angles and pictures are read from the module as the current frame left it. Setup
 * problems surface as ScenarioError, but a module that fails during the run only fails its own
 * checks.
 */
#include "flights/scenario_run.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "flights/picture_compare.h"
#include "render/element_placement.h"
#include "running/frame_step.h"
#include "running/gauge_places.h"
#include "running/live_panel.h"
#include "running/panel_argument.h"
#include "running/timeline_cursor.h"
#include "timelines/flight_file.h"
#include "timelines/timeline.h"

namespace bench::flights {
namespace {

// Six significant digits, so rounding noise stays out of the messages: 0.30000000000000004 is
// written as 0.3, and 45.0 as 45.
std::string number_text(double value) {
  return fmt::format("{:.6g}", value);
}

std::string moment_text(double at) {
  return fmt::format("at {} s", number_text(at));
}

// As the entry gives its moment: "at 10:15:45", "at 45 s".
template <typename Entry>
std::string moment_text(const Entry& entry) {
  return entry.written_at ? "at " + entry.written_at->time.text : moment_text(entry.at);
}

// Good for one run: run() adds to the key events already gathered and ends by killing the panel's
// modules.
class ScenarioRun {
 public:
  // read_timeline() and load_panel() use scenario_ and options_, so those two must stay declared
  // ahead of timeline_ and panel_: members are initialised in the order of declaration, not of
  // this list.
  ScenarioRun(const Scenario& scenario, const ScenarioRunOptions& options)
      : scenario_(scenario), options_(options), timeline_(read_timeline()), panel_(load_panel()) {
    // Both start_ and span_ must be set before run(), because frame_of() places every moment by
    // them.
    start_ = timeline_ ? timeline_->start() : 0.0;
    // Without a timeline, the frames run from 0 for as long as a scenario may.
    span_ = timeline_ ? timelines::span_of(*timeline_) : timelines::FlightSpan{.start = 0, .end = 86400};
  }

  std::vector<CheckResult> run() {
    // Everything the file names is looked up before the first frame, so
    // that a scenario that cannot run says so at once.
    std::map<long long, std::vector<const ScenarioStep*>> steps;
    std::map<long long, std::vector<const Expectation*>> expectations;
    std::map<long long, std::vector<const Snapshot*>> snapshots;
    // Only checks move this. A step due after the last check is looked up but never performed, and
    // a scenario with no checks still runs frame 0.
    long long last = 0;
    for (const ScenarioStep& step : scenario_.steps) {
      // The result is dropped: the call is made for its throw, so that perform() can later click
      // without meeting an unknown gauge or a module that never started.
      if (step.click) resolve(step.click->gauge, step.where);
      steps[frame_of(step)].push_back(&step);
    }
    for (const Expectation& expectation : scenario_.expectations) {
      // Runs ahead of frame_of(), so a wrong gauge or element is reported before a wrong moment.
      check_element(expectation);
      last = std::max(last, frame_of(expectation));
      expectations[frame_of(expectation)].push_back(&expectation);
    }
    for (const Snapshot& snapshot : scenario_.snapshots) {
      resolve(snapshot.gauge, snapshot.where);
      // When goldens are being updated a missing one is no error, since the run is about to write
      // it.
      if (!options_.update_goldens && !std::filesystem::exists(snapshot.golden))
        throw ScenarioError(fmt::format("{}: the golden {} does not exist; check --update makes it", snapshot.where,
                                        snapshot.golden.string()));
      last = std::max(last, frame_of(snapshot));
      snapshots[frame_of(snapshot)].push_back(&snapshot);
    }

    std::optional<running::TimelineCursor> cursor = timeline_cursor();
    running::FrameStep step(*panel_, options_.reactions);
    // Runs one frame at `time` on the timeline. The callback is handed on to the frame step,
    // through the cursor when there is a timeline, so that steps act inside the frame they are due
    // in.
    const auto run_frame_at = [&](double time, std::function<void()> before_frame) {
      running::FrameSources sources{.before_frame = std::move(before_frame)};
      if (cursor) {
        // The cursor has to be at this frame's time before it is asked for the frame's sources.
        cursor->move_to(time);
        sources = cursor->sources(std::move(sources.before_frame));
      }
      for (const running::ModuleFrame& module : step.run(sources).modules) {
        // Keyed by the module's address, the same key check() uses. Events are appended and never
        // cleared, so a check sees all that the module sent so far, the settling frame included.
        std::vector<model::KeyEvent>& sent = key_events_sent_[module.module];
        sent.insert(sent.end(), module.key_events.begin(), module.key_events.end());
      }
    };
    run_frame_at(start_, {});  // the settling frame
    std::vector<CheckResult> results;
    for (long long frame = 0; frame <= last; ++frame) {
      // Each time is computed from the frame number instead of by adding 1/rate repeatedly, so
      // rounding errors do not build up over a long run. At 30 frames per second from a start of
      // 10 s, frame 75 is at 12.5 s.
      run_frame_at(start_ + static_cast<double>(frame) / scenario_.rate, [&] {
        for (const ScenarioStep* step : steps[frame]) perform(*step);
      });
      // Checks come after the frame has run, so an expectation at the same moment as a step sees
      // that step's effect. Frames with nothing due get an empty list from the map.
      for (const Expectation* expectation : expectations[frame]) results.push_back(check(*expectation));
      for (const Snapshot* snapshot : snapshots[frame]) results.push_back(check(*snapshot));
      options_.progress(frame + 1, last + 1);
    }
    // Has to follow the loop, as the checks read from the running sessions.
    panel_->kill_all();
    return results;
  }

 private:
  // Gives nothing when there is no timeline; the frames then run on the steps alone. A gauge that
  // the timeline names and the panel lacks is reported here, before the settling frame.
  std::optional<running::TimelineCursor> timeline_cursor() {
    if (!timeline_) return std::nullopt;
    const std::string timeline_name =
        scenario_.timeline ? scenario_.timeline->string() : scenario_.file.string() + " timeline_lines";
    try {
      // Builds the cursor in place inside the optional. The note callback holds its own copy of
      // timeline_name, so it does not depend on this function's local after the return.
      return std::optional<running::TimelineCursor>(
          std::in_place, *panel_, *timeline_,
          [&, timeline_name](const std::string& text) { options_.note(timeline_name + ": " + text); });
    } catch (const running::GaugeNotFound& error) {
      throw ScenarioError(fmt::format("{}: {}", timeline_name, error.what()));
    }
  }

  std::optional<timelines::Timeline> read_timeline() const {
    // Lines written in the scenario win over a timeline file, and no mapping is applied to them.
    if (scenario_.inline_timeline) return scenario_.inline_timeline;
    if (!scenario_.timeline) return std::nullopt;
    try {
      // A mapping given in the options replaces the scenario's own.
      return timelines::read_flight_file(*scenario_.timeline, options_.mapping ? options_.mapping : scenario_.mapping);
    } catch (const std::exception& error) {
      throw ScenarioError(error.what());
    }
  }

  std::unique_ptr<running::LivePanel> load_panel() const {
    // Checked ahead of opening the panel, so that a mistyped folder is named as such, together
    // with the scenario that lists it.
    for (const auto& folder : scenario_.gauge_folders) {
      if (!std::filesystem::is_directory(folder))
        throw ScenarioError(fmt::format("{}: gauges: {} is not a folder", scenario_.file.string(), folder.string()));
    }
    try {
      const running::PanelArgument panel = running::find_panel(scenario_.panel);
      // Asked only when the scenario lists gauge folders; a refusal is thrown and becomes a
      // ScenarioError below like any other loading failure.
      if (!scenario_.gauge_folders.empty()) running::refuse_for_module_folder(panel, "the scenario's gauges");
      return running::open_live_panel(panel, {.gauge_folders = scenario_.gauge_folders,
                                             .windows = running::AllWindows{},
                                             .open = options_.open,
                                             .note = options_.note});
    } catch (const std::exception& error) {
      throw ScenarioError(error.what());
    }
  }

  // The frame an entry's moment falls on.
  template <typename Entry>
  long long frame_of(const Entry& entry) const {
    // A written time has 0 in `at`, so it must be worked out from the span here; using `at`
    // directly would put the entry at 0.
    const double at = entry.written_at ? written_moment(*entry.written_at) : entry.at;
    if (at < start_)
      throw ScenarioError(fmt::format("{}: {} is before the timeline's start, {} s", entry.where, moment_text(at),
                                      number_text(start_)));
    // Rounds up to the first frame not before the moment: at 30 frames per second, 2.51 s after
    // the start is 75.3 and falls on frame 76. The small subtraction keeps a product that rounding
    // left a hair above 75 on frame 75 instead of pushing it to 76.
    return static_cast<long long>(std::ceil((at - start_) * scenario_.rate - 1e-6));
  }

  double written_moment(const WrittenMoment& written) const {
    try {
      return timelines::time_in(written.time, span_);
    } catch (const timelines::FlightTimeError& error) {
      throw ScenarioError(fmt::format("{} \"{}\": {}", written.named, written.time.text, error.what()));
    }
  }

  // The place the reference names; throws when the panel has no such place.
  size_t place_of(const timelines::GaugeRef& gauge, const std::string& where) const {
    // Throws the panel's own error again with the entry's position in front, so the message leads
    // to the line of the scenario to change.
    try {
      return running::place_of(*panel_, gauge);
    } catch (const running::GaugeNotFound& error) {
      throw ScenarioError(fmt::format("{}: {}: {}", where, scenario_.panel.string(), error.what()));
    }
  }

  // Before the first frame: the place, whose module must be running.
  const running::LiveModule& resolve(const timelines::GaugeRef& gauge, const std::string& where) const {
    const running::LivePlace& place = panel_->places()[place_of(gauge, where)];
    // Two cases share the message: a place with no module gives the place's problem, a module that
    // is not running gives its failure. Passing this test is what lets check() use the place's
    // module without testing the pointer.
    if (!place.module || !place.module->running())
      throw ScenarioError(fmt::format("{}: {} cannot be run: {}", where, gauge.module,
                                      place.module ? place.module->failure.value_or("not loaded") : place.problem));
    return *place.module;
  }

  void check_element(const Expectation& expectation) {
    const running::LiveModule& module = resolve(expectation.gauge, expectation.where);
    // Key events belong to the whole module and carry element 0, so they must leave before the
    // element number is used as an index.
    if (expectation.kind == ExpectedKind::key_events) return;
    const auto& elements = module.session->description().elements;
    // Elements count from 1: with 3 elements, 3 is accepted and 4 is refused.
    if (expectation.element > elements.size())
      throw ScenarioError(fmt::format("{}: {} has {} elements, not {}", expectation.where, expectation.gauge.module,
                                      elements.size(), expectation.element));
    const model::ElementKind kind = elements[expectation.element - 1].kind;
    const auto refuse = [&](std::string_view what, std::string_view kinds) {
      throw ScenarioError(fmt::format("{}: element {} of {} is a {} element; {} belongs to {}", expectation.where,
                                      expectation.element, expectation.gauge.module, model::kind_name(kind), what, kinds));
    };
    // The kinds are matched up front, so a mismatch stops the scenario instead of showing up as a
    // failed check. `hidden` has no test here because it applies to every kind of element.
    if (expectation.kind == ExpectedKind::angle && kind != model::ElementKind::needle) refuse("an angle", "needles");
    if (expectation.kind == ExpectedKind::picture && kind != model::ElementKind::icon) refuse("a picture", "icons");
    if (expectation.kind == ExpectedKind::value && kind == model::ElementKind::static_image) refuse("a value", "elements with callbacks");
  }

  void perform(const ScenarioStep& step) {
    // Tokens are set before the click, in the order listed, so a token listed twice ends with its
    // later value.
    for (const timelines::TokenValue& value : step.set) panel_->set_token(value.token, value.value);
    if (!step.click) return;
    // A click that hits nothing is only noted; the run goes on and no result is marked as failed.
    if (!panel_->click(place_of(step.click->gauge, step.where), step.click->point))
      options_.note(fmt::format("{}: the click at ({}, {}) on {} found no click area", step.where,
                                step.click->point.x, step.click->point.y, step.click->gauge.module));
  }

  CheckResult check(const Expectation& expectation) {
    const running::LiveModule& module = *panel_->places()[place_of(expectation.gauge, expectation.where)].module;
    // Indexed by the enum's number, so the order must follow ExpectedKind; a new kind needs its
    // name at the same position.
    static constexpr const char* kind_names[] = {"value", "angle", "hidden", "picture", "key events"};
    CheckResult result{.name = fmt::format("{} {}{} {}", expectation.gauge.module,
                                           expectation.element ? fmt::format("element {} ", expectation.element) : "",
                                           kind_names[static_cast<int>(expectation.kind)], moment_text(expectation)),
                       .where = expectation.where};
    // Shows the tolerance only when there is one: 90 with tolerance 2 reads "90 +/- 2 degrees",
    // with tolerance 0 just "90 degrees".
    const auto within = [&](std::string_view unit) {
      return expectation.tolerance > 0
                 ? fmt::format("{} +/- {}{}", number_text(expectation.expected), number_text(expectation.tolerance), unit)
                 : number_text(expectation.expected) + std::string(unit);
    };
    // resolve() saw the module running before the first frame, but it may have failed since. That
    // gives a failed result, and the remaining checks still run.
    if (!module.running()) {
      result.actual = "the module failed: " + module.failure.value_or("");
      return result;
    }
    // From the file's count to an index. For key events the 0 wraps to a huge number, which that
    // case never uses.
    const size_t element = expectation.element - 1;
    switch (expectation.kind) {
      case ExpectedKind::value: {
        result.expected = within("");
        const auto& values = module.session->last_frame().at(element).values;
        // The axis counts from 0, so an element giving 2 values has axes 0 and 1. How many it
        // gives is known only once a frame has run, hence a failed check here and not an error in
        // check_element().
        if (expectation.axis >= values.size()) {
          result.actual = fmt::format("no value {} (it gives {})", expectation.axis, values.size());
          break;
        }
        result.actual = number_text(values[expectation.axis]);
        result.passed = std::abs(values[expectation.axis] - expectation.expected) <= expectation.tolerance;
        break;
      }
      case ExpectedKind::angle: {
        result.expected = within(" degrees");
        const auto& angle = module.placements.at(element).angle;
        if (!angle) {
          result.actual = "no angle: " + module.placements.at(element).note;
          break;
        }
        result.actual = number_text(*angle) + " degrees";
        // Measures the short way round the circle: 359 against an expected 1 differs by 358, whose
        // remainder is -2, so they are 2 degrees apart.
        const double apart = std::abs(std::remainder(*angle - expectation.expected, 360.0));
        result.passed = apart <= expectation.tolerance;
        break;
      }
      case ExpectedKind::hidden: {
        const bool hidden = (module.placements.at(element).image_flags & render::hidden_bit) != 0;
        result.expected = expectation.hidden ? "hidden" : "shown";
        result.actual = hidden ? "hidden" : "shown";
        result.passed = hidden == expectation.hidden;
        break;
      }
      case ExpectedKind::picture: {
        result.expected = within("");
        const auto& picture = module.placements.at(element).picture;
        result.actual = picture ? number_text(*picture) : "no picture";
        // An element without a picture fails here, before the empty optional would be read.
        result.passed = picture && std::abs(*picture - expectation.expected) <= expectation.tolerance;
        break;
      }
      case ExpectedKind::key_events: {
        const std::vector<model::KeyEvent>& sent = key_events_sent_[&module];
        std::string expected, actual;
        result.passed = true;
        // Every listed event must have been sent at least once, with the same value. Order and
        // repeats do not count: an event listed twice is satisfied by a single sending, and extra
        // events sent do no harm.
        for (const auto& [event, value] : expectation.key_events) {
          expected += fmt::format("{}[{}, {}]", expected.empty() ? "" : ", ", event, value);
          result.passed = result.passed && std::find(sent.begin(), sent.end(), model::KeyEvent{event, value}) != sent.end();
        }
        for (const model::KeyEvent& event : sent) actual += fmt::format("{}[{}, {}]", actual.empty() ? "" : ", ", event.event, event.value);
        result.expected = "among the events sent: " + expected;
        result.actual = actual.empty() ? "none sent" : actual;
        break;
      }
    }
    return result;
  }

  CheckResult check(const Snapshot& snapshot) {
    running::LiveModule& module = *panel_->places()[place_of(snapshot.gauge, snapshot.where)].module;
    CheckResult result{.name = fmt::format("{} picture {}", snapshot.gauge.module, moment_text(snapshot)),
                       .where = snapshot.where,
                       .expected = fmt::format("{} within {} per channel", snapshot.golden.string(), snapshot.tolerance)};
    const std::optional<render::GaugeImage> picture = panel_->gauge_picture(module);
    if (!picture) {
      result.actual = "nothing drawn: " + module.failure.value_or("the module is not running");
      return result;
    }
    // A path next to the golden with another ending: "shots/dial.png" with ".diff.png" becomes
    // "shots/dial.diff.png".
    const auto beside = [&](std::string_view suffix) {
      return std::filesystem::path(snapshot.golden).replace_filename(snapshot.golden.stem().string() + std::string(suffix));
    };
    // Passed to the filesystem calls so that they do not throw; a leftover that is absent or
    // cannot be removed does not stop the run.
    std::error_code ignored;
    if (options_.update_goldens) {
      std::filesystem::create_directories(snapshot.golden.parent_path(), ignored);
      picture->save_png(snapshot.golden);
      // Pictures left by an earlier mismatch were compared with the old golden, so they go when it
      // is replaced.
      std::filesystem::remove(beside(".actual.png"), ignored);
      std::filesystem::remove(beside(".diff.png"), ignored);
      result.passed = true;
      result.actual = "golden rewritten";
      return result;
    }
    // The golden was seen to exist before the first frame, but it may still fail to read as a PNG.
    // That ends the run with a ScenarioError, unlike a mismatch, which is a failed result.
    render::GaugeImage golden = [&] {
      try {
        return render::GaugeImage::read_png(snapshot.golden);
      } catch (const std::exception& error) {
        throw ScenarioError(fmt::format("{}: {}", snapshot.where, error.what()));
      }
    }();
    const PictureComparison comparison = compare_pictures(*picture, golden, snapshot.tolerance);
    result.passed = comparison.matches();
    if (result.passed) {
      result.actual = fmt::format("matches (largest difference {})", comparison.largest_difference);
      std::filesystem::remove(beside(".actual.png"), ignored);
      std::filesystem::remove(beside(".diff.png"), ignored);
      return result;
    }
    picture->save_png(beside(".actual.png"));
    // With no difference picture to save, an old one is removed so that it is not taken for this
    // run's.
    if (comparison.difference) comparison.difference->save_png(beside(".diff.png"));
    else std::filesystem::remove(beside(".diff.png"), ignored);
    result.actual = comparison.same_size
                        ? fmt::format("{} pixels differ, by up to {}; see {}", comparison.differing_pixels,
                                      comparison.largest_difference, beside(".diff.png").string())
                        : fmt::format("{} x {} pixels against the golden's {} x {}; see {}", picture->width(),
                                      picture->height(), golden.width(), golden.height(),
                                      beside(".actual.png").string());
    return result;
  }

  // Held by reference, as are the options: both must outlive this object, which they do when it
  // lives only within run_scenario().
  const Scenario& scenario_;
  const ScenarioRunOptions& options_;
  std::optional<timelines::Timeline> timeline_;
  std::unique_ptr<running::LivePanel> panel_;
  // Every key event each module sent since the settling frame, for the expectations on them.
  std::map<const running::LiveModule*, std::vector<model::KeyEvent>> key_events_sent_;
  double start_ = 0;
  timelines::FlightSpan span_;
};

}  // namespace

// The panel is loaded afresh for each call, so no token or gauge state carries over from one
// scenario to the next.
std::vector<CheckResult> run_scenario(const Scenario& scenario, const ScenarioRunOptions& options) {
  return ScenarioRun(scenario, options).run();
}

}  // namespace bench::flights
