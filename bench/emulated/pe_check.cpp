/*
 * Checks that a file is a PE32 module whose headers and section data lie within its bytes, and
 * makes copies with the tables the bench does not read zeroed. The check walks from the DOS header
 * to the PE header, the section table and the sections' data, proving each range present before
 * reading it, and throws ModuleError at the first failure. The copying function has no bounds
 * checks of its own, so it must only be given bytes that passed the check.
 */
#include "emulated/pe_check.h"

#include <fmt/format.h>

#include <algorithm>

#include "model/gauge_backend.h"

namespace bench::emulated {
namespace {

constexpr uint64_t dos_header_size = 64;
constexpr uint64_t new_header_offset_field = 0x3C;  // e_lfanew
constexpr uint64_t signature_size = 4;              // "PE\0\0"
constexpr uint64_t file_header_size = 20;
constexpr uint64_t section_header_size = 40;
constexpr uint16_t pe32_magic = 0x10B;
// 96 bytes of fixed fields plus 16 directories of 8 bytes make 224.
constexpr uint64_t pe32_optional_header_size = 224;  // the fixed fields and 16 data directories
constexpr uint64_t symbol_table_fields = 8;          // the file header's table offset and symbol count
constexpr uint64_t symbol_table_offset = 8;          // where they start in the file header
constexpr uint64_t data_directories = 96;            // in the optional header
constexpr uint64_t data_directory_count = 16;
constexpr uint64_t data_directory_size = 8;

// The data directories the bench reads.
constexpr bool is_used_directory(uint64_t index) {
  constexpr uint64_t exports = 0, imports = 1, resources = 2, base_relocations = 5;
  return index == exports || index == imports || index == resources || index == base_relocations;
}

// Little-endian fields, read only where the file is known to hold them.
uint64_t read_u16(std::span<const uint8_t> file, uint64_t offset) { return file[offset] | file[offset + 1] << 8; }
uint64_t read_u32(std::span<const uint8_t> file, uint64_t offset) {
  // read_u16 returns 64 bits, so shifting the upper half by 16 cannot overflow or reach a sign
  // bit.
  return read_u16(file, offset) | read_u16(file, offset + 2) << 16;
}

// Keeps only a view of the file and a reference to the name, so both must outlive it.
class FileOutline {
 public:
  FileOutline(std::span<const uint8_t> file, const std::string& module_name) : file_(file), module_(module_name) {}

  void check() const {
    need(dos_header_size);
    if (file_[0] != 'M' || file_[1] != 'Z') fail("is not a Windows module (it does not start with \"MZ\")");
    const uint64_t pe_header = u32(new_header_offset_field);
    // 64-bit sums cannot wrap even for the largest 32-bit offset. With a PE header at 0x80, the
    // optional header starts at 0x98.
    const uint64_t optional_header = pe_header + signature_size + file_header_size;
    need(optional_header);
    if (u32(pe_header) != 0x00004550) fail(fmt::format("is not a Windows module (no PE header at 0x{:x})", pe_header));
    // Offsets 2 and 16 in the file header hold the section count and the optional header's size.
    const uint64_t sections = u16(pe_header + signature_size + 2);
    const uint64_t optional_header_size = u16(pe_header + signature_size + 16);
    const uint64_t section_table = optional_header + optional_header_size;
    // The section table follows the optional header, so this one test covers both.
    need(section_table + sections * section_header_size);
    // The size is tested first because a header shorter than two bytes may have no magic to read.
    if (optional_header_size < 2 || u16(optional_header) != pe32_magic) fail("is not a 32-bit (PE32) module");
    if (optional_header_size < pe32_optional_header_size) {
      fail(fmt::format("has an optional header of {} bytes; a 32-bit module's has {}", optional_header_size,
                       pe32_optional_header_size));
    }
    uint64_t end_of_sections = 0;
    for (uint64_t section = 0; section < sections; ++section) {
      const uint64_t header = section_table + section * section_header_size;
      const uint64_t raw_size = u32(header + 16);
      // Sections without raw data are skipped, since their file offset carries no meaning. One at
      // 0x400 with 0x200 bytes needs the file to reach 0x600.
      if (raw_size != 0) end_of_sections = std::max(end_of_sections, u32(header + 20) + raw_size);
    }
    need(end_of_sections);
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw model::ModuleError(fmt::format("module {}: {}", module_, what));
  }
  void need(uint64_t size) const {
    if (size > file_.size()) fail(fmt::format("truncated: {} bytes, the headers need {}", file_.size(), size));
  }
  // Only ever called on bytes `need` has vouched for.
  uint64_t u16(uint64_t offset) const { return read_u16(file_, offset); }
  uint64_t u32(uint64_t offset) const { return read_u32(file_, offset); }

  std::span<const uint8_t> file_;
  const std::string& module_;
};

}  // namespace

void check_pe_file(std::span<const uint8_t> file, const std::string& module_name) {
  FileOutline(file, module_name).check();
}

// The copy keeps its length, so every offset in the headers still holds, and the caller's bytes
// stay untouched.
std::vector<uint8_t> without_unused_tables(std::span<const uint8_t> file) {
  std::vector<uint8_t> copy(file.begin(), file.end());
  const uint64_t file_header = read_u32(file, new_header_offset_field) + signature_size;
  std::fill_n(copy.begin() + static_cast<std::ptrdiff_t>(file_header + symbol_table_offset), symbol_table_fields, 0);
  // With a PE header at 0x80, the file header is at 0x84 and the directories start at 0xF8, so
  // index 3 is cleared at 0x110.
  const uint64_t directories = file_header + file_header_size + data_directories;
  for (uint64_t index = 0; index < data_directory_count; ++index) {
    if (is_used_directory(index)) continue;
    std::fill_n(copy.begin() + static_cast<std::ptrdiff_t>(directories + index * data_directory_size),
                data_directory_size, 0);
  }
  return copy;
}

}  // namespace bench::emulated
