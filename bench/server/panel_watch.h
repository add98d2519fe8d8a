// Watching the panel file and the backgrounds it names for changes on disk:
// their modification time and size, looked at a few times a second (a file
// replaced whole, as editors save, counts as changed; so does one that
// appears or goes).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

namespace bench::server {

// A file's modification time and size; a file that cannot be read has the
// earliest time and size 0.
using FileStamp = std::pair<std::filesystem::file_time_type, uintmax_t>;
FileStamp file_stamp(const std::filesystem::path& file);

class PanelWatch {
 public:
  explicit PanelWatch(std::filesystem::path panel_file);

  // The backgrounds to watch from now on; one not watched yet, as it stands now.
  void watch_backgrounds(const std::vector<std::filesystem::path>& files);

  struct Changes {
    bool panel_file = false;
    bool backgrounds = false;
  };
  // What changed since the last look.
  Changes look();

 private:
  static bool changed(const std::filesystem::path& file, FileStamp& known);

  std::filesystem::path panel_file_;
  FileStamp panel_stamp_;
  std::map<std::filesystem::path, FileStamp> backgrounds_;
};

}  // namespace bench::server
