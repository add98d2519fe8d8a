// Loading a module of either build: its format is told by its content.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "model/gauge_backend.h"

namespace bench::host {

// MODULE as an absolute path, so that no search path of the system's loader
// can put another file in its place. Throws ModuleError when it does not
// exist or is not a regular file (a named pipe would hang whoever reads it).
std::filesystem::path resolve_module_path(const std::filesystem::path& module);

// What a file that is no regular file is, for messages: "a directory",
// "a named pipe", "a socket", "a device", else "no regular file".
std::string_view file_kind(std::filesystem::file_type type);

// Whether the file starts as a module of either build does (an ELF or an MZ
// header), so that a command can tell a module given in the wrong place.
bool looks_like_module(const std::filesystem::path& file);

// Loads MODULE (a .gau file), telling its format by its content, with its
// calls into the simulator answered by `services`, which must outlive it.
std::unique_ptr<model::GaugeBackend> load_gauge_module(const std::filesystem::path& module, model::PanelServices& services);

}  // namespace bench::host
