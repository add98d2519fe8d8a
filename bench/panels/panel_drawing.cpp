/*
 * Draws a panel's windows into one picture by loading and running the gauge modules they name.
 * `PanelDrawer::draw` chooses the windows, settles their sizes, adds a gauge instance for each
 * place, runs the modules together, composes each window and arranges the results. Places that
 * name the same module file share one entry in `modules_`, so a failure in it shows in all of
 * them. Trouble with one bitmap, module or gauge becomes a note and the drawing goes on;
 * PanelError is left for requests that give no picture at all.
 */
#include "panel_drawing.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "bitmap_file.h"
#include "cruise_state.h"
#include "file_lookup.h"
#include "gauge_renderer.h"
#include "panel_picture.h"
#include "panel_reader.h"
#include "window_layout.h"

namespace bench::panels {
namespace {

// The box of a placeholder whose module gives no size and whose line gives none.
constexpr PixelSize placeholder_size{100, 100};
// The first frame's draw turns power_on off again; the second shows the powered gauge.
constexpr int frames = 2;

bool same_ignoring_case(std::string_view a, std::string_view b) {
  // Folds ASCII letters only, whatever the locale; other bytes must match exactly.
  const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return fold(x) == fold(y); });
}

PixelSize size_of(const GaugeImage& picture) {
  return {picture.width(), picture.height()};
}

// A module as the panel loads it: once, however many places name it.
struct LoadedModule {
  std::filesystem::path file;
  // Null when opening the module failed, so `failure` is to be checked before it is used.
  std::unique_ptr<ModuleSession> session;
  std::optional<std::string> failure;
  // Filled after the frames have run, and emptied again by `fail`.
  std::optional<GaugeImage> picture;
};

// What stands in a gauge place: the module's picture, or a placeholder saying why not.
struct PlaceOutcome {
  // Points into `modules_`. A module that failed is kept here too, and `compose` then writes
  // "module failed" whatever `problem` holds.
  LoadedModule* module = nullptr;  // null: no module to draw
  std::string problem;             // the placeholder's second line when `module` is null
};

struct WindowPlan {
  const PanelWindow* window = nullptr;
  std::optional<GaugeImage> background;
  PixelSize design;
  // In the order of `window->gauges`; `compose` pairs the two by index.
  std::vector<PlaceOutcome> places;  // one per gauge line
};

class PanelDrawer {
 public:
  PanelDrawer(const PanelFile& panel, const PanelDrawingOptions& options) : panel_(panel), options_(options) {
    // The panel's own folder comes first, so a module there is taken before one of the same name
    // in a gauges folder.
    module_folders_.push_back(options.panel_folder);
    module_folders_.insert(module_folders_.end(), options.gauge_folders.begin(), options.gauge_folders.end());
    // Stays empty unless windows are placed on a screen; `background_file` is given it to choose
    // the bitmap.
    if (const auto* screen = std::get_if<OnScreen>(&options.windows)) screen_width_ = screen->width;
  }

