// The panel file's text through edits, undo, redo, a reload and a save.
#include "server/panel_editing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace bench::server {
namespace panel_editing_test {

TEST(PanelEditing, StepsBackAndForthThroughEveryEditAndAReload) {
  PanelEditing editing("panel.cfg", "a\n");
  EXPECT_FALSE(editing.edit("a\n"));  // the text as it stands: no step
  EXPECT_TRUE(editing.edit("b\n"));
  EXPECT_TRUE(editing.edit("c\n"));
  EXPECT_EQ(editing.undo_steps(), 2u);
  EXPECT_TRUE(editing.unsaved());
  EXPECT_EQ(*editing.previous_text(), "b\n");
  EXPECT_TRUE(editing.undo());
  EXPECT_TRUE(editing.undo());
  EXPECT_EQ(editing.text(), "a\n");
  EXPECT_FALSE(editing.unsaved());
  EXPECT_FALSE(editing.undo());
  EXPECT_TRUE(editing.redo());
  EXPECT_EQ(editing.text(), "b\n");
  EXPECT_EQ(*editing.next_text(), "c\n");
  // An edit after an undo starts redo afresh.
  EXPECT_TRUE(editing.edit("d\n"));
  EXPECT_EQ(editing.redo_steps(), 0u);
  EXPECT_EQ(editing.next_text(), nullptr);

  // Read again from disk: the disk's bytes are what was read; the edit,
  // whose line changed there, is left out, and nothing is a step back.
  editing.note_disk_bytes("disk\n");
  EXPECT_TRUE(editing.changed_on_disk());
  editing.reload("disk\n", editing.replayed_on("disk\n"));
  EXPECT_FALSE(editing.changed_on_disk());
  EXPECT_FALSE(editing.unsaved());
  EXPECT_EQ(editing.read_bytes(), "disk\n");
  EXPECT_FALSE(editing.undo());
  EXPECT_FALSE(editing.redo());
  EXPECT_EQ(editing.text(), "disk\n");
}

// The edits not saved made again on the file as read again, each a step that
// undo takes back, down to the file on disk and never past it.
TEST(PanelEditing, AReloadMakesTheEditsNotSavedAgainAndUndoStopsAtTheFileOnDisk) {
  const std::string read = "[Window00]\ngauge00=A!A, 10, 10\ngauge01=B!B, 50, 10\ngauge02=C!C, 90, 10\n";
  const std::string saved = "[Window00]\ngauge00=A!A, 10, 10\ngauge01=B!B, 50, 10\ngauge02=C!C, 95, 10\n";
  const std::string moved_a = "[Window00]\ngauge00=A!A, 20, 10\ngauge01=B!B, 50, 10\ngauge02=C!C, 95, 10\n";
  const std::string moved_b = "[Window00]\ngauge00=A!A, 20, 10\ngauge01=B!B, 60, 10\ngauge02=C!C, 95, 10\n";
  PanelEditing editing("panel.cfg", read);
  editing.edit(saved);
  editing.written();  // a save: the steps before it are not the edits not saved
  editing.edit(moved_a);
  editing.edit(moved_b);
  editing.undo();
  EXPECT_EQ(editing.redo_steps(), 1u);
  editing.redo();

  // Another program moved B and added a comment: the move of A is made again, B's is left out.
  const std::string disk = "// theirs\n[Window00]\ngauge00=A!A, 10, 10\ngauge01=B!B, 55, 10\ngauge02=C!C, 95, 10\n";
  const panels::ReplayedEdits replayed = editing.replayed_on(disk);
  ASSERT_EQ(replayed.left_out.size(), 1u);
  EXPECT_NE(replayed.left_out[0].find("\"gauge01=B!B, 50, 10\""), std::string::npos) << replayed.left_out[0];
  editing.reload(disk, replayed);
  const std::string made_again = "// theirs\n[Window00]\ngauge00=A!A, 20, 10\ngauge01=B!B, 55, 10\ngauge02=C!C, 95, 10\n";
  EXPECT_EQ(editing.text(), made_again);
  EXPECT_EQ(editing.read_bytes(), disk);
  EXPECT_TRUE(editing.unsaved());
  EXPECT_EQ(editing.undo_steps(), 1u);
  EXPECT_EQ(editing.redo_steps(), 0u);
  EXPECT_TRUE(editing.undo());
  EXPECT_EQ(editing.text(), disk);
  EXPECT_FALSE(editing.undo());
  EXPECT_TRUE(editing.redo());
  EXPECT_EQ(editing.text(), made_again);
}

TEST(PanelEditing, DiffsTheTextAgainstWhatWasReadAndSavesItOverTheFile) {
  const auto folder = std::filesystem::temp_directory_path() / ("panel-editing-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const auto file = folder / "panel.cfg";
  std::ofstream(file, std::ios::binary) << "title=Caf\xE9\n";
  PanelEditing editing(file, "title=Caf\xE9\n");
  EXPECT_EQ(editing.diff(), "");
  editing.edit("title=Caf\xE9s\n");
  // Shown as UTF-8: the file is Windows-1252.
  EXPECT_NE(editing.diff().find("+title=Caf\xC3\xA9s"), std::string::npos) << editing.diff();
  EXPECT_EQ(editing.write(), panels::SaveResult::written);
  editing.written();
  EXPECT_FALSE(editing.unsaved());
  EXPECT_EQ(editing.diff(), "");
  std::ifstream saved(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "title=Caf\xE9s\n");
  EXPECT_TRUE(std::filesystem::exists(editing.backup_file()));
  std::filesystem::remove_all(folder);
}

}  // namespace panel_editing_test
}  // namespace bench::server
