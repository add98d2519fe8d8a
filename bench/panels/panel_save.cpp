#include "panels/panel_save.h"

#include <fmt/format.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "model/unwritable_file.h"
#include "panels/open_folder.h"

namespace bench::panels {
namespace {

// Why writing `file` (the panel file or its backup) failed.
class SaveFailed {
 public:
  SaveFailed(std::filesystem::path file, int error) : file_(std::move(file)), error_(error) {}
  // `saved` is the file as the caller named it, `file` where it was written.
  std::runtime_error error(const std::filesystem::path& saved, const std::filesystem::path& file) const {
    const std::string why = model::why_not_writable(file_, error_);
    return std::runtime_error(
        file_ == file ? fmt::format("cannot save {}: {}; the file is as it was", saved.string(), why)
                      : fmt::format("cannot save {}: its backup {} cannot be written: {}; the file is as it was",
                                    saved.string(), file_.string(), why));
  }

 private:
  std::filesystem::path file_;
  int error_;
};

// A file of the save's own under a temporary name, removed at the end
// unless it was kept (moved to where it belongs, or left on purpose).
class TemporaryFile {
 public:
  TemporaryFile(const OpenFolder& folder, std::string name) : folder_(folder), name_(std::move(name)) {}
  ~TemporaryFile() {
    if (!kept_) folder_.remove(name_);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& name() const { return name_; }
  void keep() { kept_ = true; }

 private:
  const OpenFolder& folder_;
  std::string name_;
  bool kept_ = false;
};

PanelFileChanged changed_since_read(const std::filesystem::path& path) {
  return PanelFileChanged(fmt::format(
      "{} was changed on disk since it was read; nothing was saved (read it again to edit it)", path.string()));
}

PanelFileChanged gone_since_read(const std::filesystem::path& path) {
  return PanelFileChanged(fmt::format("{} is gone since it was read; nothing was saved", path.string()));
}

// A save of `file` (`path`, or where the link `path` leads), read as `read_bytes`, in its folder.
class Save {
 public:
  Save(const std::filesystem::path& path, const std::filesystem::path& file, std::string_view read_bytes)
      : path_(path),
        file_(file),
        folder_(file.has_parent_path() ? file.parent_path() : "."),
        name_(file.filename().string()),
        backup_name_(name_ + ".bak"),
        read_(read_bytes) {}

  // What is on disk now, compared; its mode.
  mode_t check_unchanged() const {
    const OpenFolder::Contents on_disk = folder_.read(name_, read_.size());
    if (on_disk.error == ENOENT) throw gone_since_read(path_);
    // A link or a folder in its place, or more bytes, is not the file that was read.
    if (on_disk.error == ELOOP || on_disk.error == EINVAL || on_disk.error == EFBIG) throw changed_since_read(path_);
    if (on_disk.error != 0)
      throw std::runtime_error(fmt::format("cannot save {}: it cannot be read to compare: {}", path_.string(),
                                           std::generic_category().message(on_disk.error)));
    if (on_disk.bytes != read_) throw changed_since_read(path_);
    return on_disk.mode & 07777;
  }

  // The file on disk is taken off its name at once, and compared there:
  // another program's save that landed since the first look is put back,
  // and one that lands while the file is off its name finds the name free
  // and keeps it. Only where the name is still free does the new text take it.
  void replace(std::string_view new_bytes, mode_t mode) {
    // The old file's name until it is the backup: made first, so that a
    // folder nothing can be written in is told of as the backup's.
    TemporaryFile aside(folder_,
                        made(backup_path(), [&] { return folder_.create_new_file(backup_name_ + ".saving-", mode); }));
    TemporaryFile written(folder_,
                          made(file_, [&] { return folder_.write_new_file(name_ + ".saving-", new_bytes, mode); }));

    if (const int error = folder_.move(name_, aside.name())) {
      if (error == ENOENT) throw gone_since_read(path_);
      throw SaveFailed(file_, error);
    }
    const OpenFolder::Contents taken = folder_.read(aside.name(), read_.size());
    if (taken.error != 0 || taken.bytes != read_) throw changed_while_saving(put_back(aside));
    if (const int error = folder_.move(aside.name(), backup_name_)) {
      put_back(aside);
      throw SaveFailed(backup_path(), error);
    }
    aside.keep();
    if (const int error = folder_.move_without_replacing(written.name(), name_)) {
      // Another program's save took the free name: it stays.
      if (error == EEXIST) throw changed_while_saving("");
      folder_.move_without_replacing(backup_name_, name_);  // the backup is the file as it was
      throw SaveFailed(file_, error);
    }
    written.keep();
    folder_.flush();
  }

 private:
  std::filesystem::path beside(std::string_view name) const {
    return std::filesystem::path(file_).replace_filename(name);
  }
  std::filesystem::path backup_path() const { return beside(backup_name_); }

  // A file of the save's own, made by `make`; a failure is told of as one to write `for_file`.
  template <typename Make>
  static std::string made(const std::filesystem::path& for_file, Make make) {
    try {
      return make();
    } catch (const std::system_error& failed) {
      throw SaveFailed(for_file, failed.code().value());
    }
  }

  // What was taken off the file's name goes back to it; when another
  // program's file stands there already (a later save), the one taken is
  // kept as the backup, or where it is when even that fails. Says where it
  // went when that is not the file's name.
  std::string put_back(TemporaryFile& aside) const {
    aside.keep();
    const int error = folder_.move_without_replacing(aside.name(), name_);
    if (error == 0 || error == ENOENT) return "";  // back, or taken away by someone else
    if (error == EEXIST && folder_.move(aside.name(), backup_name_) == 0) return backup_path().string();
    return beside(aside.name()).string();
  }

  PanelFileChanged changed_while_saving(const std::string& earlier_kept_as) const {
    return PanelFileChanged(
        fmt::format("{} was changed on disk while it was being saved; nothing was saved (read it again to edit it){}",
                    path_.string(),
                    earlier_kept_as.empty()
                        ? ""
                        : fmt::format("; the file as it was before the latest change is kept as {}", earlier_kept_as)));
  }

  const std::filesystem::path& path_;
  const std::filesystem::path& file_;
  OpenFolder folder_;
  std::string name_;
  std::string backup_name_;
  std::string_view read_;
};

}  // namespace

SaveResult save_panel_file(const std::filesystem::path& path, std::string_view read_bytes, std::string_view new_bytes) {
  // A panel file reached through a link is saved where the link leads, and the link stays.
  std::error_code error;
  const bool link = std::filesystem::is_symlink(std::filesystem::symlink_status(path, error));
  const std::filesystem::path file = link ? std::filesystem::canonical(path, error) : path;
  if (link && error) throw std::runtime_error(fmt::format("cannot save {}: {}", path.string(), error.message()));

  std::optional<Save> save;
  try {
    save.emplace(path, file, read_bytes);
  } catch (const std::system_error& failed) {
    if (failed.code().value() == ENOENT) throw gone_since_read(path);  // its folder with it
    throw std::runtime_error(fmt::format("cannot save {}: {}; the file is as it was", path.string(),
                                         model::why_not_writable(file, failed.code().value())));
  }
  const mode_t mode = save->check_unchanged();
  if (new_bytes == read_bytes) return SaveResult::unchanged;
  try {
    save->replace(new_bytes, mode);
  } catch (const SaveFailed& failed) {
    throw failed.error(path, file);
  }
  return SaveResult::written;
}

}  // namespace bench::panels
