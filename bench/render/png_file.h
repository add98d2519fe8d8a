// Writing a picture to a PNG file: whole or not at all, and, when it cannot
// be written, a reason a person can act on ("no folder nodir") rather than
// cairo's "error while writing to output stream".
#pragma once

#include <cairo.h>

#include <filesystem>

namespace bench::render {

// Writes `surface` to `path` through a file beside it that is moved into
// place once complete. Throws std::runtime_error "cannot write PATH: WHY".
void write_png_file(cairo_surface_t* surface, const std::filesystem::path& path);

}  // namespace bench::render
