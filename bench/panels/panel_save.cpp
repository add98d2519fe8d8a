#include "panel_save.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "file_bytes.h"
#include "unwritable_file.h"

namespace bench::panels {
namespace {

// Why writing `file` (the panel file or its backup) failed.
class SaveFailed {
 public:
  SaveFailed(std::filesystem::path file, int error) : file_(std::move(file)), error_(error) {}
  // `saved` is the file as the caller named it, `file` where it was written.
  std::runtime_error error(const std::filesystem::path& saved, const std::filesystem::path& file) const {
    const std::string why = why_not_writable(file_, error_);
    return std::runtime_error(
        file_ == file
            ? fmt::format("cannot save {}: {}; the file is as it was", saved.string(), why)
            : fmt::format("cannot save {}: its backup {} cannot be written: {}; the file is as it was", saved.string(),
                          file_.string(), why));
  }

 private:
  std::filesystem::path file_;
  int error_;
};

// Writes `bytes` to `target` whole or not at all: into a temporary file beside
// it, flushed to the disk, then renamed over it. The new file takes `mode`.
void replace_file(const std::filesystem::path& target, std::string_view bytes, mode_t mode) {
  std::filesystem::path temporary = target;
  temporary += fmt::format(".saving-{}", ::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) throw SaveFailed(target, errno);
  const auto fail = [&](int error) {
    ::close(fd);
    ::unlink(temporary.c_str());
    throw SaveFailed(target, error);
  };
  // The mode asked for, not the one the process's umask leaves.
  if (::fchmod(fd, mode) != 0) fail(errno);
  for (size_t written = 0; written < bytes.size();) {
    const ssize_t wrote = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) fail(errno);
    written += static_cast<size_t>(wrote);
  }
  if (::fsync(fd) != 0) fail(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    throw SaveFailed(target, error);
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    throw SaveFailed(target, error);
  }
}

// So that the renames outlive a crash of the machine as well.
void flush_folder(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

SaveResult save_panel_file(const std::filesystem::path& path, std::string_view read_bytes,
                           std::string_view new_bytes) {
  // A panel file reached through a link is saved where the link leads, and the link stays.
  std::error_code error;
  const bool link = std::filesystem::is_symlink(std::filesystem::symlink_status(path, error));
  const std::filesystem::path file = link ? std::filesystem::canonical(path, error) : path;
  if (link && error) throw std::runtime_error(fmt::format("cannot save {}: {}", path.string(), error.message()));

  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) {
    if (errno == ENOENT) throw PanelFileChanged(fmt::format("{} is gone since it was read; nothing was saved", path.string()));
    throw std::runtime_error(fmt::format("cannot save {}: {}", path.string(), std::strerror(errno)));
  }
  const auto on_disk = read_file_bytes(file);
  if (!on_disk) throw std::runtime_error(fmt::format("cannot save {}: it cannot be read to compare", path.string()));
  if (!std::equal(on_disk->begin(), on_disk->end(), read_bytes.begin(), read_bytes.end(),
                  [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }))
    throw PanelFileChanged(
        fmt::format("{} was changed on disk since it was read; nothing was saved (read it again to edit it)",
                    path.string()));
  if (new_bytes == read_bytes) return SaveResult::unchanged;

  const mode_t mode = status.st_mode & 07777;
  std::filesystem::path backup = file;
  backup += ".bak";
  try {
    replace_file(backup, read_bytes, mode);
    replace_file(file, new_bytes, mode);
  } catch (const SaveFailed& failed) {
    throw failed.error(path, file);
  }
  flush_folder(file);
  return SaveResult::written;
}

}  // namespace bench::panels
