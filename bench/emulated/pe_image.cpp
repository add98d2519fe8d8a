/*
 * Turns the bytes of a module file into a PeImage, refusing with ModuleError whatever does not
 * hold together. The path overload bounds the file's size, reads it and hands the bytes on; the
 * byte overload has the outline checked, lets LIEF parse a blanked copy and gives the result to
 * ImageReader. The headers must be read first, since every later range check measures against the
 * image size they set. The first fault found ends the reading, so a caller gets a complete image
 * or an exception.
 */
#include "emulated/pe_image.h"

#include <fmt/format.h>

#include <LIEF/PE.hpp>
#include <LIEF/logging.hpp>

#include "emulated/pe_check.h"
#include "model/file_bytes.h"
#include "model/gauge_backend.h"
#include "model/printable.h"

namespace bench::emulated {
namespace {

// Far above any gauge (the largest is a few hundred kilobytes with its artwork).
constexpr uintmax_t max_file_size = 64 << 20;
// An image of exactly 0x10000000 bytes still passes. The cap also keeps the loader's rounding to
// whole pages far from wrapping past 32 bits.
constexpr uint32_t max_image_size = 256 << 20;

constexpr uint32_t machine_i386 = 0x14C;
constexpr uint32_t characteristic_dll = 0x2000;
constexpr uint32_t section_executes = 0x20000000;
constexpr uint32_t section_writable = 0x80000000;
constexpr uint32_t relocation_absolute = 0;  // padding
constexpr uint32_t relocation_highlow = 3;   // a 32-bit address
constexpr uint32_t resource_type_bitmap = 2;
constexpr uint32_t language_en_us = 1033;

// Serves for one read: the steps fill image_ in turn, and read() then moves it out.
class ImageReader {
 public:
  ImageReader(const LIEF::PE::Binary& binary, std::string module_name)
      : binary_(binary), module_(std::move(module_name)) {}

  PeImage read(std::span<const uint8_t> file) {
    read_headers(file);
    read_sections();
    read_relocations();
    read_imports();
    read_exports();
    read_bitmaps();
    // image_ is a member, so without the move the return would copy every section and bitmap.
    return std::move(image_);
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw model::ModuleError(fmt::format("module {}: {}", module_, what));
  }

  // Compares by subtraction, so that a huge rva or size cannot wrap round and pass. In an image of
  // 0x5000 bytes, 4 bytes at 0x4FFE fail because only 2 remain; an empty range at 0x5000 itself
  // passes.
  void check_inside(uint64_t rva, uint64_t size, const std::string& what) const {
    if (rva > image_.image_size || size > image_.image_size - rva) {
      fail(fmt::format("{} (0x{:x}, {} bytes) lies outside the image of 0x{:x} bytes", what, rva, size,
                       image_.image_size));
    }
  }

  void read_headers(std::span<const uint8_t> file) {
    const auto& header = binary_.header();
    const auto& optional = binary_.optional_header();
    if (static_cast<uint32_t>(header.machine()) != machine_i386) {
      fail(fmt::format("is not a 32-bit x86 module (machine 0x{:x})", static_cast<uint32_t>(header.machine())));
    }
    if (binary_.type() != LIEF::PE::PE_TYPE::PE32) fail("is not a 32-bit (PE32) module");
    if ((static_cast<uint32_t>(header.characteristics()) & characteristic_dll) == 0) fail("is not a DLL");
    // This cast can drop high bits; the test below looks at LIEF's full value as well, so a
    // shortened base is never used.
    image_.image_base = static_cast<uint32_t>(optional.imagebase());
    image_.image_size = optional.sizeof_image();
    if (optional.imagebase() > UINT32_MAX || image_.image_base % 0x10000 != 0) {
      fail(fmt::format("has the unusable image base 0x{:x}", optional.imagebase()));
    }
    // Must be settled before the first check_inside, which takes image_size as its bound.
    if (image_.image_size == 0 || image_.image_size > max_image_size) {
      fail(fmt::format("has the unusable image size 0x{:x}", image_.image_size));
    }
    image_.entry_rva = optional.addressof_entrypoint();
    if (image_.entry_rva != 0) check_inside(image_.entry_rva, 1, "the entry point");
    image_.pages_follow_sections = optional.section_alignment() % 0x1000 == 0;
    // The smallest of the three keeps the copy below within the file's bytes, and the later write
    // of the headers within the mapped image.
    const uint32_t headers_size = std::min<uint64_t>({optional.sizeof_headers(), file.size(), image_.image_size});
    image_.headers.assign(file.begin(), file.begin() + headers_size);
  }

  void read_sections() {
    for (const auto& section : binary_.sections()) {
      PeSection mapped;
      mapped.name = section.name();
      mapped.rva = static_cast<uint32_t>(section.virtual_address());
      auto content = section.content();
      // A section header may leave its virtual size at zero; the size of its file bytes then
      // stands in for it.
      mapped.virtual_size = section.virtual_size() != 0 ? section.virtual_size() : content.size();
      // File bytes are padded to the file alignment and can outgrow the section: with a virtual
      // size of 0x234 and 0x400 bytes in the file, the last 0x1CC are dropped.
      if (content.size() > mapped.virtual_size) content.resize(mapped.virtual_size);
      // Covers the data too, which by now is no longer than virtual_size. The address is tested as
      // LIEF gives it, not as narrowed into mapped.rva.
      check_inside(section.virtual_address(), mapped.virtual_size, "section " + model::printable(mapped.name));
      mapped.data = std::move(content);
      mapped.executable = (section.characteristics() & section_executes) != 0;
      mapped.writable = (section.characteristics() & section_writable) != 0;
      image_.sections.push_back(std::move(mapped));
    }
    if (image_.sections.empty()) fail("has no sections");
  }

