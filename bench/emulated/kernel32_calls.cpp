// kernel32.dll, as far as a gauge uses it: the loader functions through which
// it reaches the sound library. All four are __stdcall.
#include <fmt/format.h>

#include "emulated/imported_calls.h"

namespace bench::emulated {

// The second value of each result is the number of argument words to pop: two for GetProcAddress,
// one for the others.
TrapReturn answer_kernel32(ImportedCall call, const CallArguments& arguments, model::SoundHost& sound) {
  // The sound host never sees the emulated handle, only whether it equals the one handed out by
  // the two lookups below.
  const auto is_sound_handle = [&](int index) { return arguments.word(index) == sound_library_handle; };
  switch (call) {
    case ImportedCall::load_library: {
      const bool loaded = sound.load_library(arguments.name(0, "LoadLibraryA"));
      return {loaded ? sound_library_handle : 0, 1};
    }
    case ImportedCall::get_module_handle: {
      const bool loaded = sound.module_handle(arguments.name(0, "GetModuleHandleA"));
      return {loaded ? sound_library_handle : 0, 1};
    }
    case ImportedCall::get_proc_address: {
      // Read before the handle, so an unreadable name throws without the sound host being asked.
      const auto name = arguments.name(1, "GetProcAddress");
      switch (sound.proc_address(is_sound_handle(0), name)) {
        case model::SoundEntry::play_sound:
          // The module gets a trap address as its function pointer; calling it comes back through
          // handle_trap to answer_gauge_sound.
          return {trap_of(ImportedCall::play_sound), 2};
        case model::SoundEntry::stop_sound:
          return {trap_of(ImportedCall::stop_sound), 2};
        case model::SoundEntry::terminate_sounds:
          return {trap_of(ImportedCall::terminate_sounds), 2};
        case model::SoundEntry::none:
          return {0, 2};
      }
      // Reached only for a value outside the enumerators, and answered like none, with a null
      // pointer.
      return {0, 2};
    }
    case ImportedCall::free_library:
      return {sound.free_library(is_sound_handle(0)) ? 1u : 0u, 1};
    default:
      throw MachineFault(fmt::format("kernel32 call {} is not one the bench answers", static_cast<uint32_t>(call)));
  }
}

}  // namespace bench::emulated
