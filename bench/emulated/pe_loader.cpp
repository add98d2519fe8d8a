/*
 * Chooses an address for a PeImage, maps it there as plain writable memory, fills it and only then
 * sets the final protections. The image's RVAs are used without further range checks, so it must
 * come from read_pe_image, which has made them. Once the image is in place, the entry point and
 * exports are turned from RVAs into addresses.
 */
#include "emulated/pe_loader.h"

#include <fmt/format.h>

#include "model/gauge_backend.h"
#include "model/printable.h"

namespace bench::emulated {
namespace {

// Where a module goes when its own base lies in memory the bench reserves.
constexpr uint32_t fallback_base = 0x10000000;
constexpr uint32_t lowest_base = 0x10000;  // the first 64 KiB stay unmapped, so null pointers fault

// 0x2345 becomes 0x3000, and 0x3000 stays as it is.
uint32_t round_to_pages(uint32_t size) {
  return (size + x86::page_size - 1) & ~(x86::page_size - 1);
}

// The base is compared first, so the subtraction cannot wrap. At 0xDFFF0000 a size of 0x10000 just
// fits and 0x11000 does not.
bool fits_below_reserved(uint32_t base, uint32_t size) {
  return base >= lowest_base && base < x86::reserved_begin && size <= x86::reserved_begin - base;
}

Access section_access(const PeSection& section) {
  if (section.executable) return section.writable ? Access::read_write_execute : Access::read_execute;
  return section.writable ? Access::read_write : Access::read_only;
}

model::ModuleError module_error(const std::string& module_name, const std::string& what) {
  return model::ModuleError(fmt::format("module {}: {}", module_name, what));
}

// Fills the memory mapped at `base`: headers and sections, relocations,
// imports, then each section's protection.
void place_image(const PeImage& image, X86Machine& machine, const EmulatedHost& host, uint32_t base, uint32_t size,
                 const std::string& module_name) {
  machine.write(base, image.headers.data(), image.headers.size());
  for (const auto& section : image.sections) {
    machine.write(base + section.rva, section.data.data(), section.data.size());
  }

  // Unsigned arithmetic wraps, so a move downwards works too: from 0xE0000000 to 0x10000000 delta
  // is 0x30000000, and a stored 0xE0001234 becomes 0x10001234.
  const uint32_t delta = base - image.image_base;
  if (delta != 0) {
    for (uint32_t rva : image.relocations) {
      // The reader checked that all four bytes lie in the image, and the whole image is mapped, so
      // there is a value to dereference.
      uint32_t value = *machine.read_u32(base + rva);
      value += delta;
      machine.write(base + rva, &value, sizeof value);
    }
  }

  // Bound after relocating, so that delta is never added to a host address.
  for (const auto& import : image.imports) {
    const auto address = host.import_address(import.library, import.function);
    if (!address) {
      throw module_error(module_name, fmt::format("imports {} from {}, which the bench does not provide",
                                                  model::printable(import.function), model::printable(import.library)));
    }
    machine.write(base + import.address_rva, &*address, sizeof *address);
  }

  if (image.pages_follow_sections) {
    // Covers the headers and the gaps between sections first; the loop then sets each section's
    // own pages, so this order must stay.
    machine.protect(base, size, Access::read_only);
    for (const auto& section : image.sections) {
      if (section.virtual_size == 0) continue;
      machine.protect(base + section.rva, round_to_pages(section.virtual_size), section_access(section));
    }
  } else {
    // Sections may share a page here, and a page has one protection, so the whole image gets every
    // right.
    machine.protect(base, size, Access::read_write_execute);
  }
}

}  // namespace

LoadedImage load_pe_image(const PeImage& image, X86Machine& machine, const EmulatedHost& host,
                          const std::string& module_name) {
  const uint32_t size = round_to_pages(image.image_size);
  LoadedImage loaded;
  loaded.base = image.image_base;
  if (!fits_below_reserved(loaded.base, size)) {
    if (!image.has_relocations) {
      throw module_error(module_name, fmt::format("must be loaded at 0x{:08x}, where the bench cannot place it, and "
                                                  "has no base relocations to move it",
                                                  image.image_base));
    }
    // Even the largest image read_pe_image accepts, 0x10000000 bytes, ends at 0x20000000 here,
    // well below the reserved part.
    loaded.base = fallback_base;
  }

  // Kept apart from the next try: when map() fails there is nothing of this image to unmap, and
  // unmapping could remove another image that begins at the same base.
  try {
    machine.map(loaded.base, size, Access::read_write);
  } catch (const MachineFault& fault) {
    throw module_error(module_name, fault.what());
  }
  try {
    place_image(image, machine, host, loaded.base, size, module_name);
  } catch (...) {
    machine.unmap(loaded.base);  // a refused image leaves the machine as it found it
    throw;
  }

  // An entry RVA of 0 leaves entry_point at 0, so "none" does not turn into the image base.
  if (image.entry_rva != 0) loaded.entry_point = loaded.base + image.entry_rva;
  for (const auto& [name, rva] : image.exports) loaded.exports[name] = loaded.base + rva;
  return loaded;
}

}  // namespace bench::emulated
