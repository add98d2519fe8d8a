// Writing an edited panel file back, and showing what an edit changed.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "panels/unified_diff.h"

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
// Otherwise the bytes go to a new file in the same folder, flushed to the
// disk; then the file on disk is taken off its name at once and compared
// again, and only when it is still what was read does it become `<name>.bak`
// (replacing an older one) and the new file take the name, where the name is
// still free. Another program's save that lands meanwhile is never lost: it
// is put back (or, when a later one of its saves stands there already, kept
// as the .bak) and PanelFileChanged is thrown. A failure at any step leaves
// the file as it was and throws std::runtime_error naming the file and why
// ("cannot save panel.cfg: no permission to write in aircraft/panel").
//
// The save's own files have names no one can guess and are created new:
// nothing planted in the folder (a link at a temporary name or at the .bak's)
// is ever followed or written through. A panel file reached through a link
// is saved where the link leads, its .bak beside it, and the link stays.
SaveResult save_panel_file(const std::filesystem::path& path, std::string_view read_bytes, std::string_view new_bytes);

}  // namespace bench::panels
