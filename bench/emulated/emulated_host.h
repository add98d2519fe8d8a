// The bench's side of an emulated module's calls out of itself: binds its
// imports to trap addresses, maps the bench's data region (the panel function
// table, text buffers), and sends each trapped call to the answers of the
// library it belongs to (imported_calls.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "emulated/imported_calls.h"
#include "emulated/x86_machine.h"
#include "model/panel_services.h"

namespace bench::emulated {

class EmulatedHost : public TrapHandler {
 public:
  // Maps the bench's data region into `machine` and writes the panel table there.
  EmulatedHost(X86Machine& machine, model::PanelServices& services);

  // The trap address that answers `function` imported from `library`, or
  // nothing when the bench does not provide it.
  std::optional<uint32_t> import_address(const std::string& library, const std::string& function) const;
  uint32_t panel_table_address() const { return panel_table_; }

  // Zeroed memory of the bench's own in the machine (text buffers).
  uint32_t allocate(uint32_t size);

  TrapReturn handle_trap(uint32_t trap, uint32_t stack_pointer) override;

 private:
  X86Machine& machine_;
  model::PanelServices& services_;
  uint32_t panel_table_ = 0;
  uint32_t next_free_ = 0;
};

}  // namespace bench::emulated
