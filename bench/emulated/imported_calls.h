// The calls an emulated module makes out of itself, as the bench answers them.
// Every function the bench provides is a trap address in the machine; this
// header numbers them, and each imported library's answers live in a file of
// their own (kernel32_calls, msvcrt_calls, gauge_sound_calls, panel_table_calls).
// Each answer pops its arguments as the function's calling convention does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "emulated/x86_machine.h"
#include "model/panel_services.h"

namespace bench::emulated {

enum class ImportedCall : uint32_t {
  load_library = 1,
  get_module_handle,
  get_proc_address,
  free_library,
  snprintf,
  play_sound,
  stop_sound,
  terminate_sounds,
  first_panel_slot = 16,
};

inline constexpr uint32_t panel_slots = 64;
static_assert(4 * (static_cast<uint32_t>(ImportedCall::first_panel_slot) + panel_slots) < x86::trap_count);

constexpr uint32_t trap_of(ImportedCall call) {
  return x86::trap_begin + 4 * static_cast<uint32_t>(call);
}
constexpr uint32_t panel_slot_trap(uint32_t slot) {
  return trap_of(ImportedCall::first_panel_slot) + 4 * slot;
}

// What LoadLibraryA and GetModuleHandleA hand the module for "GaugeSound":
// an address of the bench's that holds nothing, so that no module can use it
// as anything but a handle.
inline constexpr uint32_t sound_library_handle = x86::trap_begin - x86::page_size;

// The arguments of a call, read from the module's stack above the return
// address at `stack_pointer`.
class CallArguments {
 public:
  CallArguments(const X86Machine& machine, uint32_t stack_pointer) : machine_(machine), stack_pointer_(stack_pointer) {}

  uint32_t word(int index) const;  // the 32-bit argument `index` (0 first)
  // The NUL-terminated name argument `index` points to, for `function`.
  std::string name(int index, std::string_view function) const;

 private:
  const X86Machine& machine_;
  uint32_t stack_pointer_;
};

// kernel32.dll: LoadLibraryA, GetModuleHandleA, GetProcAddress, FreeLibrary,
// which a module uses only to reach the sound library.
TrapReturn answer_kernel32(ImportedCall call, const CallArguments& arguments, model::SoundHost& sound);

// msvcrt.dll: _snprintf.
TrapReturn answer_msvcrt(ImportedCall call, X86Machine& machine, uint32_t stack_pointer);

// GaugeSound's entry points, reached through GetProcAddress.
TrapReturn answer_gauge_sound(ImportedCall call, model::SoundHost& sound);

// Slot `slot` of the simulator's panel function table (lookup_var, trigger_key_event).
TrapReturn answer_panel_slot(int slot, X86Machine& machine, const CallArguments& arguments, model::PanelServices& services);

}  // namespace bench::emulated