  // Flattens the blocks into one list of RVAs. The loader adds the same 32-bit difference at each
  // of them, so any other kind of entry must be refused here, not skipped.
  void read_relocations() {
    image_.has_relocations = binary_.has_relocations();
    if (!image_.has_relocations) return;
    for (const auto& block : binary_.relocations()) {
      for (const auto& entry : block.entries()) {
        const auto type = static_cast<uint32_t>(entry.type());
        if (type == relocation_absolute) continue;
        // Added in 64 bits, so the sum cannot wrap before it is checked: a block at 0x3000 with
        // position 0x1A4 gives 0x31A4.
        const uint64_t rva = uint64_t{block.virtual_address()} + entry.position();
        if (type != relocation_highlow) fail(fmt::format("has a base relocation of type {} at 0x{:x}", type, rva));
        check_inside(rva, 4, "a base relocation");
        image_.relocations.push_back(static_cast<uint32_t>(rva));
      }
    }
  }

  // Pairs each imported name with its slot by counting: slots are 4 bytes apart in the order of
  // the entries, so with a table at 0x2000 the third function's slot is 0x2008.
  void read_imports() {
    if (!binary_.has_imports()) return;
    for (const auto& library : binary_.imports()) {
      uint32_t slot = library.import_address_table_rva();
      for (const auto& entry : library.entries()) {
        // The host finds its functions by library and name, so an import that has only a number
        // cannot be bound.
        if (entry.is_ordinal()) {
          fail(fmt::format("imports ordinal {} from {}", entry.ordinal(), model::printable(library.name())));
        }
        check_inside(
            slot, 4,
            fmt::format("the import address of {} from {}", model::printable(entry.name()), model::printable(library.name())));
        image_.imports.push_back({library.name(), entry.name(), slot});
        slot += 4;
      }
    }
  }

  void read_exports() {
    if (!binary_.has_exports()) return;
    for (const auto& entry : binary_.get_export().entries()) {
      // An entry without a name could not be looked up in the map, and one LIEF marks as external
      // does not stand for code in this image.
      if (entry.name().empty() || entry.is_extern()) continue;
      check_inside(entry.address(), 1, "export " + model::printable(entry.name()));
      image_.exports[entry.name()] = entry.address();
    }
  }

  // Resource tree: type, then number, then language, then the data.
  void read_bitmaps() {
    if (!binary_.has_resources()) return;
    for (const auto& type : binary_.resources().childs()) {
      // Types and numbers can be named instead of numbered; a named one has no usable id, so it is
      // passed over at both levels.
      if (type.has_name() || type.id() != resource_type_bitmap) continue;
      for (const auto& number : type.childs()) {
        if (number.has_name()) continue;
        for (const auto& language : number.childs()) {
          // The is_data() test is what makes the static_cast below valid: only a data node is a
          // ResourceData.
          if (language.id() != language_en_us || !language.is_data()) continue;
          image_.bitmaps[static_cast<int32_t>(number.id())] =
              static_cast<const LIEF::PE::ResourceData&>(language).content();
        }
      }
    }
  }

  // Only borrowed: the parsed binary must outlive the reader.
  const LIEF::PE::Binary& binary_;
  std::string module_;
  PeImage image_;
};

}  // namespace

PeImage read_pe_image(std::span<const uint8_t> file, const std::string& module_name) {
  check_pe_file(file, module_name);
  // A static initialiser runs once, on the first call, and turns LIEF's logging off for the whole
  // process.
  static const bool quiet = (LIEF::Logger::disable(), true);
  (void)quiet;
  const auto unreadable = [&](const std::exception& failure) {
    return model::ModuleError(
        fmt::format("module {}: is not a readable Windows module: {}", module_name, model::printable(failure.what())));
  };
  std::unique_ptr<LIEF::PE::Binary> binary;
  try {
    binary = LIEF::PE::Parser::parse(without_unused_tables(file), module_name);
  } catch (const std::exception& failure) {
    throw unreadable(failure);
  }
  // The parser can also report failure by returning null instead of throwing.
  if (!binary) throw model::ModuleError(fmt::format("module {}: is not a readable Windows module", module_name));
  try {
    // The reader gets the original bytes, so the headers it copies are those of the file, while
    // the tables come from the parsed copy.
    return ImageReader(*binary, module_name).read(file);
  } catch (const model::ModuleError&) {
    // A ModuleError already names the module and the fault, so it goes on as it is instead of
    // being wrapped as "not readable".
    throw;
  } catch (const std::exception& failure) {
    throw unreadable(failure);
  }
}

PeImage read_pe_image(const std::filesystem::path& module, const std::string& module_name) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(module, error);
  if (error) throw model::ModuleError(fmt::format("module {}: cannot open {}", module_name, module.string()));
  // Tested before the read, so an oversized file is never taken into memory. Exactly 64 MiB is
  // still accepted.
  if (size > max_file_size) throw model::ModuleError(fmt::format("module {}: is too large ({} bytes)", module_name, size));
  const std::optional<std::vector<uint8_t>> file = model::read_file_bytes(module);
  // The read can fail even though the size was found, for instance when the file may not be
  // opened.
  if (!file) throw model::ModuleError(fmt::format("module {}: cannot open {}", module_name, module.string()));
  return read_pe_image(*file, module_name);
}

}  // namespace bench::emulated
