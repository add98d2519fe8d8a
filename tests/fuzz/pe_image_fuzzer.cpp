// Bytes as a shipped module file: read by the PE reader, placed in an x86
// machine by the loader, and its records read from that machine's memory, as
// the emulated backend does before it runs any of the module's code. Each
// step may refuse the bytes with a ModuleError (or the machine's fault, which
// the backend turns into one); anything else is a fault of the bench.
#include <cstddef>
#include <cstdint>
#include <span>

#include "emulated/emulated_host.h"
#include "emulated/pe_image.h"
#include "emulated/pe_loader.h"
#include "emulated/x86_machine.h"
#include "model/gauge_backend.h"
#include "model/record_reader.h"

namespace {

// Starting the emulator costs far more than loading an image, so one machine
// takes every input in turn: each image is unmapped again after its records
// are read (a load that fails unmaps its own).
struct Machine {
  bench::emulated::X86Machine machine;
  bench::model::PanelServices services;
  bench::emulated::EmulatedHost host{machine, services};
};

void check_records(const bench::model::ModuleRecords& records) {
  // What the backend indexes by element must have one entry per element.
  const size_t elements = records.description.elements.size();
  if (records.element_addresses.size() != elements || records.value_callbacks.size() != elements ||
      records.text_buffer_fields.size() != elements || records.source_value_fields.size() != elements ||
      records.mouse_callbacks.size() != records.description.mouse_rects.size()) {
    __builtin_trap();
  }
}

void read_module(std::span<const uint8_t> bytes, Machine& emulator) {
  const std::string name = "Fuzzed";
  const bench::emulated::PeImage image = bench::emulated::read_pe_image(bytes, name);
  const bench::emulated::LoadedImage loaded = bench::emulated::load_pe_image(image, emulator.machine, emulator.host, name);
  struct Unmap {  // noexcept: a machine that cannot unmap the image ends the run
    bench::emulated::X86Machine& machine;
    uint32_t base;
    ~Unmap() { machine.unmap(base); }
  } unmap{emulator.machine, loaded.base};
  const auto linkage = loaded.exports.find("Linkage");
  const auto import_table = loaded.exports.find("ImportTable");
  if (linkage == loaded.exports.end() || import_table == loaded.exports.end()) return;
  check_records(bench::model::read_module_records(emulator.machine, bench::model::RecordLayout::win32, linkage->second,
                                           import_table->second, name));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Machine emulator;
  try {
    read_module({data, size}, emulator);
  } catch (const bench::model::ModuleError&) {
  } catch (const bench::emulated::MachineFault&) {
  }
  return 0;
}
