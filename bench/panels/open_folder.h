// A folder opened once, its files named from it, for a save that must hold
// when other programs (or people) change the folder at the same time: every
// step takes place in the folder first opened, whatever is renamed meanwhile;
// no step follows a link that stands at a file's own name; a file is written
// only when this process made it new, under a name no one can guess.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace bench::panels {

class OpenFolder {
 public:
  // Throws std::system_error when the folder cannot be opened.
  explicit OpenFolder(const std::filesystem::path& folder);
  ~OpenFolder();
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;

  struct Contents {
    std::string bytes;
    mode_t mode = 0;
    // 0 when read; else why not: ENOENT (nothing there), ELOOP (a link),
    // EINVAL (not a plain file: a folder, a pipe ...), EFBIG (more bytes
    // than asked for), or what reading met.
    int error = 0;
  };
  // A plain file's bytes, when it holds at most `most`.
  Contents read(std::string_view name, size_t most) const;

  // A new empty file with `mode` whatever the umask, named `prefix` and
  // random letters, created where nothing stood (a link planted there is
  // never followed). Returns its name; throws std::system_error.
  std::string create_new_file(std::string_view prefix, mode_t mode) const;
  // The same holding `bytes`, flushed to the disk; a failure leaves nothing behind.
  std::string write_new_file(std::string_view prefix, std::string_view bytes, mode_t mode) const;

  // Each returns 0 when done, else the errno.
  int move(std::string_view from, std::string_view to) const;  // replacing what `to` names
  // Fails with EEXIST when something stands at `to`, however late it came.
  int move_without_replacing(std::string_view from, std::string_view to) const;
  int remove(std::string_view name) const;

  // So that what was moved outlives a crash of the machine.
  void flush() const;

 private:
  struct NewFile {
    std::string name;
    int fd = -1;
  };
  NewFile open_new_file(std::string_view prefix, mode_t mode) const;

  int fd_ = -1;
};

}  // namespace bench::panels
