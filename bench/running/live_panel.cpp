/*
 * Loads a panel's windows, opens the modules their gauge lines name, runs their frames and draws
 * the result. A layout is made in two halves: prepare_layout reads files and opens sessions
 * without changing the panel, then take_layout swaps the result in, carrying over modules that are
 * still named. After that, run_frames refreshes each running module's placements, and picture()
 * composes the windows from them. A module's errors are mostly caught where they arise and passed
 * to fail(), after which running() is false and its places are drawn as placeholders. The windows
 * and places hold raw pointers into the panel file and the modules, so they are rebuilt whenever
 * those are replaced.
 */
#include "running/live_panel.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "model/printable.h"
#include "panels/file_lookup.h"
#include "panels/panel_reader.h"
#include "render/bitmap_file.h"
#include "render/panel_picture.h"

namespace bench::running {
namespace {

// The box of a placeholder whose module gives no size and whose line gives none.
constexpr panels::PixelSize placeholder_size{100, 100};

panels::PixelSize size_of(const render::GaugeImage& picture) {
  return {picture.width(), picture.height()};
}

std::string window_name(const panels::PanelWindow& window) {
  return fmt::format("window {:02} '{}'", window.number, panels::printable_title(window.title));
}

}  // namespace

// A shown place has a size by definition of shown(), but a placeholder may have no module at all,
// so the module is dereferenced only after that test.
model::Box LivePlace::box() const {
  return panels::gauge_box(*place, shown() && module->size ? *module->size : placeholder_size);
}

// Scales the visible part of the module's own bitmap into the box the gauge line gives. With an
// own width of 100, a box 150 wide and a visible part from x 3 to 13, the left edge is floor(4.5)
// = 4 and the right edge is ceil(19.5) = 20, so the result is 16 wide.
model::Box LivePlace::visible_box() const {
  const model::Box whole = box();
  if (!shown() || !module->visible) return whole;
  const panels::PixelSize own = *module->size;
  const model::Box& part = *module->visible;
  // Each edge scaled as the picture is stretched into the box, rounded outward.
  const auto scale = [](int length, int whole_length, int own_length, bool up) {
    // The multiplication is done in double, so no fraction is lost before the floor or ceil
    // decides which way to round.
    const double scaled = static_cast<double>(length) * whole_length / own_length;
    return static_cast<int>(up ? std::ceil(scaled) : std::floor(scaled));
  };
  const int left = scale(part.x, whole.width, own.width, false);
  const int top = scale(part.y, whole.height, own.height, false);
  // The far edge is scaled from x + width, not the width by itself: rounding a position and a
  // length separately could cut off a pixel the picture touches.
  const int right = scale(part.x + part.width, whole.width, own.width, true);
  const int bottom = scale(part.y + part.height, whole.height, own.height, true);
  return {whole.x + left, whole.y + top, right - left, bottom - top};
}

// The panel folder goes in first because the search follows this order. The screen width must be
// known before prepare_layout, since load_window passes it on when it picks a background file.
// Nothing is held yet, so every module found is opened and take_layout has no session to hand
// back.
LivePanel::LivePanel(panels::PanelFile panel, LivePanelOptions options) : options_(std::move(options)) {
  module_folders_.push_back(options_.panel_folder);
  module_folders_.insert(module_folders_.end(), options_.gauge_folders.begin(), options_.gauge_folders.end());
  if (const auto* screen = std::get_if<OnScreen>(&options_.windows)) screen_width_ = screen->width;
  take_layout(prepare_layout(std::move(panel), {}));
}

LivePanel::PreparedLayout LivePanel::prepare_layout(panels::PanelFile panel,
                                                    const std::set<std::filesystem::path>& held) const {
  // The file is moved into the layout before any window is loaded, because the loaded windows keep
  // pointers to the windows inside it.
  PreparedLayout layout{.file = std::move(panel)};
  const panels::PanelFile& file = layout.file;
  for (const panels::PanelWindow* window : chosen_windows(file)) {
    if (auto loaded = load_window(file, *window)) layout.windows.push_back(std::move(*loaded));
  }
  if (layout.windows.empty()) throw PanelError(fmt::format("{}: no window asked for can be drawn", file.file_name));
  if (std::holds_alternative<OnScreen>(options_.windows)) {
    // Placing any window on the screen needs the main window's design size, even when the main
    // window is hidden. If it is among the loaded windows its size is reused; otherwise it is
    // loaded here for its size alone and is not added to the windows to draw.
    const panels::PanelWindow* main = file.main_window();
    const auto loaded = std::find_if(layout.windows.begin(), layout.windows.end(),
                                     [&](const LiveWindow& window) { return window.window == main; });
    if (loaded != layout.windows.end()) {
      layout.main_design = loaded->design;
    } else if (const auto hidden_main = load_window(file, *main)) {
      layout.main_design = hidden_main->design;
    } else {
      throw PanelError(
          fmt::format("{}: the main window has no size, so no window can be placed on the screen", file.file_name));
    }
  }
  for (const LiveWindow& window : layout.windows) {
    for (const panels::GaugePlace& place : window.window->gauges) {
      // An entry is added for every gauge line, found or not, because take_layout pairs entries
      // with lines by counting. Only the first line naming a file that is neither held nor opened
      // yet opens a session, so three places of one module cost one opening.
      const auto& found = layout.module_files.emplace_back(find_module(file, place));
      if (found && !held.contains(*found) && !layout.opened.contains(*found))
        layout.opened.emplace(*found, open_session(*found));
    }
  }
  return layout;
}

std::set<std::filesystem::path> LivePanel::module_files() const {
  std::set<std::filesystem::path> files;
  for (const auto& module : modules_) files.insert(module->file);
  return files;
}

// Swaps in a prepared layout: the old modules are set aside by file, load_place takes back those
// still named, and whatever is left over is closed. Modules no place names any more lose their
// LiveModule here, so pointers to them must not be kept across this call.
std::vector<std::unique_ptr<host::ModuleSession>> LivePanel::take_layout(PreparedLayout layout) {
  // The windows point into the file's windows, which move with it.
  panel_ = std::move(layout.file);
  windows_ = std::move(layout.windows);
  main_design_ = layout.main_design;
  places_.clear();
  std::map<std::filesystem::path, std::unique_ptr<LiveModule>> held;
  for (auto& module : modules_) {
    // load_place counts the places again from zero, so a module that is kept ends with the number
    // the new layout gives it.
    module->places = 0;
    held.emplace(module->file, std::move(module));
  }
  modules_.clear();
  size_t line = 0;
  for (size_t window = 0; window < windows_.size(); ++window) {
    for (const panels::GaugePlace& place : windows_[window].window->gauges)
      load_place(window, place, layout.module_files.at(line++), held, layout);
  }
  // Instances are matched only once all places are counted. A module going from 2 places to 3
  // gains one instance and one going from 2 to 1 loses one; matching during the loop would kill
  // instances that a later line still needs.
  for (const auto& module : modules_) match_instances(*module);
  std::vector<std::unique_ptr<host::ModuleSession>> closing;
  for (auto& [file, module] : held) {
    module->renderer.reset();  // it draws from the session
    if (!module->session) continue;
    // All the leftover sessions are asked to close before the caller destroys any, so their
    // workers can end at the same time.
    module->session->start_closing();
    closing.push_back(std::move(module->session));
  }
  return closing;
}

// Every session is asked to close before the members are destroyed. Otherwise each worker would be
// asked only once the one before it had ended, and the waits would add up.
LivePanel::~LivePanel() {
  for (const auto& module : modules_) {
    if (module->session) module->session->start_closing();
  }
}

void LivePanel::note(std::string_view file_name, int line, std::string_view text) const {
  options_.note(line > 0 ? fmt::format("{}:{}: {}", file_name, line, text) : fmt::format("{}: {}", file_name, text));
}

std::vector<const panels::PanelWindow*> LivePanel::chosen_windows(const panels::PanelFile& panel) const {
  // This check comes first because the choices below rely on there being a window: main_window()
  // is dereferenced and windows.back() is read for a message.
  if (panel.windows.empty())
    throw PanelError(fmt::format("{} names no window: [Window Titles] lists no Window00", panel.file_name));
  std::vector<const panels::PanelWindow*> windows;
  std::visit(
      [&](const auto& choice) {
        using Choice = std::decay_t<decltype(choice)>;
        if constexpr (std::is_same_v<Choice, MainWindow>) {
          windows.push_back(panel.main_window());
        } else if constexpr (std::is_same_v<Choice, OneWindow>) {
          const panels::PanelWindow* window = panel.window(choice.number);
          if (!window)
            throw PanelError(fmt::format("{} has no window {:02}; its windows are 00 to {:02}", panel.file_name,
                                         choice.number, panel.windows.back().number));
          windows.push_back(window);
        } else if constexpr (std::is_same_v<Choice, AllWindows>) {
          for (const panels::PanelWindow& window : panel.windows) windows.push_back(&window);
        } else {
          // The main window lies under the others.
          const panels::PanelWindow* main = panel.main_window();
          // The order of this list is the drawing order on the screen. With main window 00, a
          // visible 01 and a hidden 02, the result is 00, 01.
          if (main->visible) windows.push_back(main);
          for (const panels::PanelWindow& window : panel.windows) {
            if (&window != main && window.visible) windows.push_back(&window);
          }
          if (windows.empty()) throw PanelError(fmt::format("{}: no window is visible", panel.file_name));
        }
      },
      options_.windows);
  return windows;
}

// The window's background and design size; nothing, with a note, when it has no size.
std::optional<LiveWindow> LivePanel::load_window(const panels::PanelFile& panel, const panels::PanelWindow& window) const {
  LiveWindow loaded{.window = &window};
  const std::string file = panels::background_file(window, screen_width_);
  if (!file.empty()) {
    const std::filesystem::path folders[] = {options_.panel_folder};
    if (const auto path = panels::find_file(folders, file)) {
      try {
        // A background that cannot be read is only noted: the window can still be drawn if size_mm
        // gives its size by itself.
        loaded.background = render::read_bitmap_file(*path);
      } catch (const std::exception& error) {
        note(panel.file_name, window.line, fmt::format("{}: the background cannot be read: {}", window_name(window), error.what()));
      }
    } else {
      note(panel.file_name, window.line, fmt::format("{}: no background {} in {}", window_name(window), panels::printable(file),
                                    options_.panel_folder.string()));
    }
  }
  const auto design =
      panels::design_size(window, loaded.background ? std::optional(size_of(*loaded.background)) : std::nullopt);
  if (!design) {
    note(panel.file_name, window.line, fmt::format("{} is not drawn: {}", window_name(window),
                                  window.size_mm ? "size_mm gives no height, and no background gives its aspect"
                                                 : "neither size_mm nor a background gives its size"));
    return std::nullopt;
  }
  loaded.design = *design;
  return loaded;
}

std::optional<std::filesystem::path> LivePanel::find_module(const panels::PanelFile& panel, const panels::GaugePlace& place) const {
  auto file = panels::find_file(module_folders_, place.module + ".gau");
  if (!file) {
    std::string searched;
    for (const auto& folder : module_folders_) searched += (searched.empty() ? "" : ", ") + folder.string();
    note(panel.file_name, place.line,
         fmt::format("{}!{}: no module {}.gau in {}; drawn as a placeholder", panels::printable(place.module),
                     panels::printable(place.gauge), panels::printable(place.module), searched));
  }
  return file;
}

// The place shows the module of `file`: one the new layout already took, one
// the panel held, or one opened for it.
void LivePanel::load_place(size_t window, const panels::GaugePlace& place, const std::optional<std::filesystem::path>& file,
                           std::map<std::filesystem::path, std::unique_ptr<LiveModule>>& held,
                           PreparedLayout& layout) {
  // The place is added before anything can go wrong, so places_ has one entry per gauge line of
  // the loaded windows, and place indices stay in line order whether or not a module is shown.
  LivePlace& loaded = places_.emplace_back(LivePlace{.window = window, .place = &place});
  if (!file) {
    loaded.problem = "module not found";
    return;
  }
  auto taken = std::find_if(modules_.begin(), modules_.end(),
                            [&](const std::unique_ptr<LiveModule>& module) { return module->file == *file; });
  if (taken == modules_.end()) {
    // A module the panel already held moves over whole, with its session, tokens and last
    // placements, so it goes on without a restart.
    if (auto kept = held.extract(*file)) {
      modules_.push_back(std::move(kept.mapped()));
    } else {
      LiveModule& module = *modules_.emplace_back(std::make_unique<LiveModule>());
      module.file = *file;
      module.name = file->stem().string();
      auto opened = layout.opened.extract(*file);
      // The session is normally the one prepare_layout opened. The file is opened here only when
      // the layout has none for it, for instance because the module was listed as held then and is
      // not held now.
      open(module, opened ? std::move(opened.mapped()) : open_session(*file));
    }
    taken = std::prev(modules_.end());
  }
  LiveModule& module = **taken;
  // The gauge name can be compared only while the session is usable, and a line that names no
  // gauge accepts whatever the module holds. On a mismatch the place returns before it is counted,
  // so it gets no instance; a module with no other place stays in modules_ with none, and
  // run_frames passes it over.
  if (module.session && !module.failure && !place.gauge.empty()) {
    const std::string& held_gauge = module.session->description().gauge_name;
    if (!model::same_ignoring_case(held_gauge, place.gauge)) {
      note(panel_.file_name, place.line,
           fmt::format("{}!{}: {} holds the gauge '{}', not '{}'; drawn as a placeholder", panels::printable(place.module),
                       panels::printable(place.gauge), file->string(), panels::printable(held_gauge), panels::printable(place.gauge)));
      loaded.problem = "no such gauge in the module";
      return;
    }
  }
  loaded.module = &module;
  loaded.problem = "module failed";
  ++module.places;
}

// Moves the number of live instances to module.places in either direction; at most one of the two
// loops runs. A stale module is left alone because its frames are still under way; run_frames
// calls this again at the start of each call, so the change is made once it has answered.
void LivePanel::match_instances(LiveModule& module) {
  if (!module.running() || module.stale) return;
  try {
    for (int live = module.session->live_instances(); live < module.places; ++live) module.session->add_instance();
    for (int live = module.session->live_instances(); live > module.places; --live) module.session->kill_instance();
  } catch (const std::exception& error) {
    fail(module, error.what());
  }
}

LivePanel::OpenedSession LivePanel::open_session(const LiveModule& module) const {
  return open_session(module.file);
}

// An exception becomes text in the result instead of leaving the function, so one module that
// cannot be opened does not stop a whole layout. The error is noted later, when open() hands it to
// fail().
LivePanel::OpenedSession LivePanel::open_session(const std::filesystem::path& file) const {
  try {
    return {.session = options_.open(file)};
  } catch (const std::exception& error) {
    return {.error = error.what()};
  }
}

// The new session for the module, with the panel's tokens, and its renderer.
// Nothing is drawn yet: a module that no place can show (it holds another
// gauge) is never asked for its bitmaps.
std::unique_ptr<host::ModuleSession> LivePanel::open(LiveModule& module, OpenedSession opened) {
  // The renderer goes first because it draws from the session that is about to be moved away.
  module.renderer.reset();
  std::unique_ptr<host::ModuleSession> replaced = std::move(module.session);
  if (replaced) replaced->start_closing();
  // The old failure must be cleared before anything below can fail: fail() ignores a module that
  // already has one, so a new error would be neither kept nor noted. Clearing the size makes
  // shown() false until a frame is placed and makes run_frames work out the visible part again.
  // The place count is kept, so restart() can recreate the instances.
  module.failure.reset();
  module.size.reset();
  module.visible.reset();
  module.placements.clear();
  module.stale = false;
  if (!opened.session) {
    fail(module, opened.error);
    return replaced;
  }
  try {
    module.session = std::move(opened.session);
    // The new session gets every token set so far before its first instance or frame, so it starts
    // from the same values as the modules already running.
    for (const auto& [token, value] : tokens_) module.session->set_token(token, value);
    module.renderer.emplace(*module.session);
  } catch (const std::exception& error) {
    fail(module, error.what());
  }
  return replaced;
}

// Keeps the first error and notes it once; later errors of the same module are dropped. The
// session is not released here: running() turns false, and the session stays until the module is
// reopened or let go.
void LivePanel::fail(LiveModule& module, std::string_view error) {
  if (module.failure) return;
  module.failure = std::string(error);
  options_.note(fmt::format("{}: {}; its places are drawn as placeholders", module.file.string(), error));
}

void LivePanel::set_token(uint32_t token, double value) {
  // The value is stored even when no module is running, because open() replays this map into
  // sessions opened later.
  tokens_[token] = value;
  for (const auto& module : modules_) {
    if (!module->running()) continue;
    try {
      module->session->set_token(token, value);
    } catch (const std::exception& error) {
      fail(*module, error.what());
    }
  }
}

// Works in two passes so that modules run side by side: the first starts the frames of every
// module, the second collects them one after another. The vectors used_before, errors and late
// share their index with `running`.
void LivePanel::run_frames(int count, std::optional<std::chrono::steady_clock::time_point> deadline) {
  // A stale module's frames are still under way: it is only waited for.
  std::vector<LiveModule*> running;
  for (const auto& module : modules_) {
    match_instances(*module);
    // A stale module stays in the list whatever its instances, since its answer still has to be
    // collected. Any other module without an instance has nothing to run.
    if (!module->running() || (!module->stale && module->session->live_instances() == 0)) continue;
    running.push_back(module.get());
  }
  std::vector<std::optional<double>> used_before;
  for (const LiveModule* module : running) used_before.push_back(module->session->processor_seconds());
  std::vector<std::optional<std::string>> errors(running.size());
  std::vector<bool> late(running.size());
  for (size_t i = 0; i < running.size(); ++i) {
    // The earlier state is copied because the second pass overwrites stale but still has to know
    // which modules were late on entry. Those are not started again: their previous frames have
    // not been collected.
    late[i] = running[i]->stale;
    if (late[i]) continue;
    try {
      running[i]->session->start_frames(count);
    } catch (const model::ModuleError& error) {
      // The error is kept for the second pass, so a module that cannot start does not keep the
      // ones after it from starting.
      errors[i] = error.what();
    }
  }
  for (size_t i = 0; i < running.size(); ++i) {
    LiveModule& module = *running[i];
    if (!errors[i]) {
      // One already late is only looked at: waited for, a module that hangs
      // would take every frame's whole time.
      const auto left = deadline && !late[i]
                            ? std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now())
                            : std::chrono::milliseconds::zero();
      // The deadline is shared, so each module gets only what the ones before it left: 2.3 ms left
      // is rounded up to 3 ms, and a deadline already passed becomes a wait of zero, which still
      // picks up a module that has finished. Without a deadline this is false for every module, a
      // late one included, and finish_frames waits for the answer.
      module.stale = deadline && !module.session->frames_finished(std::max(left, std::chrono::milliseconds::zero()));
      // Leaving here keeps the placements and size of the last collected frame, so the module goes
      // on being drawn from those.
      if (module.stale) continue;
      try {
        module.session->finish_frames();
      } catch (const model::ModuleError& error) {
        errors[i] = error.what();
      }
    }
    const auto used_after = module.session->processor_seconds();
    module.frame_seconds.reset();
    // The time is averaged over the frames asked for: from 1.20 s to 1.26 s over 3 frames gives
    // 0.02 s. A count of 0 gives no figure rather than a division by zero.
    if (used_before[i] && used_after && count > 0) module.frame_seconds = (*used_after - *used_before[i]) / count;
    if (errors[i]) {
      fail(module, *errors[i]);
      continue;
    }
    try {
      module.placements = module.renderer->place(module.session->last_frame());
      const model::Box own = module.renderer->background_box();
      // The background is drawn and measured only for the first frame after an opening, which is
      // when size is still empty. This line must therefore stay before the one that sets size.
      if (!module.size) module.visible = module.renderer->draw_background().visible_bounds();
      module.size = panels::PixelSize{own.width, own.height};
    } catch (const std::exception& error) {
      fail(module, error.what());
    }
  }
}