  PanelPicture draw() {
    std::vector<WindowPlan> plans;
    for (const PanelWindow* window : chosen_windows()) {
      if (auto plan = plan_window(*window)) plans.push_back(std::move(*plan));
    }
    if (plans.empty()) throw PanelError(fmt::format("{}: no window asked for can be drawn", panel_.file_name));
    std::optional<PixelSize> main_design;
    if (std::holds_alternative<OnScreen>(options_.windows)) {
      const PanelWindow* main = panel_.main_window();
      const auto planned =
          std::find_if(plans.begin(), plans.end(), [&](const WindowPlan& plan) { return plan.window == main; });
      // The pointers can be compared because both come from `panel_`, which is not changed while
      // drawing.
      if (planned != plans.end()) {
        main_design = planned->design;
      } else if (const auto hidden_main = plan_window(*main)) {
        // A hidden main window is not among the plans, yet the others are placed on the screen by
        // its size. It is planned for that size alone and not drawn.
        main_design = hidden_main->design;
      } else {
        throw PanelError(
            fmt::format("{}: the main window has no size, so no window can be placed on the screen", panel_.file_name));
      }
    }
    // Places of all windows are settled before any module runs, so a module used in two windows
    // has its instances ready and runs its frames once.
    for (WindowPlan& plan : plans) {
      for (const GaugePlace& place : plan.window->gauges) plan.places.push_back(place_gauge(place));
    }
    run_and_draw_modules();

    std::vector<GaugeImage> pictures;
    bool anything_drawn = false;
    for (const WindowPlan& plan : plans) {
      pictures.push_back(compose(plan));
      // A fill equal to the default Colour does not count as something drawn, and neither do
      // placeholders. A panel of placeholders alone on such a fill reports `anything_drawn` false.
      const bool filled = plan.window->background_color && *plan.window->background_color != Colour{};
      anything_drawn = anything_drawn || plan.background || filled ||
                       std::any_of(plan.places.begin(), plan.places.end(),
                                   [](const PlaceOutcome& outcome) { return drawable(outcome); });
    }
    return {arrange(plans, pictures, main_design), anything_drawn};
  }

 private:
  void note(int line, std::string_view text) const {
    options_.note(line > 0 ? fmt::format("{}:{}: {}", panel_.file_name, line, text)
                           : fmt::format("{}: {}", panel_.file_name, text));
  }

  std::string window_name(const PanelWindow& window) const {
    return fmt::format("window {:02} '{}'", window.number, printable(window.title));
  }

  std::vector<const PanelWindow*> chosen_windows() const {
    // Checked before the choice is looked at, because the branches below take the main window and
    // `windows.back()` for granted.
    if (panel_.windows.empty())
      throw PanelError(fmt::format("{} names no window: [Window Titles] lists no Window00", panel_.file_name));
    std::vector<const PanelWindow*> windows;
    std::visit(
        [&](const auto& choice) {
          using Choice = std::decay_t<decltype(choice)>;
          if constexpr (std::is_same_v<Choice, MainWindow>) {
            windows.push_back(panel_.main_window());
          } else if constexpr (std::is_same_v<Choice, OneWindow>) {
            const PanelWindow* window = panel_.window(choice.number);
            if (!window)
              throw PanelError(fmt::format("{} has no window {:02}; its windows are 00 to {:02}", panel_.file_name,
                                           choice.number, panel_.windows.back().number));
            windows.push_back(window);
          } else if constexpr (std::is_same_v<Choice, AllWindows>) {
            // Hidden windows are included, as they are when asked for by number; only the
            // on-screen choice looks at `visible`.
            for (const PanelWindow& window : panel_.windows) windows.push_back(&window);
          } else {
            // The main window lies under the others.
            const PanelWindow* main = panel_.main_window();
            if (main->visible) windows.push_back(main);
            for (const PanelWindow& window : panel_.windows) {
              if (&window != main && window.visible) windows.push_back(&window);
            }
            if (windows.empty()) throw PanelError(fmt::format("{}: no window is visible", panel_.file_name));
          }
        },
        options_.windows);
    return windows;
  }

  // The window's background and design size; nothing, with a note, when it has no size.
  std::optional<WindowPlan> plan_window(const PanelWindow& window) const {
    WindowPlan plan{.window = &window};
    const std::string file = background_file(window, screen_width_);
    if (!file.empty()) {
      // Only the panel's folder is searched for bitmaps, not the gauge folders.
      const std::filesystem::path folders[] = {options_.panel_folder};
      if (const auto path = find_file(folders, file)) {
        try {
          plan.background = read_bitmap_file(*path);
        } catch (const std::exception& error) {
          // Not the end of the window: it goes on without a background and may still get its size
          // from size_mm.
          note(window.line, fmt::format("{}: the background cannot be read: {}", window_name(window), error.what()));
        }
      } else {
        note(window.line, fmt::format("{}: no background {} in {}", window_name(window), printable(file),
                                      options_.panel_folder.string()));
      }
    }
    // The bitmap's size is passed only when it was read, so a window sized by its background alone
    // is dropped when the bitmap fails.
    const auto design = design_size(window, plan.background ? std::optional(size_of(*plan.background)) : std::nullopt);
    if (!design) {
      note(window.line, fmt::format("{} is not drawn: {}", window_name(window),
                                    window.size_mm ? "size_mm gives no height, and no background gives its aspect"
                                                   : "neither size_mm nor a background gives its size"));
      return std::nullopt;
    }
    plan.design = *design;
    return plan;
  }

