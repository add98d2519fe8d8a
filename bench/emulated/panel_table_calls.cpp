// The simulator's panel function table, whose address the bench writes into
// the module's ImportTable: lookup_var and trigger_key_event are answered from
// the panel services; any other slot is noted as a fault.
#include <fmt/format.h>

#include "emulated/imported_calls.h"
#include "gauge_records.h"
#include "record_layout32.h"

namespace bench::emulated {

TrapReturn answer_panel_slot(int slot, X86Machine& machine, const CallArguments& arguments, model::PanelServices& services) {
  if (slot == trigger_key_event_slot) {
    services.trigger_key_event(arguments.word(0), arguments.word(1));
    return {0, 2};
  }
  if (slot == lookup_var_slot) {
    const uint32_t variable = arguments.word(0);
    if (variable == 0) return {0, 1};
    const auto not_a_variable = [&] {
      return MachineFault(
          fmt::format("lookup_var was passed 0x{:08x}, which is no MODULE_VAR in the module's memory", variable));
    };
    const auto token = machine.read_u32(variable + layout32::ModuleVar::id);
    if (!token) throw not_a_variable();
    const double value = services.lookup_var(*token);
    if (!machine.write(variable + layout32::ModuleVar::value, &value, sizeof value)) throw not_a_variable();
    return {0, 1};
  }
  // The bench cannot know this slot's arguments, so it pops none; a caller
  // that expected them popped is caught when its stack comes back wrong.
  services.unsupported_slot(slot);
  return {0, 0};
}

}  // namespace bench::emulated
