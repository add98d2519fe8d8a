/*
 * Finds the modules in the folders and draws those whose file is new or has changed since it was
 * last drawn, keeping each outcome, picture or error, by file path. Both public calls take the
 * lock and go through modules_drawn(), which compares file stamps and hands only the outdated
 * modules to draw(); the answers are then read from drawn_. A call that finds nothing changed
 * therefore builds no panel.
 */
#include "server/palette.h"

#include <fmt/format.h>

#include <algorithm>

#include "host/cruise_state.h"
#include "model/latin1.h"
#include "model/letter_case.h"
#include "running/live_panel.h"
#include "running/panel_argument.h"
#include "server/png_bytes.h"

namespace bench::server {
namespace {

using Json = nlohmann::ordered_json;

// Two frames, as the panel command draws: past the first draw's one-off values.
constexpr int frames_before_drawing = 2;

std::string picture_url(const std::string& module) {
  return fmt::format("/api/palette/{}.png", module);
}

}  // namespace

Palette::Palette(std::vector<std::filesystem::path> folders) : folders_(std::move(folders)) {}

// The caller must hold mutex_, since this reads drawn_ and, through draw(), changes it.
std::map<std::string, std::filesystem::path> Palette::modules_drawn() {
  std::map<std::string, std::filesystem::path> modules;
  for (const auto& folder : folders_) {
    for (const auto& file : running::modules_in(folder)) {
      const std::string name = file.stem().string();
      // Folders are searched in order and the first file wins: with "Alt" in the panel's folder,
      // an "alt" in a gauges folder is left out.
      const bool known = std::any_of(modules.begin(), modules.end(),
                                     [&](const auto& module) { return model::same_ignoring_case(module.first, name); });
      if (!known) modules.emplace(name, file);
    }
  }
  std::map<std::string, std::filesystem::path> undrawn;
  for (const auto& [name, file] : modules) {
    // A failed drawing is kept with its stamp too, so a broken module is not tried again until its
    // file changes.
    const auto drawn = drawn_.find(file);
    if (drawn == drawn_.end() || drawn->second.stamp != file_stamp(file)) undrawn.emplace(name, file);
  }
  if (!undrawn.empty()) draw(undrawn);
  return modules;
}

// The modules as gauges of a panel of their own, run side by side and each drawn.
void Palette::draw(const std::map<std::string, std::filesystem::path>& modules) {
  std::map<std::filesystem::path, FileStamp> stamps;  // taken first: a change while drawing is seen next time
  panels::PanelWindow window{.number = 0, .title = "palette", .size_mm = panels::DesignSize{1, 1}};
  for (const auto& [name, file] : modules) {
    stamps[file] = file_stamp(file);
    window.gauges.push_back({.number = static_cast<int>(window.gauges.size()), .module = name});
  }
  // folders_ cannot be empty here, as front() requires: the modules to draw were found in one of
  // them.
  running::LivePanel panel(panels::PanelFile{.file_name = "palette", .windows = {std::move(window)}},
                          {.panel_folder = folders_.front(),
                           .gauge_folders = {std::next(folders_.begin()), folders_.end()},
                           .windows = running::MainWindow{}});
  for (const host::SetToken& setting : host::cruise_state()) panel.set_token(setting.token, setting.value);
  panel.run_frames(frames_before_drawing);
  for (const auto& module : panel.modules()) {
    Drawn drawn{.stamp = stamps[module->file]};
    // The gauge's name is taken even when no picture follows, so list() can show it beside the
    // error.
    if (module->session) drawn.gauge = model::latin1_to_utf8(module->session->description().gauge_name);
    if (auto picture = panel.gauge_picture(*module)) {
      drawn.png = png_bytes(*picture);
      drawn.width = picture->width();
      drawn.height = picture->height();
    } else {
      // Exactly one of png and error is set; list() relies on it when it reads the error without a
      // check.
      drawn.error = module->failure.value_or("the bench cannot draw it");
    }
    drawn_[module->file] = std::move(drawn);
  }
}

Json Palette::list() {
  std::lock_guard lock(mutex_);
  Json entries = Json::array();
  for (const auto& [name, file] : modules_drawn()) {
    const auto drawn = drawn_.find(file);
    // A file that the drawing panel did not report under this same path has no entry and is left
    // out.
    if (drawn == drawn_.end()) continue;
    Json entry{{"module", name}, {"file", file.string()}};
    entry["gauges"] = drawn->second.gauge.empty() ? Json::array() : Json::array({drawn->second.gauge});
    if (drawn->second.png) {
      entry["picture"] = picture_url(name);
      entry["width"] = drawn->second.width;
      entry["height"] = drawn->second.height;
    } else {
      entry["picture"] = nullptr;
      entry["width"] = nullptr;
      entry["height"] = nullptr;
      entry["error"] = *drawn->second.error;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::optional<std::string> Palette::picture(std::string_view module) {
  std::lock_guard lock(mutex_);
  const auto modules = modules_drawn();
  const auto file = modules.find(std::string(module));
  if (file == modules.end()) return std::nullopt;
  const auto drawn = drawn_.find(file->second);
  return drawn == drawn_.end() ? std::nullopt : drawn->second.png;
}

}  // namespace bench::server
