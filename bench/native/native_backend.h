// Runs a native (Linux) build of a module in the bench's own process.
#pragma once

#include <filesystem>
#include <memory>

#include "model/gauge_backend.h"

namespace bench::native {

std::unique_ptr<model::GaugeBackend> load_native_module(const std::filesystem::path& module, model::PanelServices& services);

}  // namespace bench::native
