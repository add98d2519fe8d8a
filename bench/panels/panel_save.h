// Writing an edited panel file back, and showing what an edit changed.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "unified_diff.h"

namespace bench::panels {

// The file on disk is not what was read: another program (or person) changed
// it since. Nothing was written.
class PanelFileChanged : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class SaveResult { written, unchanged };

// Writes `new_bytes` over the file at `path`, which was read as `read_bytes`.
// Writes nothing when they are equal (unchanged). Throws PanelFileChanged,
// writing nothing, when the file's bytes are not `read_bytes` any more.
// Otherwise the bytes go to a temporary file in the same folder, are flushed
// to the disk, the old file is copied to `<name>.bak` (replacing an older
// one), and the temporary file is renamed over the file: a failure at any step
// leaves the file as it was and throws std::runtime_error naming the file and
// why ("cannot save panel.cfg: no permission to write in aircraft/panel").
SaveResult save_panel_file(const std::filesystem::path& path, std::string_view read_bytes,
                           std::string_view new_bytes);

}  // namespace bench::panels
