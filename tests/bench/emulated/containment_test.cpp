// A shipped module runs inside the emulator only: whatever its code does, or
// however broken its file is, the call or the load ends in a ModuleError that
// names the module, and the bench goes on.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "host/gauge_session.h"
#include "probe_modules.h"
#include "scratch_modules.h"

namespace bench::testing {
namespace containment_test {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Where a module file's PE headers start (the DOS header's e_lfanew; the probes' fits in 16 bits).
size_t pe_header_of(const std::vector<char>& bytes) {
  return static_cast<uint8_t>(bytes[0x3C]) | static_cast<uint8_t>(bytes[0x3D]) << 8;
}

TEST(ContainmentTest, AFaultingCallbackStopsThatCallAndTheModuleGoesOn) {
  struct Case {
    probe::Behaviour behaviour;
    uint32_t address;
    std::string error;
  };
  const Case cases[] = {
      {probe::reads_the_address, 0, "read unmapped memory at 0x00000000"},
      {probe::writes_the_address, 0x10, "wrote to unmapped memory at 0x00000010"},
      {probe::calls_the_address, 0x12345678, "jumped to 0x12345678, where there is no code"},
      {probe::calls_the_address, 0xEF000F00, "called 0xef000f00, an address of the bench's that is no function"},
      {probe::loops_forever, 0, "ran past its budget of 20000000 instructions"},
      {probe::executes_an_invalid_instruction, 0, "executed an invalid instruction"},
      {probe::divides_by_zero, 0, "raised CPU exception 0 (divide error)"},
  };
  host::GaugeSession session(probe_module("Probe"));
  session.add_instance();
  session.set_token(probe::input, 3);
  for (const auto& [behaviour, address, error] : cases) {
    session.set_token(probe::behaviour, behaviour);
    session.set_token(probe::address, address);
    try {
      session.run_frames(1);
      ADD_FAILURE() << "behaviour " << behaviour << " raised no error";
    } catch (const model::ModuleError& failure) {
      EXPECT_THAT(failure.what(), HasSubstr("module Probe: value callback 1 of element 2 at 0x")) << behaviour;
      EXPECT_THAT(failure.what(), HasSubstr(error)) << behaviour;
    }
    session.set_token(probe::behaviour, probe::returns_a_third_of_the_input);
    session.run_frames(1);
    EXPECT_EQ(session.value(probe::needle), 1.25) << "after behaviour " << behaviour;
  }
}

TEST_F(ScratchModules, BrokenFilesAreRefusedByName) {
  const auto probe_bytes = file_bytes(probe_module("Probe"));
  ASSERT_GT(probe_bytes.size(), 4096u);
  auto without_import_table = probe_bytes;
  const std::string export_name = "ImportTable";
  auto name =
      std::search(without_import_table.begin(), without_import_table.end(), export_name.begin(), export_name.end());
  ASSERT_NE(name, without_import_table.end());
  *name = 'X';  // the export is now "XmportTable"
  const size_t pe_header = pe_header_of(probe_bytes);
  auto without_pe_signature = probe_bytes;
  without_pe_signature[pe_header] = 'X';
  auto sixty_four_bit = probe_bytes;
  sixty_four_bit[pe_header + 24 + 1] = 0x02;  // the optional header's magic 0x10B becomes 0x20B
  auto imports_control_bytes = file_bytes(probe_module("ProbeImportsSleep"));
  const std::string import_name = "Sleep";  // the last one: the module's own name in its exports comes first
  auto imported =
      std::find_end(imports_control_bytes.begin(), imports_control_bytes.end(), import_name.begin(), import_name.end());
  ASSERT_NE(imported, imports_control_bytes.end());
  const std::string control_bytes = "S\x1b\n\xffp";  // escape, line feed, a byte beyond ASCII
  std::copy(control_bytes.begin(), control_bytes.end(), imported);

  std::vector<char> garbage{'M', 'Z'};
  std::mt19937 random(7);
  for (int i = 0; i < 4000; ++i) garbage.push_back(static_cast<char>(random()));

  struct Case {
    std::string name;
    std::vector<char> bytes;
    std::string error;
  };
  const Case cases[] = {
      {"Empty", {}, "is neither a Linux nor a Windows module"},
      {"Garbage", garbage, "truncated: 4002 bytes, the headers need "},  // its header offset is random
      {"WithoutPeSignature", without_pe_signature,
       fmt::format("is not a Windows module (no PE header at 0x{:x})", pe_header)},
      {"SixtyFourBit", sixty_four_bit, "is not a 32-bit (PE32) module"},
      {"HeaderOnly", {probe_bytes.begin(), probe_bytes.begin() + 200}, "truncated: 200 bytes, the headers need "},
      {"Truncated", {probe_bytes.begin(), probe_bytes.begin() + 1024}, "truncated: 1024 bytes, the headers need "},
      {"WithoutImportTable", without_import_table, "does not export ImportTable"},
      {"ImportsControlBytes", imports_control_bytes,
       "imports S\\x1b\\x0a\\xffp from KERNEL32.dll, which the bench does not provide"},
  };
  for (const auto& [module, bytes, error] : cases) {
    EXPECT_THAT(load_error(write_module(module, bytes)),
                AllOf(StartsWith("module " + module + ": "), HasSubstr(error)));
  }
  EXPECT_THAT(load_error(probe_module("ProbeImportsSleep")),
              HasSubstr("module ProbeImportsSleep: imports Sleep from KERNEL32.dll, which the bench does not provide"));
}

// The bench reads only the export, import, resource and base relocation
// tables. Damage elsewhere leaves the module usable, as it does in the
// simulator: here a COFF symbol, which the Windows loader never reads, whose
// name runs past the end of the file.
TEST_F(ScratchModules, DamageInATableTheBenchDoesNotUseLeavesTheModuleUsable) {
  auto bytes = file_bytes(probe_module("Probe"));
  const auto put_u32 = [&](size_t offset, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
  };
  const size_t pe_header = pe_header_of(bytes);
  const size_t symbol_table = bytes.size();
  constexpr size_t symbol_size = 18;
  bytes.resize(symbol_table + symbol_size);
  put_u32(symbol_table + 4, 4);  // a long name, at offset 4 of the string table
  const std::string string_table{"\x10\0\0\0abc", 7};  // 16 bytes long, cut after three
  bytes.insert(bytes.end(), string_table.begin(), string_table.end());
  put_u32(pe_header + 12, static_cast<uint32_t>(symbol_table));
  put_u32(pe_header + 16, 1);
  EXPECT_EQ(load_error(write_module("DamagedSymbols", bytes)), "(loaded)");
}

// However a file is cut or damaged, the bench refuses it or runs it, and never
// goes down: every failure is a ModuleError.
TEST_F(ScratchModules, DamagedFilesNeverTakeTheBenchDown) {
  const auto probe_bytes = file_bytes(probe_module("Probe"));
  std::mt19937 random(2024);
  for (int variant = 0; variant < 120; ++variant) {
    auto bytes = probe_bytes;
    if (variant % 3 == 0) {
      bytes.resize(random() % bytes.size());
    } else {
      for (int flip = 0; flip < 6; ++flip) bytes[random() % bytes.size()] = static_cast<char>(random());
    }
    const auto path = write_module("Damaged" + std::to_string(variant), bytes);
    try {
      host::GaugeSession session(path);
      session.add_instance();
      session.run_frames(2);
      session.kill_all();
    } catch (const model::ModuleError& error) {
      EXPECT_THAT(error.what(), HasSubstr("module Damaged" + std::to_string(variant) + ": "));
    }
  }
}

}  // namespace containment_test
}  // namespace bench::testing