bool LivePanel::click(size_t place, model::Point point) {
  LiveModule* module = places_.at(place).module;
  // A stale module would hold the caller until its late frames are done.
  if (!module || !module->running() || module->stale) return false;
  try {
    return module->session->click(point);
  } catch (const std::exception& error) {
    // A module that fails on a click becomes a placeholder at once, and the click counts as not
    // taken.
    fail(*module, error.what());
    return false;
  }
}

bool LivePanel::late(size_t place) const {
  const LiveModule* module = places_.at(place).module;
  // This tells a click worth trying again from one that is not: click() returns false for a stale
  // module and for a placeholder alike, but only the stale module gives true here.
  return module && module->running() && module->stale;
}

void LivePanel::lay_out(size_t window, panels::PixelSize design, std::span<const model::Box> boxes) {
  LiveWindow& loaded = windows_.at(window);
  // LiveWindow points to a const window, so the same window is looked up by address in panel_ to
  // get one that can be changed. The search finds it because the loaded windows point into panel_.
  panels::PanelWindow& laid_out = *std::find_if(panel_.windows.begin(), panel_.windows.end(),
                                        [&](const panels::PanelWindow& each) { return &each == loaded.window; });
  laid_out.size_mm = panels::DesignSize{design.width, design.height};
  loaded.design = design;
  // Stops at the shorter of the two lists: gauges without a box keep their position, and extra
  // boxes are ignored. The places point to these same gauge lines, so box() follows the change
  // with nothing to reload.
  for (size_t i = 0; i < laid_out.gauges.size() && i < boxes.size(); ++i) {
    panels::GaugePlace& place = laid_out.gauges[i];
    place.x = boxes[i].x;
    place.y = boxes[i].y;
    place.width = boxes[i].width;
    place.height = boxes[i].height;
  }
}

