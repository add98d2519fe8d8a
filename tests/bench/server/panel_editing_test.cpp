// The panel file's text through edits, undo, redo, a reload and a save.
#include "panel_editing.h"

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

  // Read again from disk: the disk's bytes are what was read, and the edits
  // before are a step back.
  editing.note_disk_bytes("disk\n");
  EXPECT_TRUE(editing.changed_on_disk());
  editing.reload("disk\n");
  EXPECT_FALSE(editing.changed_on_disk());
  EXPECT_FALSE(editing.unsaved());
  EXPECT_EQ(editing.read_bytes(), "disk\n");
  EXPECT_TRUE(editing.undo());
  EXPECT_EQ(editing.text(), "d\n");
  EXPECT_TRUE(editing.unsaved());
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
