// A shipped module cut short is refused as cut, with the size it has and the
// size its headers need, whatever part of the file the cut falls in: the DOS
// header, the PE headers, the section table or a section's bytes.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <LIEF/PE.hpp>
#include <algorithm>

#include "module_builds.h"
#include "scratch_modules.h"

namespace bench::testing {
namespace truncated_module_test {

// Where each part of the file ends, as LIEF reads the whole file.
struct Outline {
  size_t dos_header = 64;
  size_t pe_headers = 0;     // signature and file header
  size_t section_table = 0;  // optional header and section table
  size_t sections = 0;       // the last byte of any section's raw data
};

Outline outline_of(const std::filesystem::path& module) {
  const auto binary = LIEF::PE::Parser::parse(module.string());
  Outline outline;
  outline.pe_headers = binary->dos_header().addressof_new_exeheader() + 4 + 20;
  outline.section_table =
      outline.pe_headers + binary->header().sizeof_optional_header() + 40 * binary->header().numberof_sections();
  for (const auto& section : binary->sections()) {
    outline.sections = std::max<size_t>(outline.sections, section.pointerto_raw_data() + section.sizeof_raw_data());
  }
  return outline;
}

TEST_F(ScratchModules, AShippedModuleCutShortIsRefusedAsTruncated) {
  const auto module = shipped_module("Tarvon_Airspeed");
  if (!shipped_modules_expected() && !std::filesystem::exists(module)) GTEST_SKIP() << "no shipped modules in dist/";
  const auto bytes = file_bytes(module);
  const Outline outline = outline_of(module);
  ASSERT_EQ(outline.sections, bytes.size());

  struct Case {
    std::string name;
    size_t Outline::*cut_near;
    int cut_offset;
    size_t Outline::*needs;
  };
  const Case cases[] = {
      {"OnlyTheMagic", &Outline::dos_header, -62, &Outline::dos_header},
      {"InTheDosHeader", &Outline::dos_header, -1, &Outline::dos_header},
      {"AfterTheDosHeader", &Outline::dos_header, 0, &Outline::pe_headers},
      {"InThePeHeaders", &Outline::pe_headers, -1, &Outline::pe_headers},
      {"AfterThePeHeaders", &Outline::pe_headers, 0, &Outline::section_table},
      {"InTheSectionTable", &Outline::section_table, -1, &Outline::section_table},
      {"AfterTheSectionTable", &Outline::section_table, 0, &Outline::sections},
      {"InTheFirstSection", &Outline::section_table, 1000, &Outline::sections},
      {"InTheLastSection", &Outline::sections, -1, &Outline::sections},
  };
  for (const auto& [name, cut_near, cut_offset, needs] : cases) {
    const size_t length = outline.*cut_near + cut_offset;
    const std::vector<char> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_EQ(load_error(write_module(name, cut)),
              fmt::format("module {}: truncated: {} bytes, the headers need {}", name, length, outline.*needs));
  }
}

}  // namespace truncated_module_test
}  // namespace bench::testing