std::unique_ptr<host::ModuleSession> LivePanel::restart(LiveModule& module, OpenedSession opened) {
  std::unique_ptr<host::ModuleSession> replaced = open(module, std::move(opened));
  // open() leaves the new session without instances but keeps the place count, so this creates one
  // for each place. If opening failed, the module is not running and this does nothing.
  match_instances(module);
  return replaced;
}

std::optional<render::GaugeImage> LivePanel::gauge_picture(LiveModule& module) {
  // The size is set only after a frame has been placed, so testing it keeps a module from being
  // drawn before its first frame.
  if (!module.running() || !module.size) return std::nullopt;
  try {
    return module.renderer->draw(module.placements);
  } catch (const std::exception& error) {
    fail(module, error.what());
    return std::nullopt;
  }
}

// Draws one window, taking each module's picture from `pictures` or adding it there, so a module
// shown in several places or windows is drawn once per call of picture(). If that drawing fails,
// the module fails with it and its remaining places become placeholders too.
render::GaugeImage LivePanel::compose(size_t window, std::map<const LiveModule*, render::GaugeImage>& pictures) {
  const LiveWindow& loaded = windows_[window];
  render::WindowDrawing drawing{.width = loaded.design.width,
                        .height = loaded.design.height,
                        .background = loaded.background ? &*loaded.background : nullptr};
  if (loaded.window->background_color) {
    const panels::Colour& colour = *loaded.window->background_color;
    drawing.fill = gauge::bmp::Colour{colour.red, colour.green, colour.blue};
  }
  for (const LivePlace& place : places_) {
    if (place.window != window) continue;
    const render::GaugeImage* picture = nullptr;
    if (place.shown()) {
      auto drawn = pictures.find(place.module);
      if (drawn == pictures.end()) {
        if (auto made = gauge_picture(*place.module)) drawn = pictures.emplace(place.module, std::move(*made)).first;
      }
      // The pointer stays good while later places add pictures, because a std::map does not move
      // its elements when it grows.
      if (drawn != pictures.end()) picture = &drawn->second;
    }
    const std::string problem = place.module ? "module failed" : place.problem;
    drawing.gauges.push_back(
        {place.box(), picture,
         picture ? std::vector<std::string>{}
                 : std::vector<std::string>{fmt::format("{}!{}", place.place->module, place.place->gauge), problem}});
  }
  return render::compose_window(drawing);
}

