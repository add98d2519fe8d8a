// Artwork of the wheeled variant's panel: the same background as the
// aircraft's main panel, in this panel folder of its own.
#include "aircraft/panel/artwork.h"

namespace {
const gauge::artwork::Registration registration{GAUGE_ARTWORK_DIRECTORY,
                                                {gauge::panel_artwork::main_panel_background()}};
}  // namespace
