// A native module cut short is refused as cut before the system's loader maps
// it (mapping a segment past the end of the file kills the process when the
// segment is touched), with the size it has and the size its headers need;
// an ELF file of another kind is refused by what it is.
#include <elf.h>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "module_builds.h"
#include "scratch_modules.h"

namespace bench::testing {
namespace truncated_module_test {

using ::testing::HasSubstr;

// Where each part of the file ends, read from its own headers.
struct Outline {
  size_t elf_header = sizeof(Elf64_Ehdr);
  size_t program_headers = 0;
  size_t loaded_segments = 0;  // the last file byte of any loaded segment
};

Outline outline_of(const std::vector<char>& bytes) {
  Elf64_Ehdr header;
  std::memcpy(&header, bytes.data(), sizeof header);
  Outline outline;
  outline.program_headers = header.e_phoff + header.e_phnum * sizeof(Elf64_Phdr);
  for (size_t index = 0; index < header.e_phnum; ++index) {
    Elf64_Phdr segment;
    std::memcpy(&segment, bytes.data() + header.e_phoff + index * sizeof segment, sizeof segment);
    if (segment.p_type == PT_LOAD) {
      outline.loaded_segments = std::max<size_t>(outline.loaded_segments, segment.p_offset + segment.p_filesz);
    }
  }
  return outline;
}

TEST_F(ScratchModules, ANativeModuleCutShortIsRefusedAsTruncated) {
  const auto bytes = file_bytes(native_module("Tarvon_Airspeed"));
  const Outline outline = outline_of(bytes);
  ASSERT_LT(outline.program_headers, 1023u);
  ASSERT_GT(outline.loaded_segments, 1023u);
  ASSERT_LT(outline.loaded_segments, bytes.size());

  struct Case {
    std::string name;
    size_t length;
    size_t needs;  // 0: the cut file loads
  };
  const Case cases[] = {
      {"OnlyTheMagic", 4, outline.elf_header},
      {"InTheElfHeader", outline.elf_header - 1, outline.elf_header},
      {"AfterTheElfHeader", outline.elf_header, outline.program_headers},
      {"InTheProgramHeaders", outline.program_headers - 1, outline.program_headers},
      {"AfterTheProgramHeaders", outline.program_headers, outline.loaded_segments},
      {"At1023Bytes", 1023, outline.loaded_segments},
      {"InTheLastSegment", outline.loaded_segments - 1, outline.loaded_segments},
      // The section headers and symbols after the segments are not loaded.
      {"AfterTheLoadedSegments", outline.loaded_segments, 0},
  };
  for (const auto& [name, length, needs] : cases) {
    const std::vector<char> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_EQ(load_error(write_module(name, cut)),
              needs == 0 ? "(loaded)"
                         : fmt::format("module {}: truncated: {} bytes, the headers need {}", name, length, needs));
  }
}

TEST_F(ScratchModules, AnElfFileOfAnotherKindIsRefusedByWhatItIs) {
  const auto bytes = file_bytes(native_module("Tarvon_Airspeed"));
  struct Case {
    std::string name;
    size_t offset;
    char value;
    std::string error;
  };
  const Case cases[] = {
      {"ThirtyTwoBit", EI_CLASS, ELFCLASS32, "is not a 64-bit Linux module (ELF class 1)"},
      {"BigEndian", EI_DATA, ELFDATA2MSB, "is not a little-endian Linux module (ELF data encoding 2)"},
      {"Executable", offsetof(Elf64_Ehdr, e_type), ET_EXEC, "is not a shared object (ELF type 2)"},
      {"OddProgramHeaders", offsetof(Elf64_Ehdr, e_phentsize), 40, "has program headers of 40 bytes; 56 expected"},
      // A program header table that starts far beyond the end of the file.
      {"ProgramHeadersBeyondTheFile", offsetof(Elf64_Ehdr, e_phoff) + 7, 0x7f, "truncated: "},
  };
  for (const auto& [name, offset, value, error] : cases) {
    auto damaged = bytes;
    damaged[offset] = value;
    EXPECT_THAT(load_error(write_module(name, damaged)), HasSubstr("module " + name + ": " + error));
  }
}

}  // namespace truncated_module_test
}  // namespace bench::testing
