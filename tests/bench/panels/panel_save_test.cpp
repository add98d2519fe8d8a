// Saving an edited panel file: nothing written when nothing changed or when
// the file changed on disk since it was read; else the new bytes whole, the
// old ones kept as .bak, and on any failure the file as it was; nothing
// planted in the folder is followed. (Raced by another program's saves:
// panel_save_race_test.cpp.)
#include "panels/panel_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "panels/panel_edits.h"

namespace bench::panels {
namespace panel_save_test {

namespace fs = std::filesystem;

class PanelSave : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("panel_save_test-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    write(file(), original);
  }
  void TearDown() override {
    fs::permissions(folder_, fs::perms::owner_all);
    fs::remove_all(folder_);
  }
  fs::path file() const { return folder_ / "panel.cfg"; }
  fs::path backup() const { return folder_ / "panel.cfg.bak"; }
  static void write(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  static std::string contents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  static struct stat status(const fs::path& path) {
    struct stat result {};
    EXPECT_EQ(::stat(path.c_str(), &result), 0) << path;
    return result;
  }
  // Nothing in the folder but the panel file, as it was when `before` was taken.
  void expect_untouched(const struct stat& before) const {
    const struct stat after = status(file());
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
  }

  static constexpr std::string_view original = "[Window Titles]\r\nWindow00=Main\r\n";
  // The lone byte 0x96 is not valid UTF-8, so a save that converted or checked the text would show
  // up here. The space after it ends the hex escape.
  static constexpr std::string_view edited = "[Window Titles]\r\nWindow00=Main \x96 Panel\r\n";
  fs::path folder_;
};

TEST_F(PanelSave, WritesNothingWhenNothingChanged) {
  const struct stat before = status(file());
  EXPECT_EQ(save_panel_file(file(), original, original), SaveResult::unchanged);
  expect_untouched(before);
}

TEST_F(PanelSave, EveryQuirkyFileLoadedAndSavedIsTheSameFileAndEditedDiffersByItsEdit) {
  for (const auto& entry : fs::directory_iterator(GAUGE_QUIRKY_PANELS)) {
    SCOPED_TRACE(entry.path().filename().string());
    // The round before leaves a panel.cfg and its backup behind. copy_file throws if its target
    // exists, and expect_untouched accepts just one entry, so every round needs an empty folder.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::copy_file(entry.path(), file());
    const std::string read = contents(file());
    const struct stat before = status(file());
    EXPECT_EQ(save_panel_file(file(), read, read), SaveResult::unchanged);
    expect_untouched(before);

    // The new x must differ from the one in each of the files. Otherwise the save would answer
    // `unchanged` and make no backup.
    const std::string moved = change_place(read, 0, 0, {.x = 4321});
    EXPECT_EQ(save_panel_file(file(), read, moved), SaveResult::written);
    EXPECT_EQ(contents(file()), moved);
    EXPECT_EQ(contents(backup()), read);
    const std::string diff = unified_diff(read, contents(file()), "panel.cfg");
    // That is 11 lines: two file headers and one hunk header, three context lines on each side,
    // and the line removed and added. It holds only if the edited line has at least three lines
    // before and after it in each file, and no missing final newline within that context, which
    // would add a marker line.
    EXPECT_EQ(std::count(diff.begin(), diff.end(), '\n'), 3 + 6 + 2) << diff;  // headers, context, the line twice
  }
}

TEST_F(PanelSave, WritesTheNewBytesAndKeepsTheOldOnesAsBak) {
  // A backup from an earlier save must not block this one. It is replaced, as the comparison with
  // `original` below shows.
  write(backup(), "an older backup");
  // Mode 0640 is not what a new file gets under the common umask of 022, which gives 0644. Finding
  // it again after the save shows that the mode was carried over.
  fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(save_panel_file(file(), original, edited), SaveResult::written);
  EXPECT_EQ(contents(file()), edited);
  EXPECT_EQ(contents(backup()), original);
  EXPECT_EQ(fs::status(file()).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);  // no temporary file left
  // The next save compares with what this one wrote.
  EXPECT_EQ(save_panel_file(file(), edited, original), SaveResult::written);
  // Only one generation is kept: the backup now holds the bytes from just before this second save,
  // and `original` is gone from it.
  EXPECT_EQ(contents(backup()), edited);
}

TEST_F(PanelSave, RefusesAFileChangedOnDiskAndWritesNothing) {
  write(file(), "[Window Titles]\r\nWindow00=Changed by hand\r\n");
  // Taken after the change by hand, so it is the changed file that must survive the refused save.
  const struct stat before = status(file());
  EXPECT_THROW(save_panel_file(file(), original, edited), PanelFileChanged);
  expect_untouched(before);
  // A file that has vanished counts as changed too, and the save must not bring it back.
  fs::remove(file());
  EXPECT_THROW(save_panel_file(file(), original, edited), PanelFileChanged);
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(PanelSave, AFailedSaveNamesTheFileAndWhyAndLosesNothing) {
  // A folder where the backup would go: fails for every user, root included.
  fs::create_directories(backup() / "inside");
  // The folder in the backup's place is not empty, so it can't be removed like a plain file or an
  // empty folder to make room.
  try {
    save_panel_file(file(), original, edited);
    // Reached only if the save did not throw. Without it, a save that wrongly succeeded would skip
    // the catch block and its checks.
    ADD_FAILURE() << "saved over a folder";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "cannot save " + file().string() + ": its backup " + backup().string() +
                                             " cannot be written: a folder has that name; the file is as it was");
  }
  EXPECT_EQ(contents(file()), original);
  // With this obstacle gone, the next save can fail only for the folder's permissions, which is
  // the reason its message must give.
  fs::remove_all(backup());

  // Read and execute let the save list the folder and open the file, but not create, rename or
  // delete an entry.
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
  // Root may write whatever the mode bits say, so the failure can't be provoked for it. The skip
  // comes after the first half, whose checks have then already run.
  if (::access(folder_.c_str(), W_OK) == 0) GTEST_SKIP() << "this user may write in any folder";
  try {
    save_panel_file(file(), original, edited);
    ADD_FAILURE() << "saved in a read-only folder";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "cannot save " + file().string() + ": its backup " + backup().string() +
                                             " cannot be written: no permission to write in " + folder_.string() +
                                             "; the file is as it was");
  }
  EXPECT_EQ(contents(file()), original);
}

TEST_F(PanelSave, SavesThroughALinkWhereItLeads) {
  const fs::path link = folder_ / "linked.cfg";
  fs::create_symlink(file(), link);
  EXPECT_EQ(save_panel_file(link, original, edited), SaveResult::written);
  // Renaming a new file onto the link's own path would turn the link into a plain file and leave
  // the file it points to unedited.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(contents(file()), edited);
  // The backup takes the name of the file the link leads to, panel.cfg.bak, and not that of the
  // link.
  EXPECT_EQ(contents(backup()), original);
}

// What others may have planted at the names a save uses, in a folder they can
// write in: a save never writes through a link, never leaves one at the
// panel file's name, and never waits on a pipe.
TEST_F(PanelSave, NeverFollowsWhatIsPlantedAtItsNames) {
  const fs::path victims = folder_.string() + "-elsewhere";
  fs::create_directories(victims);
  const fs::path victim = victims / "important";
  const std::string pid = std::to_string(::getpid());
  struct Case {
    std::string name;
    std::vector<std::string> links;  // names in the panel's folder made links to the victim
    bool pipe_for_the_file = false;
    bool written = true;
  };
  const std::vector<Case> cases = {
      {"links at the temporary names a save once used", {"panel.cfg.saving-" + pid, "panel.cfg.bak.saving-" + pid}},
      {"links at names a save might use",
       {"panel.cfg.saving", "panel.cfg.tmp", "panel.cfg.saving-" + pid + "-1", "panel.cfg.bak.saving",
        "panel.cfg.saving-0"}},
      {"a link at the backup's name", {"panel.cfg.bak"}},
      {"the panel file itself made a link to another file since it was read", {"panel.cfg"}, false, false},
      {"a pipe in the panel file's place", {}, true, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    write(victim, "not the panel's to write");
    for (const std::string& link : test.links) {
      fs::remove(folder_ / link);
      fs::create_symlink(victim, folder_ / link);
    }
    if (test.pipe_for_the_file) {
      fs::remove(file());
      ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    }
    bool written = false;
    try {
      written = save_panel_file(file(), original, edited) == SaveResult::written;
    } catch (const PanelFileChanged&) {
    }
    EXPECT_EQ(written, test.written);
    EXPECT_EQ(contents(victim), "not the panel's to write");
    EXPECT_EQ(std::distance(fs::directory_iterator(victims), fs::directory_iterator()), 1);
    if (test.written) {
      EXPECT_FALSE(fs::is_symlink(file()));
      EXPECT_EQ(contents(file()), edited);
      EXPECT_FALSE(fs::is_symlink(backup()));
      EXPECT_EQ(contents(backup()), original);
    }
    for (const std::string& link : test.links) {
      if (link != "panel.cfg.bak") EXPECT_TRUE(fs::is_symlink(folder_ / link)) << link;
    }
    // Nothing of the save's own is left behind.
    for (const auto& entry : fs::directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "panel.cfg" || name == "panel.cfg.bak" ||
                  std::find(test.links.begin(), test.links.end(), name) != test.links.end())
          << name;
    }
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    write(file(), original);
  }
  fs::remove_all(victims);
}

}  // namespace panel_save_test
}  // namespace bench::panels
