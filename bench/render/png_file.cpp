/*
 * Encodes a cairo surface into a temporary file in the target's folder and renames it into place
 * at the end. Cairo passes the bytes to a callback, which keeps the errno that a cairo status
 * cannot carry, so that the exception can give the system's reason.
 */
#include "render/png_file.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "model/unwritable_file.h"

namespace bench::render {

namespace {

struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

struct PngOutput {
  std::FILE* file;
  int error = 0;  // errno of the first write that failed
};

cairo_status_t write_bytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* output = static_cast<PngOutput*>(closure);
  if (std::fwrite(data, 1, length, output->file) == length) return CAIRO_STATUS_SUCCESS;
  output->error = errno;
  return CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

void write_png_file(cairo_surface_t* surface, const std::filesystem::path& path) {
  const auto cannot = [&](const std::string& why) {
    return std::runtime_error(fmt::format("cannot write {}: {}", path.string(), why));
  };
  std::error_code error;
  // Refused before anything is written, since the rename onto a folder would fail only after the
  // whole encoding.
  if (std::filesystem::is_directory(path, error)) throw cannot("a folder has that name");
  // Written beside its place and moved there whole, so that a failed write
  // never leaves a half picture under the name asked for.
  std::filesystem::path partial = path;
  // Process 1234 writes out.png as out.png.partial-1234 first.
  partial += fmt::format(".partial-{}", ::getpid());
  std::unique_ptr<std::FILE, FileClose> file(std::fopen(partial.c_str(), "wb"));
  if (!file) throw cannot(model::why_not_writable(path, errno));
  PngOutput output{file.get()};
  cairo_status_t status = cairo_surface_write_to_png_stream(surface, write_bytes, &output);
  // release() gives up ownership, so the deleter cannot close the stream a second time. The result
  // counts because buffered bytes may be written out only here.
  if (status == CAIRO_STATUS_SUCCESS && std::fclose(file.release()) != 0) {
    status = CAIRO_STATUS_WRITE_ERROR;
    output.error = errno;
  }
  if (status != CAIRO_STATUS_SUCCESS) {
    file.reset();
    std::filesystem::remove(partial, error);
    throw cannot(output.error != 0 ? model::why_not_writable(path, output.error) : cairo_status_to_string(status));
  }
  std::filesystem::rename(partial, path, error);
  if (error) {
    // Saved first because remove() overwrites error.
    const int renaming = error.value();
    std::filesystem::remove(partial, error);
    throw cannot(model::why_not_writable(path, renaming));
  }
}

}  // namespace bench::render
