// A save raced by another program's save of the same file, many times over:
// the other program writes a temporary file and renames it over the panel
// file, as text editors do, at a random moment while the bench saves. Its
// text must never be lost (it is the panel file afterwards, or its .bak), and
// a save that answers "written" must not have been refused, nor the reverse.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>
#include <vector>

#include "panels/panel_save.h"

namespace bench::panels {
namespace panel_save_race_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// What another program's save does: the whole text into a file of its own, renamed over the file.
void rename_save(const fs::path& file, std::string_view text, std::string_view temporary_name) {
  const fs::path temporary = file.parent_path() / temporary_name;
  std::ofstream(temporary, std::ios::binary) << text;
  ASSERT_EQ(std::rename(temporary.c_str(), file.c_str()), 0);
}

std::string panel_text(std::string_view title) {
  return fmt::format("[Window Titles]\r\nWindow00={}\r\n\r\n[Window00]\r\nsize_mm=100,100\r\n", title);
}

struct Round {
  bool written = false;
  bool refused = false;
  bool landed_during_save = false;  // one of the other program's renames finished while the save ran
};

class PanelSaveRace : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("panel_save_race_test-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path file() const { return folder_ / "panel.cfg"; }
  fs::path backup() const { return folder_ / "panel.cfg.bak"; }

  // One save of `saved` over `read`, starting `lead` after a moment both
  // sides wait for, and the other program's saves of `outside`, each
  // starting at its delay after that moment: before, during or after the
  // save.
  Round race(const std::string& read, const std::string& saved, const std::vector<std::string>& outside,
             Clock::duration lead, const std::vector<Clock::duration>& delays) {
    rename_save(file(), read, "set-up.tmp");
    const Clock::time_point ready = Clock::now() + std::chrono::microseconds(200);
    const auto wait_until = [](Clock::time_point moment) {
      while (Clock::now() < moment) {
      }
    };
    std::vector<Clock::time_point> landed;
    std::thread other([&] {
      for (size_t index = 0; index < outside.size(); ++index) {
        wait_until(ready + delays[index]);
        rename_save(file(), outside[index], "other-program.tmp");
        landed.push_back(Clock::now());
      }
    });
    Round round;
    wait_until(ready + lead);
    const Clock::time_point start = Clock::now();
    try {
      round.written = save_panel_file(file(), read, saved) == SaveResult::written;
    } catch (const PanelFileChanged&) {
      round.refused = true;
    }
    const Clock::time_point end = Clock::now();
    other.join();
    round.landed_during_save =
        std::any_of(landed.begin(), landed.end(), [&](Clock::time_point at) { return at > start && at < end; });
    return round;
  }

  fs::path folder_;
};

// Every other round the other program saves twice in a row, so that its
// second save can land while the bench holds the first one aside.
TEST_F(PanelSaveRace, NoOutsideSaveIsEverLostNorASaveMisreported) {
  constexpr int rounds = 300;
  // How long a save takes here, so that the other program's saves land
  // anywhere from a little before it starts to a little after it ends.
  Clock::duration save_time{};
  for (int warm_up = 0; warm_up < 5; ++warm_up) {
    rename_save(file(), panel_text("warm up"), "set-up.tmp");
    const Clock::time_point start = Clock::now();
    save_panel_file(file(), panel_text("warm up"), panel_text("warmed up"));
    save_time = std::max(save_time, Clock::now() - start);
  }
  const auto nanoseconds = [](Clock::duration duration) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
  };
  const auto lead = save_time / 4;
  std::mt19937 random(20270105);
  std::uniform_int_distribution<long long> offset(0, nanoseconds(lead + save_time * 2));
  std::uniform_int_distribution<long long> gap(0, nanoseconds(save_time / 4));

  int lost = 0, misreported = 0, landed_during_save = 0, refused = 0;
  for (int index = 0; index < rounds; ++index) {
    const std::string read = panel_text(fmt::format("as read {}", index));
    const std::string saved = panel_text(fmt::format("saved by the bench {}", index));
    std::vector<std::string> outside{panel_text(fmt::format("saved by another program {}", index))};
    std::vector<Clock::duration> delays{std::chrono::nanoseconds(offset(random))};
    if (index % 2 == 1) {
      outside.push_back(panel_text(fmt::format("saved again by another program {}", index)));
      delays.push_back(delays.back() + std::chrono::nanoseconds(gap(random)));
    }
    const Round round = race(read, saved, outside, lead, delays);
    // The other program's last save may replace its own first one, nothing else may.
    const std::string now = contents(file());
    if (now != outside.back() && contents(backup()) != outside.back()) ++lost;
    // Refused: the bench's text never became the file. Written: it did, and
    // only a later save of the other program can have taken its place.
    if (round.refused ? now == saved : !round.written || (now != saved && now != outside.back())) ++misreported;
    landed_during_save += round.landed_during_save;
    refused += round.refused;
  }
  EXPECT_EQ(lost, 0) << "of " << rounds << " rounds, " << landed_during_save
                     << " with the other program's save landing while the bench saved";
  EXPECT_EQ(misreported, 0);
  EXPECT_GT(landed_during_save, 0) << "the saves never met: the race was not run";
  std::printf(
      "%d rounds: %d lost, %d misreported, %d with the other program's save landing during the bench's, "
      "%d refused\n",
      rounds, lost, misreported, landed_during_save, refused);
}

}  // namespace panel_save_race_test
}  // namespace bench::panels