  // Ends in one of three ways: a module with a new instance, a failed module, or no module and the
  // words for the placeholder. The last covers a file not found and a file that holds another
  // gauge.
  PlaceOutcome place_gauge(const GaugePlace& place) {
    const std::string name = fmt::format("{}!{}", printable(place.module), printable(place.gauge));
    const auto file = find_file(module_folders_, place.module + ".gau");
    if (!file) {
      std::string searched;
      for (const auto& folder : module_folders_) searched += (searched.empty() ? "" : ", ") + folder.string();
      note(place.line,
           fmt::format("{}: no module {}.gau in {}; drawn as a placeholder", name, printable(place.module), searched));
      return {nullptr, "module not found"};
    }
    LoadedModule& module = load(*file);
    // The reason was noted when the module failed, so nothing more is said for this place.
    if (module.failure) return {&module, {}};
    const std::string& held = module.session->description().gauge_name;
    if (!same_ignoring_case(held, place.gauge)) {
      note(place.line, fmt::format("{}: {} holds the gauge '{}', not '{}'; drawn as a placeholder", name,
                                   file->string(), printable(held), printable(place.gauge)));
      return {nullptr, "no such gauge in the module"};
    }
    try {
      // Called once per place, so a module named in three places has three live instances. If one
      // cannot be added the whole module fails, including places settled before.
      module.session->add_instance();
    } catch (const std::exception& error) {
      fail(module, error.what());
    }
    return {&module, {}};
  }

  LoadedModule& load(const std::filesystem::path& file) {
    // The key is the path found, so two places that lead to the same path get one session. A
    // failed load stays in the map too, and is neither tried nor noted again.
    const auto [found, added] = modules_.try_emplace(file);
    LoadedModule& module = found->second;
    if (added) {
      module.file = file;
      try {
        module.session = options_.open(file);
        set_cruise_state(*module.session);
        // Set after the cruise state, so that a value the caller gives for the same token is the
        // one that stays.
        for (const SetToken& setting : options_.settings) module.session->set_token(setting.token, setting.value);
      } catch (const std::exception& error) {
        fail(module, error.what());
      }
    }
    return module;
  }

  void fail(LoadedModule& module, std::string_view error) {
    // The first failure is kept and later ones are dropped, so a module gets one such note however
    // many places it has.
    if (module.failure) return;
    module.failure = std::string(error);
    module.picture.reset();
    options_.note(fmt::format("{}: {}; its places are drawn as placeholders", module.file.string(), error));
  }

  // Every module's frames side by side, then one picture per module: its
  // values are module-global, so every place shows the same.
  void run_and_draw_modules() {
    std::vector<LoadedModule*> running;
    std::vector<ModuleSession*> sessions;
    for (auto& [file, module] : modules_) {
      // `failure` is tested first because a module that did not open has no session. One without
      // instances was named only for gauges it does not hold, and has nothing to draw.
      if (module.failure || module.session->live_instances() == 0) continue;
      running.push_back(&module);
      sessions.push_back(module.session.get());
    }
    // `running`, `sessions` and `errors` share their indexes, so nothing may be skipped in one of
    // them alone.
    const auto errors = run_frames_together(sessions, frames);
    for (size_t i = 0; i < running.size(); ++i) {
      LoadedModule& module = *running[i];
      if (errors[i]) {
        fail(module, *errors[i]);
        // One module's failure leaves the rest to be drawn.
        continue;
      }
      try {
        module.picture = GaugeRenderer(*module.session).draw_frame(module.session->last_frame());
      } catch (const std::exception& error) {
        fail(module, error.what());
        continue;
      }
      // The panel was shown before its instances are killed: a failure then leaves the picture as it is.
      try {
        module.session->kill_all();
      } catch (const std::exception& error) {
        options_.note(fmt::format("{}: killing its instances: {}", module.file.string(), error.what()));
      }
    }
  }

