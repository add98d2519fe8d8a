// The main panel's background, shared by the aircraft's panel folders: every
// variant mounts its instruments in the same places (instrument_places.h).
#pragma once

#include <cairo.h>

#include "gauge/artwork.h"

namespace gauge::panel_artwork {

// A black crackle-finish panel under a padded glareshield, in two sub-panels
// held by screws, with a shadowed recess behind each instrument and the
// placards a pilot reads.
void paint_main_panel(cairo_t* cr);

// The background as the panel folder's file panel_background.bmp.
artwork::Bitmap main_panel_background();

}  // namespace gauge::panel_artwork