render::GaugeImage LivePanel::picture() {
  std::map<const LiveModule*, render::GaugeImage> pictures;
  std::vector<render::GaugeImage> composed;
  // All windows are composed before any address into `composed` is taken; adding to the vector
  // afterwards could move the pictures those addresses point to.
  for (size_t window = 0; window < windows_.size(); ++window) composed.push_back(compose(window, pictures));
  if (const auto* screen = std::get_if<OnScreen>(&options_.windows)) {
    std::vector<render::ScreenPlace> places;
    for (size_t i = 0; i < windows_.size(); ++i) {
      // main_design_ is set whenever the choice is OnScreen, because prepare_layout throws if it
      // cannot find the main window's size.
      places.push_back({panels::screen_box(*windows_[i].window, windows_[i].design, *main_design_,
                                   {screen->width, screen->height}),
                        &composed[i]});
    }
    return render::compose_screen(screen->width, screen->height, places);
  }
  if (std::holds_alternative<AllWindows>(options_.windows)) {
    std::vector<render::TitledPicture> titled;
    for (size_t i = 0; i < windows_.size(); ++i) {
      titled.push_back({fmt::format("{:02} {}", windows_[i].window->number, windows_[i].window->title), &composed[i]});
    }
    return render::compose_side_by_side(titled);
  }
  // Only the choices of a single window get here, and prepare_layout refuses a layout without
  // windows, so there is a front picture to return.
  return std::move(composed.front());
}

bool LivePanel::anything_shown() const {
  const bool shown_place =
      std::any_of(places_.begin(), places_.end(), [](const LivePlace& place) { return place.shown(); });
  return shown_place || std::any_of(windows_.begin(), windows_.end(), [](const LiveWindow& window) {
           // A background colour equal to a default-made Colour does not count as showing
           // something, though compose() still fills the window with it.
           const bool filled = window.window->background_color && *window.window->background_color != panels::Colour{};
           return window.background || filled;
         });
}

void LivePanel::kill_all() {
  for (const auto& module : modules_) {
    if (!module->running()) continue;
    try {
      module->session->kill_all();
    } catch (const std::exception& error) {
      // The error is noted but the module is not marked as failed, and the loop goes on to the
      // other modules.
      options_.note(fmt::format("{}: killing its instances: {}", module->file.string(), error.what()));
    }
  }
}

}  // namespace bench::running