  static bool drawable(const PlaceOutcome& outcome) {
    // True only when the module was found, did not fail and has its picture; anything else becomes
    // a placeholder in `compose`.
    return outcome.module && !outcome.module->failure && outcome.module->picture;
  }

  GaugeImage compose(const WindowPlan& plan) const {
    // Holds pointers to the plan's background and the modules' pictures, not copies, so both must
    // stay in place until `compose_window` returns.
    WindowDrawing drawing{.width = plan.design.width,
                          .height = plan.design.height,
                          .background = plan.background ? &*plan.background : nullptr};
    if (plan.window->background_color) {
      const Colour& colour = *plan.window->background_color;
      drawing.fill = gauge::bmp::Colour{colour.red, colour.green, colour.blue};
    }
    for (size_t index = 0; index < plan.places.size(); ++index) {
      const GaugePlace& place = plan.window->gauges[index];
      const PlaceOutcome& outcome = plan.places[index];
      if (drawable(outcome)) {
        const GaugeImage& picture = *outcome.module->picture;
        // The picture's own size is passed along for a line that gives no size; a placeholder has
        // no picture and passes 100 by 100 instead.
        drawing.gauges.push_back({gauge_box(place, size_of(picture)), &picture, {}});
      } else {
        const std::string problem = outcome.module ? "module failed" : outcome.problem;
        drawing.gauges.push_back(
            {gauge_box(place, placeholder_size), nullptr, {fmt::format("{}!{}", place.module, place.gauge), problem}});
      }
    }
    return compose_window(drawing);
  }

  GaugeImage arrange(const std::vector<WindowPlan>& plans, std::vector<GaugeImage>& pictures,
                     std::optional<PixelSize> main_design) const {
    if (const auto* screen = std::get_if<OnScreen>(&options_.windows)) {
      std::vector<ScreenPlace> places;
      for (size_t i = 0; i < plans.size(); ++i) {
        // `main_design` can be dereferenced here because `draw` either sets it for the on-screen
        // choice or throws. The pictures are all made by now, so pointers to them stay valid.
        places.push_back({screen_box(*plans[i].window, plans[i].design, *main_design, {screen->width, screen->height}),
                          &pictures[i]});
      }
      return compose_screen(screen->width, screen->height, places);
    }
    if (std::holds_alternative<AllWindows>(options_.windows)) {
      std::vector<TitledPicture> titled;
      for (size_t i = 0; i < plans.size(); ++i) {
        titled.push_back({fmt::format("{:02} {}", plans[i].window->number, plans[i].window->title), &pictures[i]});
      }
      return compose_side_by_side(titled);
    }
    // The two choices left, the main window and one window by number, pick exactly one window, so
    // the front picture is the whole result. It is moved out, which is why `pictures` is not
    // const.
    return std::move(pictures.front());
  }

  // Both are references, so panel and options must outlive the drawer; `draw_panel` uses it within
  // a single call.
  const PanelFile& panel_;
  const PanelDrawingOptions& options_;
  std::vector<std::filesystem::path> module_folders_;
  std::optional<int> screen_width_;
  // A map keeps its entries in place as others are added, which the pointers in PlaceOutcome
  // depend on; a vector would move them. It is also sorted by path, so modules run and report in a
  // repeatable order.
  std::map<std::filesystem::path, LoadedModule> modules_;
};

}  // namespace

PanelPicture draw_panel(const PanelFile& panel, const PanelDrawingOptions& options) {
  return PanelDrawer(panel, options).draw();
}

}  // namespace bench::panels
