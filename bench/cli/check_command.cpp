/*
 * Adds the check subcommand, which runs a scenario and turns its results into console lines, an
 * optional JUnit file and an exit status. Parsing fills a shared CheckOptions, and the
 * subcommand's callback then hands it to check(). There the scenario is read and run to its end
 * before any result is printed, so a run that throws leaves neither result lines nor XML. Text
 * from the scenario and its results passes through model::printable on its way to the terminal,
 * and through xml_escaped on its way to the XML.
 */
#include "cli/check_command.h"

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/progress_bar.h"
#include "cli/reactions_option.h"
#include "flights/scenario.h"
#include "flights/scenario_run.h"
#include "model/printable.h"

namespace bench::cli {
namespace {

struct CheckOptions {
  std::string scenario;
  std::string junit;
  std::string reactions;
  // Left empty when --mapping is absent, which keeps the scenario's own mapping in force.
  std::optional<std::string> mapping;
  bool update = false;
};

// Makes text printable first, then escapes it in a single pass, so the ampersands it adds are not
// escaped again: a<"b" becomes a&lt;&quot;b&quot;. Apostrophes stay as they are, so attributes
// built from the result must be in double quotes, as junit_of writes them.
std::string xml_escaped(std::string_view text) {
  std::string escaped;
  for (char c : model::printable(text)) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// Builds the whole report in memory as one suite. The error count is a fixed 0 because a scenario
// that throws never gets this far, and the time is that of the whole run.
std::string junit_of(const std::string& scenario, const std::vector<flights::CheckResult>& results, double seconds) {
  const size_t failures = std::count_if(results.begin(), results.end(), [](const auto& r) { return !r.passed; });
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  xml += fmt::format("<testsuites tests=\"{}\" failures=\"{}\">\n", results.size(), failures);
  xml += fmt::format("  <testsuite name=\"{}\" tests=\"{}\" failures=\"{}\" errors=\"0\" time=\"{:.3f}\">\n",
                     xml_escaped(scenario), results.size(), failures, seconds);
  // The file name without folder or extension: flights/climb.json gives climb.
  const std::string classname = std::filesystem::path(scenario).stem().string();
  for (const auto& result : results) {
    // The tag is left open here: a pass closes it at once, a failure goes on to hold a child
    // element.
    xml += fmt::format("    <testcase classname=\"{}\" name=\"{}\"", xml_escaped(classname), xml_escaped(result.name));
    if (result.passed) {
      xml += "/>\n";
      continue;
    }
    xml += fmt::format(">\n      <failure message=\"expected {}, got {}\">{}</failure>\n    </testcase>\n",
                       xml_escaped(result.expected), xml_escaped(result.actual), xml_escaped(result.where));
  }
  return xml + "  </testsuite>\n</testsuites>\n";
}

int check(const CheckOptions& options) {
  const auto started = std::chrono::steady_clock::now();
  const flights::Scenario scenario = flights::read_scenario_file(options.scenario);
  // Created at the first progress call, since the total is not known earlier.
  std::optional<ProgressBar> progress;
  const std::vector<flights::CheckResult> results = flights::run_scenario(
      scenario, {.update_goldens = options.update,
                 .mapping = options.mapping,
                 .reactions = reactions_of(options.reactions),
                 .note = [](const std::string& text) { std::cerr << "gauge-bench: check: note: " << model::printable(text) << "\n"; },
                 .progress = [&progress](long long done, long long total) {
                   if (!progress) progress.emplace("check", total);
                   progress->update(done, fmt::format("frame {}/{}", done, total));
                 }});
  // Ends the bar before the result lines are printed.
  progress.reset();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  size_t failed = 0;
  for (const auto& result : results) {
    failed += !result.passed;
    std::cout << fmt::format("{} {}: {}: expected {}, got {}\n", result.passed ? "pass" : "FAIL", model::printable(result.where),
                             model::printable(result.name), model::printable(result.expected), model::printable(result.actual));
  }
  std::cout << fmt::format("{}: {} checks, {} passed, {} failed\n", model::printable(options.scenario), results.size(),
                           results.size() - failed, failed);
  // Comes after the console output, so a report that cannot be written still leaves the results on
  // screen.
  if (!options.junit.empty()) {
    std::ofstream junit(options.junit, std::ios::binary);
    junit << junit_of(options.scenario, results, seconds);
    // Flushing brings out errors still hidden by buffering, and a failed open shows up here too.
    if (!junit.flush()) throw std::runtime_error(fmt::format("--junit {}: cannot be written", options.junit));
  }
  // A scenario that yields no checks counts as passed.
  return failed == 0 ? 0 : 1;
}

}  // namespace

void add_check_command(CLI::App& app) {
  // The parser keeps references to these fields and fills them after this function has returned,
  // so the callback holds a share that keeps them alive.
  auto options = std::make_shared<CheckOptions>();
  auto* command = app.add_subcommand(
      "check", "Run a scenario (a panel flown through a timeline and steps) and check its expectations and snapshots");
  command->add_option("scenario", options->scenario, "the scenario file (JSON; docs/file-formats.md documents it)")
      ->type_name("SCENARIO.json")
      ->required();
  command->add_option("--mapping", options->mapping,
                      "the scenario's timeline is a logger's CSV file, read through this mapping file instead of the "
                      "scenario's own (docs/file-formats.md)")
      ->type_name("FILE");
  command->add_option("--junit", options->junit, "also write the results as JUnit XML")->type_name("FILE");
  add_reactions_option(*command, options->reactions);
  command->add_flag("--update", options->update,
                    "rewrite every snapshot's golden PNG from the picture instead of comparing (they then pass)");
  command->footer(
      "Frames run at the scenario's rate from the timeline's start (or 0), after one settling frame whose draw ends "
      "the modules' power-on state. Each frame: the timeline's values and clicks, the steps due, one frame, the "
      "reactions to the key events sent (as serve's), then the expectations and snapshots due; a moment falls on the "
      "first frame at or after it. A failed snapshot writes "
      "NAME.actual.png and NAME.diff.png (differing pixels in red) beside its golden.\n"
      "Output: one line per check (pass or FAIL, where, what, expected and got) and a summary.\n"
      "Exit status: 0 every check passed, 1 a check failed, 2 the scenario cannot be run (the reason on standard "
      "error, with FILE:LINE:COLUMN where a file is at fault).");
  command->callback([options] {
    const int status = check(*options);
    // Carries the status out through the parser, as a callback has no return value.
    if (status != 0) throw CLI::RuntimeError(status);
  });
}

}  // namespace bench::cli
