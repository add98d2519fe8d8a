// What a user meets with a module that is broken, hostile or not a module at
// all: `run` ends with one line on standard error and exit status 2, never a
// signal or a hang; `panel` draws the other gauges and succeeds; a failed run
// leaves no picture behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "command_runner.h"
#include "module_builds.h"

namespace bench::testing {
namespace bad_modules_test {

namespace fs = std::filesystem;

std::vector<char> bytes_of(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

void write_bytes(const fs::path& path, const std::vector<char>& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

uint32_t word_at(const std::vector<char>& bytes, size_t at) {
  uint32_t word = 0;
  for (int i = 3; i >= 0; --i) word = word << 8 | static_cast<uint8_t>(bytes.at(at + i));
  return word;
}

// Where the first section holding code starts in a PE file.
size_t first_code_byte(const std::vector<char>& pe) {
  const size_t header = word_at(pe, 0x3C);
  const size_t sections = header + 24 + (word_at(pe, header + 20) & 0xFFFF);  // after the optional header
  const size_t count = word_at(pe, header + 6) & 0xFFFF;
  for (size_t section = 0; section < count; ++section) {
    const size_t entry = sections + 40 * section;
    if (word_at(pe, entry + 36) & 0x20) return word_at(pe, entry + 20);  // IMAGE_SCN_CNT_CODE: its raw data
  }
  throw std::runtime_error("no code section");
}

class BadModules : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = fs::temp_directory_path() / ("bad-modules-" + std::to_string(::getpid()));
    fs::create_directories(directory_);
  }
  void TearDown() override { fs::remove_all(directory_); }

  // Exit status 2 and one line naming `module` on standard error.
  static void expect_refused(const CommandResult& result, const std::string& module) {
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find(module), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }

  fs::path directory_;
};

TEST_F(BadModules, InvalidCodeInAShippedModuleFailsItAlone) {
  std::vector<char> pe = bytes_of(shipped_module("Tarvon_Airspeed"));
  const size_t code = first_code_byte(pe);
  pe.at(code) = '\xFF';  // a far call through a register: no instruction at all
  pe.at(code + 1) = '\xD8';
  const fs::path panel = directory_ / "panel";
  fs::create_directories(panel);
  write_bytes(panel / "Tarvon_Airspeed.gau", pe);
  for (const char* other : {"Tarvik_Altimeter", "Tarvik_VSI"}) {
    fs::copy_file(shipped_module(other), panel / (std::string(other) + ".gau"));
  }

  expect_refused(run_bench({"run", (panel / "Tarvon_Airspeed.gau").string(), "--set", "0x301=1", "--frames", "2"}),
                 "Tarvon_Airspeed");

  const CommandResult drawn = run_bench({"panel", panel.string(), "--png", (directory_ / "panel.png").string()});
  EXPECT_EQ(drawn.status, 0) << drawn.err;
  EXPECT_NE(drawn.err.find("skipping Tarvon_Airspeed.gau"), std::string::npos) << drawn.err;
  EXPECT_TRUE(fs::exists(directory_ / "panel.png"));
}

TEST_F(BadModules, ANativeModuleCutShortIsRefused) {
  std::vector<char> elf = bytes_of(native_module("Tarvik_Altimeter"));
  elf.resize(1023);
  write_bytes(directory_ / "Tarvik_Altimeter.gau", elf);
  expect_refused(run_bench({"run", (directory_ / "Tarvik_Altimeter.gau").string()}), "Tarvik_Altimeter");
}

TEST_F(BadModules, ABareNameIsTheFileInTheWorkingDirectoryWhateverTheLibraryPath) {
  // Another module under the same name where the system's loader would search.
  const fs::path decoy = directory_ / "decoy";
  fs::create_directories(decoy);
  fs::copy_file(native_module("Tarvik_VSI"), decoy / "Tarvik_Altimeter.gau");
  const fs::path modules = native_module("Tarvik_Altimeter").parent_path();
  const CommandResult result =
      run_bench({"run", "Tarvik_Altimeter.gau", "--json"},
                "cd " + quoted(modules.string()) + " && LD_LIBRARY_PATH=" + quoted(decoy.string()));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find(R"("tooltip":"Altimeter")"), std::string::npos) << result.out;
}

TEST_F(BadModules, WhatIsNoModuleFileIsRefusedWithoutWaiting) {
  const fs::path pipe = directory_ / "Pipe.gau";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const CommandResult from_pipe = run_bench({"run", pipe.string()});
  expect_refused(from_pipe, "is a named pipe");
  expect_refused(run_bench({"run", directory_.string()}), "is a directory");
  expect_refused(run_bench({"run", (directory_ / "Missing.gau").string()}), "no such file");

  fs::copy_file(shipped_module("Tarvik_VSI"), directory_ / "Tarvik_VSI.gau");
  const CommandResult panel = run_bench({"panel", directory_.string(), "--png", (directory_ / "p.png").string()});
  EXPECT_EQ(panel.status, 0) << panel.err;
  EXPECT_NE(panel.err.find("Pipe.gau"), std::string::npos) << panel.err;
}

TEST_F(BadModules, AFailedRunLeavesNoPictureBehind) {
  const fs::path early = directory_ / "early.png";
  const CommandResult result = run_bench({"run", GAUGE_WILD_MODULE, "--frames", "1", "--png", early.string(), "--set",
                                          "0x10=1", "--frames", "1"});  // 1: the needle's callback aborts
  expect_refused(result, "died of SIGABRT during a frame");
  EXPECT_FALSE(fs::exists(early));
  EXPECT_TRUE(fs::is_empty(directory_));
}

TEST_F(BadModules, AHangingModuleIsEndedAfterTheWorkerLimitTheEnvironmentSets) {
  // 2: the needle's callback loops forever. The limit is the worker's to
  // start in as well: 8 s, not the default 10, is room enough for that on a
  // loaded machine under the sanitizers.
  const CommandResult result =
      run_bench({"run", GAUGE_WILD_MODULE, "--set", "0x10=2", "--frames", "1"}, "GAUGE_WORKER_TIMEOUT=8");
  expect_refused(result, "answered nothing within 8000 ms and was ended during a frame");
  for (const char* limit : {"soon", "0", "-3", "1e9", "10s"}) {
    const CommandResult refused =
        run_bench({"run", GAUGE_WILD_MODULE}, std::string("GAUGE_WORKER_TIMEOUT=") + quoted(limit));
    EXPECT_EQ(refused.status, 2) << limit;
    EXPECT_EQ(refused.err, std::string("gauge-bench: GAUGE_WORKER_TIMEOUT is '") + limit +
                               "': it takes the seconds a worker may take to answer, more than 0 and at most 86400\n");
  }
}

TEST_F(BadModules, HundredsOfDamagedModulesNeverTakeTheBenchDown) {
#if defined(GAUGE_ADDRESS_SANITIZER)
  constexpr int per_build = 30;  // each run is slower under the sanitizers
#else
  constexpr int per_build = 150;
#endif
  std::mt19937 random(20261212);
  int refused = 0, ran = 0;
  for (const fs::path& original : {native_module("Tarvon_Airspeed"), shipped_module("Tarvon_Airspeed")}) {
    const std::vector<char> bytes = bytes_of(original);
    if (!original.has_parent_path() || bytes.empty()) continue;
    // A native module's pictures live beside it; the damaged copies share them.
    if (fs::exists(original.parent_path() / "Tarvon_Airspeed.resources")) {
      fs::copy(original.parent_path() / "Tarvon_Airspeed.resources", directory_ / "Tarvon_Airspeed.resources",
               fs::copy_options::recursive | fs::copy_options::skip_existing);
    }
    for (int trial = 0; trial < per_build; ++trial) {
      std::vector<char> damaged = bytes;
      if (trial % 3 == 0) {
        damaged.resize(std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(random));
      } else {
        const int flips = std::uniform_int_distribution<int>(1, 64)(random);
        for (int flip = 0; flip < flips && !damaged.empty(); ++flip) {
          damaged[std::uniform_int_distribution<size_t>(0, damaged.size() - 1)(random)] ^=
              static_cast<char>(1 << std::uniform_int_distribution<int>(0, 7)(random));
        }
      }
      const fs::path module = directory_ / "Tarvon_Airspeed.gau";
      write_bytes(module, damaged);
      // A damaged module that loops is ended by the worker limit; `timeout`
      // stands for the user who would wait no longer than that allows.
      const CommandResult result =
          run_bench({"run", module.string(), "--set", "0x301=1", "--set", "0x3D=95.5", "--frames", "2", "--click",
                     "5,5", "--png", (directory_ / "damaged.png").string()},
                    "GAUGE_WORKER_TIMEOUT=10 timeout -s KILL 300");
      ASSERT_TRUE(result.status == 0 || result.status == 2)
          << "trial " << trial << " of " << original << ": status " << result.status << "\n"
          << result.err;
      if (result.status == 2) {
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        ++refused;
      } else {
        ++ran;
      }
    }
  }
  RecordProperty("refused", refused);
  RecordProperty("ran", ran);
}

}  // namespace bad_modules_test
}  // namespace bench::testing
