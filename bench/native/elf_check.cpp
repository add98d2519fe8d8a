/*
 * Compares the size of a module file with what its ELF headers claim, without mapping it. The
 * header's identity is tested first, then the extent of the program header table, then the
 * furthest file byte any loaded segment needs. Each failure leaves as a ModuleError that names the
 * module, and every read from the file is bounded by the size taken at opening.
 */
#include "native/elf_check.h"

#include <elf.h>
#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "model/gauge_backend.h"

namespace bench::native {
namespace {

// The native record layout and this check read 64-bit little-endian files only.
static_assert(std::endian::native == std::endian::little);

class FileOutline {
 public:
  FileOutline(const std::filesystem::path& module, const std::string& module_name)
      : file_(module, std::ios::binary), module_(module_name) {
    std::error_code error;
    // The error_code form keeps a filesystem exception from escaping, so a missing file ends in
    // the same ModuleError as one that cannot be opened.
    size_ = std::filesystem::file_size(module, error);
    if (!file_ || error) fail(fmt::format("cannot open {}", module.string()));
  }

  void check() {
    // A file shorter than this header is reported as truncated, before its magic bytes are looked
    // at.
    const auto header = read<Elf64_Ehdr>(0);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) fail("is not a Linux module (no ELF header)");
    if (header.e_ident[EI_CLASS] != ELFCLASS64) {
      fail(fmt::format("is not a 64-bit Linux module (ELF class {})", header.e_ident[EI_CLASS]));
    }
    if (header.e_ident[EI_DATA] != ELFDATA2LSB) {
      fail(fmt::format("is not a little-endian Linux module (ELF data encoding {})", header.e_ident[EI_DATA]));
    }
    if (header.e_type != ET_DYN) fail(fmt::format("is not a shared object (ELF type {})", header.e_type));
    // The table is walked in steps of sizeof(Elf64_Phdr), so any other entry size would make the
    // loop read misplaced fields.
    if (header.e_phentsize != sizeof(Elf64_Phdr)) {
      fail(fmt::format("has program headers of {} bytes; {} expected", header.e_phentsize, sizeof(Elf64_Phdr)));
    }
    if (header.e_phoff > size_) need(header.e_phoff);  // before the sum below, which could wrap
    // With the table at offset 64 and 9 entries of 56 bytes, the file must hold at least 568
    // bytes.
    need(header.e_phoff + uint64_t{header.e_phnum} * sizeof(Elf64_Phdr));

    uint64_t end_of_segments = 0;
    for (uint64_t index = 0; index < header.e_phnum; ++index) {
      const auto segment = read<Elf64_Phdr>(header.e_phoff + index * sizeof(Elf64_Phdr));
      // A segment without file bytes, such as one of zeroed memory only, asks nothing of the file,
      // so its offset is not looked at.
      if (segment.p_type != PT_LOAD || segment.p_filesz == 0) continue;
      // A sum that wrapped would come out small and let the segment pass as lying within the file.
      if (segment.p_filesz > UINT64_MAX - segment.p_offset) {
        fail(fmt::format("has a loaded segment of {} bytes at offset {}, beyond any file's end", segment.p_filesz,
                         segment.p_offset));
      }
      end_of_segments = std::max(end_of_segments, segment.p_offset + segment.p_filesz);
    }
    need(end_of_segments);
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw model::ModuleError(fmt::format("module {}: {}", module_, what));
  }
  // A file of exactly `size` bytes passes.
  void need(uint64_t size) const {
    if (size > size_) fail(fmt::format("truncated: {} bytes, the headers need {}", size_, size));
  }
  // Copies the bytes into a local value, so `offset` needs no alignment. The callers pass offsets
  // already known to lie within the file, which keeps the sum from wrapping.
  template <class T>
  T read(uint64_t offset) {
    need(offset + sizeof(T));
    T value;
    file_.seekg(static_cast<std::streamoff>(offset));
    if (!file_.read(reinterpret_cast<char*>(&value), sizeof value)) fail("cannot be read");
    return value;
  }

  std::ifstream file_;
  // Held by reference: the name must outlive the outline, as it does in check_elf_file, where the
  // outline is a temporary.
  const std::string& module_;
  uint64_t size_ = 0;
};

}  // namespace

void check_elf_file(const std::filesystem::path& module, const std::string& module_name) {
  FileOutline(module, module_name).check();
}

}  // namespace bench::native
