/*
 * Runs one gauge module through the steps given on the command line and prints a report of what it
 * shows. The parser groups values by option, so steps_in_order() first rebuilds the order they
 * were typed in. run() performs the steps on one session, keeping pictures and notes in memory,
 * then kills the instances, builds the report and only at the end writes files and output. A
 * failure in a step therefore leaves no picture behind and standard output empty.
 */
#include "cli/run_command.h"

#include <fmt/format.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "cli/module_argument.h"
#include "host/run_steps.h"
#include "model/printable.h"
#include "render/gauge_renderer.h"
#include "render/output_extension.h"
#include "reports/run_report.h"
#include "worker/open_module.h"

namespace bench::cli {
namespace {

// The parser collects the texts by option; the option pointers let steps_in_order() recognise each
// entry of the parse order, so they must be set before the callback runs.
struct RunOptions {
  std::string module;
  bool json = false;
  std::string sound = "present";
  std::vector<std::string> settings, frame_counts, clicks, pictures;
  CLI::Option* png_option = nullptr;
  CLI::Option* set_option = nullptr;
  CLI::Option* frames_option = nullptr;
  CLI::Option* click_option = nullptr;
  CLI::Option* add_option = nullptr;
  CLI::Option* kill_option = nullptr;
};

// A step of the run, or a picture of the gauge as it stands at that point.
struct PictureAt {
  std::string path;
};
using CommandStep = std::variant<host::RunStep, PictureAt>;

// The steps in the order they stand on the command line.
std::vector<CommandStep> steps_in_order(const CLI::App& command, const RunOptions& options) {
  std::vector<CommandStep> steps;
  // One position per list of texts, moved on each time its option turns up. With --set A --frames
  // 2 --set B the entries take settings[0], frame_counts[0] and settings[1].
  size_t setting = 0, frame_count = 0, click = 0, picture = 0;
  for (const CLI::Option* option : command.parse_order()) {
    if (option == options.png_option) {
      const std::string& path = options.pictures.at(picture++);
      // Checked while the steps are gathered, before the module is opened.
      render::expect_extension(path, "a PNG picture", {".png"});
      steps.push_back(PictureAt{path});
    }
    if (option == options.set_option) steps.push_back(host::parse_setting(options.settings.at(setting++)));
    if (option == options.frames_option) steps.push_back(host::parse_frame_count(options.frame_counts.at(frame_count++)));
    if (option == options.click_option) steps.push_back(host::parse_click(options.clicks.at(click++)));
    if (option == options.add_option) steps.push_back(host::AddInstance{});
    if (option == options.kill_option) steps.push_back(host::KillInstance{});
  }
  return steps;
}

// Writes every picture, or, when one cannot be written, none.
void save_all(const std::vector<std::pair<std::string, render::GaugeImage>>& pictures) {
  std::vector<std::string> written;
  try {
    for (const auto& [path, picture] : pictures) {
      picture.save_png(path);
      written.push_back(path);
    }
  } catch (...) {
    // The error code keeps a failed removal from throwing, so the exception that gets out is the
    // one that stopped the saving.
    std::error_code ignored;
    for (const std::string& path : written) std::filesystem::remove(path, ignored);
    throw;
  }
}

void run(const CLI::App& command, const RunOptions& options) {
  // Turns the parser's invalid_argument into a UsageError that names the option.
  const model::SoundMode sound_mode = [&] {
    try {
      return model::parse_sound_mode(options.sound);
    } catch (const std::invalid_argument& error) {
      throw host::UsageError(std::string("--sound: ") + error.what());
    }
  }();
  // Every step is parsed before the module is opened, so a typing mistake in the last one is told
  // before the first has run.
  const std::vector<CommandStep> steps = steps_in_order(command, options);

  const auto opened = worker::open_module(find_module_argument(options.module), {.sound = sound_mode});
  host::ModuleSession& session = *opened;
  // The first instance exists before any step; --add-instance creates further ones.
  session.add_instance();
  std::optional<render::GaugeRenderer> renderer;
  // Drawn as the run goes, written only once the whole run has succeeded.
  std::vector<std::pair<std::string, render::GaugeImage>> pictures;
  std::vector<std::string> notes;
  bool a_frame_ran = false;
  for (const CommandStep& step : steps) {
    if (const auto* picture = std::get_if<PictureAt>(&step)) {
      // --frames 0 does not count as a frame, so a picture after it still gets this note.
      if (!a_frame_ran) {
        notes.push_back(
            fmt::format("--png {}: no frame has run, so the gauge is drawn before its callbacks placed "
                        "anything (needles at rest, texts empty); --frames 1 before --png runs one",
                        picture->path));
      }
      // Made when first needed and then used for all later pictures and for the placements.
      if (!renderer) renderer.emplace(session);
      pictures.emplace_back(picture->path, renderer->draw_frame(session.last_frame()));
    } else if (auto note = host::perform(session, std::get<host::RunStep>(step))) {
      // Every step that is not a picture is performed here, in the condition itself. One that
      // answers with a note skips the branch below, so its frames do not count as run.
      notes.push_back(std::move(*note));
    } else if (const auto* frames = std::get_if<host::RunFrames>(&std::get<host::RunStep>(step))) {
      a_frame_ran = a_frame_ran || frames->count > 0;
    }
  }

  // The report needs placements even when no picture was asked for. They are taken from the last
  // frame before the instances are killed.
  if (!renderer) renderer.emplace(session);
  const std::vector<render::Placement> placements = renderer->place(session.last_frame());
  session.kill_all();

  // Built after the killing, so it reads the session as that left it, and before the pictures are
  // saved, so a failure here writes none.
  const nlohmann::ordered_json report = reports::run_report(session, placements);
  save_all(pictures);
  for (const std::string& note : notes) std::cerr << "gauge-bench: run: note: " << model::printable(note) << "\n";
  // Built whole before anything is written, so a failure leaves standard output empty.
  std::cout << (options.json ? report.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n"
                             : reports::run_summary(report) + reports::power_note(session));
}

}  // namespace

void add_run_command(CLI::App& app) {
  auto options = std::make_shared<RunOptions>();
  auto* command = app.add_subcommand("run", "Run a gauge through scripted steps and report what it shows");
  command->add_option("module", options->module, module_argument_help)->type_name("MODULE")->required();
  // Splits the help at its first colon: "N: run N frames" gives the type name N and the
  // description "run N frames", so each text must contain ": ". One value per option keeps the
  // module's name from being taken as another step.
  auto step = [command](const char* name, std::vector<std::string>& texts, const char* help) {
    const std::string_view text(help);
    return command->add_option(name, texts, std::string(text.substr(text.find(": ") + 2)))
        ->type_name(std::string(text.substr(0, text.find(':'))))
        ->allow_extra_args(false)
        ->group("Steps, in command-line order");
  };
  options->set_option = step("--set", options->settings, "TOKEN=VALUE: set a token (0x3D=95.5, 61=nan)");
  options->frames_option = step("--frames", options->frame_counts, "N: run N frames of every live instance");
  options->click_option = step("--click", options->clicks, "X,Y: a left click at (X, Y) on the gauge");
  // The flags carry no text; their place in the parse order is all that steps_in_order() needs.
  options->add_option = command->add_flag("--add-instance")
                            ->description("create another instance")
                            ->group("Steps, in command-line order");
  options->kill_option = command->add_flag("--kill-instance")
                             ->description("kill the newest live instance")
                             ->group("Steps, in command-line order");
  command->add_flag("--json", options->json, "print one JSON object instead of a summary");
  options->png_option =
      step("--png", options->pictures, "FILE: draw the gauge as it stands at this point of the run into a PNG file");
  command->add_option("--sound", options->sound, "the sound library: present, absent or no-terminate");
  // The command is captured for its parse order, which is complete by the time this runs.
  command->callback([command, options] { run(*command, *options); });
}

}  // namespace bench::cli
