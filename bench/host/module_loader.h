// Loading a module of either build: its format is told by its content.
#pragma once

#include <filesystem>
#include <memory>

#include "gauge_backend.h"

namespace bench {

// Loads MODULE (a .gau file), telling its format by its content, with its
// calls into the simulator answered by `services`, which must outlive it.
std::unique_ptr<GaugeBackend> load_gauge_module(const std::filesystem::path& module, PanelServices& services);

}  // namespace bench
