/*
 * Resolves a module's imports to trap addresses and answers the calls that land on those
 * addresses. The constructor maps the data region and writes a table with one trap address per
 * panel slot, so a module reaches slots through pointers it loads from emulated memory. When it
 * calls a trap, handle_trap turns the address back into a call number and passes the stack to the
 * answering function. Arguments are read from the module's stack on demand, and a read that fails
 * becomes a MachineFault.
 */
#include "emulated/emulated_host.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace bench::emulated {
namespace {

constexpr size_t max_name = 1024;

struct Import {
  std::string_view library;
  std::string_view function;
  ImportedCall call;
};

// Library names here must be lower case, because import_address lowers the name it is given and
// then compares exactly.
constexpr std::array imports = {
    Import{"kernel32.dll", "LoadLibraryA", ImportedCall::load_library},
    Import{"kernel32.dll", "GetModuleHandleA", ImportedCall::get_module_handle},
    Import{"kernel32.dll", "GetProcAddress", ImportedCall::get_proc_address},
    Import{"kernel32.dll", "FreeLibrary", ImportedCall::free_library},
    Import{"msvcrt.dll", "_snprintf", ImportedCall::snprintf},
};

std::string lower(std::string text) {
  // Taking unsigned char matters: std::tolower is undefined for negative values, which a plain
  // char can hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

uint32_t CallArguments::word(int index) const {
  // The return address fills the first four bytes, so argument 0 is at stack_pointer + 4 and
  // argument 2 at stack_pointer + 12.
  const auto value = machine_.read_u32(stack_pointer_ + 4 + 4 * index);
  if (!value) throw MachineFault(fmt::format("a call's argument {} lies outside the stack", index + 1));
  return *value;
}

std::string CallArguments::name(int index, std::string_view function) const {
  const uint32_t address = word(index);
  auto text = machine_.read_string(address, max_name);
  if (!text) throw MachineFault(fmt::format("{} was passed 0x{:08x}, which is not a readable name", function, address));
  return *text;
}

EmulatedHost::EmulatedHost(X86Machine& machine, model::PanelServices& services)
    : machine_(machine), services_(services), next_free_(x86::host_data_begin) {
  // The region must be mapped before the table is written into it.
  machine_.map(x86::host_data_begin, x86::host_data_size, Access::read_write);
  std::array<uint32_t, panel_slots> table{};
  for (uint32_t slot = 0; slot < panel_slots; ++slot) table[slot] = panel_slot_trap(slot);
  panel_table_ = allocate(sizeof table);
  machine_.write(panel_table_, table.data(), sizeof table);
}

std::optional<uint32_t> EmulatedHost::import_address(const std::string& library, const std::string& function) const {
  // Windows compares library names without regard to case; function names are exact.
  const std::string library_name = lower(library);
  for (const auto& import : imports) {
    if (import.library == library_name && import.function == function) return trap_of(import.call);
  }
  return std::nullopt;
}

uint32_t EmulatedHost::allocate(uint32_t size) {
  const uint32_t address = next_free_;
  const uint32_t end = x86::host_data_begin + x86::host_data_size;
  // Comparing with the space left, instead of adding size to the address, keeps a huge size from
  // wrapping past the check.
  if (size > end - address) throw MachineFault("the bench's data region in the emulator is full");
  // Rounds up to 16 bytes, so a request for 20 advances by 32.
  next_free_ += (size + 15) & ~15u;
  return address;
}

TrapReturn EmulatedHost::handle_trap(uint32_t trap, uint32_t stack_pointer) {
  const CallArguments arguments(machine_, stack_pointer);
  // Undoes trap_of. Panel slot 3 has call number 19, which matches no case below and falls through
  // to the range check, where (76 - 64) / 4 gives 3 again.
  const auto call = static_cast<ImportedCall>((trap - x86::trap_begin) / 4);
  switch (call) {
    case ImportedCall::load_library:
    case ImportedCall::get_module_handle:
    case ImportedCall::get_proc_address:
    case ImportedCall::free_library:
      return answer_kernel32(call, arguments, services_.sound());
    case ImportedCall::snprintf:
      // Takes the raw stack pointer because the variable arguments differ in size: a double fills
      // two words.
      return answer_msvcrt(call, machine_, stack_pointer);
    case ImportedCall::play_sound:
    case ImportedCall::stop_sound:
    case ImportedCall::terminate_sounds:
      return answer_gauge_sound(call, services_.sound());
    default:
      break;
  }
  if (trap >= panel_slot_trap(0) && trap < panel_slot_trap(panel_slots) && trap % 4 == 0) {
    return answer_panel_slot(static_cast<int>((trap - panel_slot_trap(0)) / 4), machine_, arguments, services_);
  }
  throw MachineFault(fmt::format("called 0x{:08x}, an address of the bench's that is no function", trap));
}

}  // namespace bench::emulated
