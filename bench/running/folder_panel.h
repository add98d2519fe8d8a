// A folder of modules held as a panel of one window: every module in the
// folder, sorted by file name, in a grid, each at its own size. The grid is
// laid out once the modules are loaded and have run one frame, when their
// sizes are known.
#pragma once

#include <filesystem>
#include <memory>

#include "running/live_panel.h"

namespace bench::running {

inline constexpr int folder_grid_columns = 5;
inline constexpr int folder_grid_gap = 20;  // pixels around and between the gauges

// The modules of `folder` in a live panel of one window titled after the
// folder; the options' panel_folder and windows are set here. Throws
// PanelError when the folder holds no module.
std::unique_ptr<LivePanel> open_folder_panel(const std::filesystem::path& folder, LivePanelOptions options);

}  // namespace bench::running
