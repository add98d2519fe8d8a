/*
 * Holds one folder open and runs file operations relative to its descriptor, so renaming the
 * folder midway does not send a later step elsewhere. Names passed in are to be plain file names
 * without slashes, because O_NOFOLLOW covers only the last part of a path. To replace a file, the
 * calls go in the order `write_new_file`, `move`, `flush`: the bytes reach the disk before the
 * final name points to them. Creating files throws on failure, while reading, moving and removing
 * hand back the errno.
 */
#include "panels/open_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>  // renameat2
#include <random>
#include <system_error>

namespace bench::panels {
namespace {

// 16 letters of 32: 80 bits, beyond guessing.
std::string random_letters() {
  constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz234567";
  std::random_device source;
  std::uniform_int_distribution<size_t> pick(0, letters.size() - 1);
  std::string text(16, ' ');
  for (char& c : text) c = letters[pick(source)];
  return text;
}

[[noreturn]] void throw_errno(int error) {
  throw std::system_error(error, std::generic_category());
}

// System calls need a terminating null, which a string_view does not promise; the temporary lives
// until the call it is passed to returns.
std::string name_of(std::string_view name) {
  return std::string(name);
}

}  // namespace

OpenFolder::OpenFolder(const std::filesystem::path& folder)
    : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  // A constructor that throws runs no destructor, so the invalid descriptor is not closed.
  if (fd_ < 0) throw_errno(errno);
}

OpenFolder::~OpenFolder() {
  ::close(fd_);
}

OpenFolder::Contents OpenFolder::read(std::string_view name, size_t most) const {
  Contents contents;
  // Not blocking: a pipe planted at the name must not hold the save.
  const int fd = ::openat(fd_, name_of(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    contents.error = errno;
    return contents;
  }
  struct stat status {};
  // Asked of the open descriptor, not the name, so the file checked is the file read even if the
  // name is given to another meanwhile.
  if (::fstat(fd, &status) != 0) {
    contents.error = errno;
  } else if (!S_ISREG(status.st_mode)) {
    contents.error = EINVAL;
  } else {
    contents.mode = status.st_mode;
    char buffer[65536];
    while (contents.error == 0) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) contents.error = errno;
      if (got <= 0) break;
      // Counts the bytes that arrive, not the size `fstat` gave, so a file growing during the read
      // is stopped too. The piece is still appended, so `bytes` is to be used only when `error` is
      // 0.
      if (contents.bytes.size() + static_cast<size_t>(got) > most) contents.error = EFBIG;
      contents.bytes.append(buffer, static_cast<size_t>(got));
    }
  }
  ::close(fd);
  return contents;
}

OpenFolder::NewFile OpenFolder::open_new_file(std::string_view prefix, mode_t mode) const {
  for (int attempt = 0;; ++attempt) {
    std::string name = std::string(prefix) + random_letters();
    const int fd = ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      // The mode asked for, not the one the process's umask leaves.
      if (::fchmod(fd, mode) == 0) return {std::move(name), fd};
      // Kept now because the two calls that clean up may overwrite errno.
      const int error = errno;
      ::close(fd);
      ::unlinkat(fd_, name.c_str(), 0);
      throw_errno(error);
    }
    // Only a name already taken is tried again, with new letters; the ninth such clash throws.
    if (errno != EEXIST || attempt == 8) throw_errno(errno);
  }
}

std::string OpenFolder::create_new_file(std::string_view prefix, mode_t mode) const {
  NewFile file = open_new_file(prefix, mode);
  ::close(file.fd);
  return std::move(file.name);
}

std::string OpenFolder::write_new_file(std::string_view prefix, std::string_view bytes, mode_t mode) const {
  NewFile file = open_new_file(prefix, mode);
  const auto fail = [&](int error) {
    ::close(file.fd);
    ::unlinkat(fd_, file.name.c_str(), 0);
    throw_errno(error);
  };
  for (size_t written = 0; written < bytes.size();) {
    // A write may take fewer bytes than offered, so the loop goes on from what was written.
    const ssize_t wrote = ::write(file.fd, bytes.data() + written, bytes.size() - written);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) fail(errno);
    written += static_cast<size_t>(wrote);
  }
  if (::fsync(file.fd) != 0) fail(errno);
  // Closing can report a late write error. This does not go through `fail`, which would close the
  // descriptor a second time.
  if (::close(file.fd) != 0) {
    const int error = errno;
    ::unlinkat(fd_, file.name.c_str(), 0);
    throw_errno(error);
  }
  return std::move(file.name);
}

int OpenFolder::move(std::string_view from, std::string_view to) const {
  return ::renameat(fd_, name_of(from).c_str(), fd_, name_of(to).c_str()) == 0 ? 0 : errno;
}

int OpenFolder::move_without_replacing(std::string_view from, std::string_view to) const {
  const std::string source = name_of(from);
  const std::string target = name_of(to);
  if (::renameat2(fd_, source.c_str(), fd_, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Only these two errors mean the flag is not supported; others, EEXIST among them, are the
  // answer. In the fallback the file has both names for a moment.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system that cannot be asked not to replace: a second name, which
  // is never made over an existing one, then the first name removed.
  if (::linkat(fd_, source.c_str(), fd_, target.c_str(), 0) != 0) return errno;
  ::unlinkat(fd_, source.c_str(), 0);
  return 0;
}

int OpenFolder::remove(std::string_view name) const {
  return ::unlinkat(fd_, name_of(name).c_str(), 0) == 0 ? 0 : errno;
}

// Renames live in the folder's own data, so it is the folder that is synced; a failure is not
// reported.
void OpenFolder::flush() const {
  ::fsync(fd_);
}

}  // namespace bench::panels
