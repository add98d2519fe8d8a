// The sound library's entry points, as a module reaches them through
// GetProcAddress. Only TerminateSounds is ever called by these gauges.
#include <fmt/format.h>

#include "emulated/imported_calls.h"

namespace bench::emulated {

TrapReturn answer_gauge_sound(ImportedCall call, model::SoundHost& sound) {
  switch (call) {
    case ImportedCall::terminate_sounds:
      sound.terminate_sounds_called();
      return {0, 0};
    case ImportedCall::play_sound:
    case ImportedCall::stop_sound:
      // Resolved by every gauge and called by none; the bench does not guess their arguments.
      throw MachineFault(fmt::format("called {}, which the bench resolves but does not run",
                                     call == ImportedCall::play_sound ? "GaugePlaySound" : "GaugeStopSound"));
    default:
      throw MachineFault(fmt::format("sound call {} is not one the bench answers", static_cast<uint32_t>(call)));
  }
}

}  // namespace bench::emulated
