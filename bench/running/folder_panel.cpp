#include "running/folder_panel.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "running/panel_argument.h"

namespace bench::running {
namespace {

// The size of a place whose module gives none: a placeholder's.
constexpr panels::PixelSize unknown_size{100, 100};

// One window, one place per module, the gauge named by none: whichever the
// module holds. Every place at the origin until the grid is laid out.
panels::PanelFile folder_panel_file(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& modules) {
  panels::PanelWindow window{.number = 0, .title = folder.filename().string(), .size_mm = panels::DesignSize{1, 1}};
  for (size_t i = 0; i < modules.size(); ++i) {
    window.gauges.push_back({.number = static_cast<int>(i), .module = modules[i].stem().string()});
  }
  return panels::PanelFile{.file_name = folder.string(), .windows = {std::move(window)}};
}

// Rows of folder_grid_columns gauges, each at its own size, a row as tall as its tallest.
void lay_out_grid(LivePanel& panel) {
  std::vector<model::Box> boxes;
  int width = 0;
  int y = folder_grid_gap;
  int row_height = 0;
  int x = folder_grid_gap;
  for (const LivePlace& place : panel.places()) {
    if (boxes.size() % folder_grid_columns == 0 && !boxes.empty()) {
      y += row_height + folder_grid_gap;
      x = folder_grid_gap;
      row_height = 0;
    }
    const panels::PixelSize size = place.module && place.module->size ? *place.module->size : unknown_size;
    boxes.push_back({x, y, size.width, size.height});
    x += size.width + folder_grid_gap;
    width = std::max(width, x);
    row_height = std::max(row_height, size.height);
  }
  panel.lay_out(0, {width, y + row_height + folder_grid_gap}, boxes);
}

}  // namespace

std::unique_ptr<LivePanel> open_folder_panel(const std::filesystem::path& folder, LivePanelOptions options) {
  const auto modules = modules_in(folder);
  if (modules.empty()) throw PanelError(fmt::format("{}: the folder holds no .gau module", folder.string()));
  options.panel_folder = folder;
  options.windows = MainWindow{};
  auto panel = std::make_unique<LivePanel>(folder_panel_file(folder, modules), std::move(options));
  panel->run_frames(1);  // a gauge's size is known once a frame has been placed
  lay_out_grid(*panel);
  return panel;
}

}  // namespace bench::running
