#include "running/panel_drawing.h"

#include "host/cruise_state.h"

namespace bench::running {
namespace {

// Two frames, so that the picture is of a frame like every later one, past the
// first draw's one-off values (power_on back to 0 until the next update, the
// fuel selector's announcement of BOTH).
constexpr int frames = 2;

}  // namespace

PanelPicture draw_panel(const panels::PanelFile& panel, const PanelDrawingOptions& options) {
  LivePanel live(panel, {.panel_folder = options.panel_folder,
                         .gauge_folders = options.gauge_folders,
                         .windows = options.windows,
                         .open = options.open,
                         .note = options.note});
  for (const host::SetToken& setting : host::cruise_state()) live.set_token(setting.token, setting.value);
  for (const host::SetToken& setting : options.settings) live.set_token(setting.token, setting.value);
  live.run_frames(frames);
  PanelPicture drawn{live.picture(), live.anything_shown(), panel_warnings(live)};
  // The panel was shown before its instances are killed: a failure then leaves the picture as it is.
  live.kill_all();
  return drawn;
}

}  // namespace bench::running
