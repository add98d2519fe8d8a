// Edits not saved, made again on the panel file as another program left it:
// an edit whose lines are as it found them is made again, in its place; one
// whose lines changed is left out with the line to blame; the others still
// are made. The edits are made by panel_edits.h, as the layout editor makes them.
#include "panels/edit_replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels/panel_edits.h"

namespace bench::panels {
namespace edit_replay_test {

const std::string read_text =
    "// The main panel\n"
    "[Window Titles]\n"
    "Window00=Main Panel\n"
    "\n"
    "[Window00]\n"
    "file=panel_background.bmp\n"
    "size_mm=1660,700\n"
    "gauge00=Tarvon_Airspeed!Tarvon_Airspeed,   48,  66, 256, 253\n"
    "gauge01=Tarvik_Attitude!Tarvik_Attitude,  320,  66, 256, 253\n"
    "gauge02=Tarvik_VSI!Tarvik_VSI,            592,  66, 256, 253\n"
    "\n"
    "// Engine\n"
    "gauge03=Tarvik_Oil!Tarvik_Oil,           1266, 247, 171, 169\n";

std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

std::string moved(std::string_view text, int gauge, int x) {
  return change_place(text, 0, gauge, {.x = x});
}

TEST(EditReplay, AnEditIsMadeAgainWhereItsLinesStillAreAndLeftOutWhereTheyChanged) {
  // The other program: a comment at the top, the attitude moved, the oil gauge's line rewritten.
  const std::string disk = replaced(
      replaced(replaced(read_text, "// The main panel\n", "// The main panel\n// checked by the avionics shop\n"),
               "320,  66", "330,  66"),
      "1266, 247", "1270, 247");
  const std::string added =
      add_place(read_text, 0, {.module = "Tarvik_Fuelflow", .gauge = "Tarvik_Fuelflow", .x = 900, .y = 247});
  // The same gauge added before the file's last comment, which the other program rewrote.
  const std::string ended = "// end of the main panel\n";
  const std::string ended_on_disk = "// end of the main panel, checked\n";
  const std::string added_before_end =
      add_place(read_text + ended, 0, {.module = "Tarvik_Fuelflow", .gauge = "Tarvik_Fuelflow", .x = 900, .y = 247});
  const std::string disk_with_gauge = disk + "gauge04=Tarvik_CHT_EGT!Tarvik_CHT_EGT, 1083, 247, 171, 169\n";
  const std::string read_with_end = read_text + ended;
  struct Case {
    const char* what;
    std::string_view before;          // the text the edit was made on
    std::string onto;                 // the file as the other program left it
    std::string after;                // the edit
    std::string made_again;           // on disk, or "" when left out
    std::vector<std::string> named;   // what the reason names
  };
  const std::vector<Case> cases = {
      {"a gauge moved whose line is as it was", read_text, disk, moved(read_text, 0, 58),
       replaced(disk, "   48,", "   58,"), {}},
      {"a gauge added after a line that changed", read_text, disk, added, disk + added.substr(read_text.size()), {}},
      {"a gauge added before a line that changed", read_with_end, read_text + ended_on_disk, added_before_end,
       read_text + added.substr(read_text.size()) + ended_on_disk, {}},
      {"a gauge added where a gauge was added on disk", read_text, disk_with_gauge, added, "",
       {"the edit that writes \"gauge04=Tarvik_Fuelflow!Tarvik_Fuelflow,", "where it adds its own, at line 14"}},
      {"a gauge moved whose line changed", read_text, disk, moved(read_text, 1, 400), "",
       {"gauge01=Tarvik_Attitude!Tarvik_Attitude, ", "320,  66, 256, 253\"", "line 10 changed on disk"}},
      {"a gauge removed, its window renumbered over a changed line", read_text, disk, remove_place(read_text, 0, 2), "",
       {"the edit of \"gauge03=Tarvik_Oil!Tarvik_Oil,", "line 14 changed on disk"}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    if (each.made_again.empty()) {
      try {
        replay_edit(each.before, each.after, each.onto);
        ADD_FAILURE() << "made again";
      } catch (const PanelEditError& left_out) {
        for (const std::string& named : each.named)
          EXPECT_NE(std::string(left_out.what()).find(named), std::string::npos) << left_out.what();
      }
    } else {
      EXPECT_EQ(replay_edit(each.before, each.after, each.onto), each.made_again);
    }
  }
}

TEST(EditReplay, TheEditsThatStillApplyAreMadeInTurnTheOthersSayWhy) {
  // Edits made one after another: the airspeed moved twice, the attitude
  // moved, a gauge added at the end of the window, the VSI moved.
  std::vector<std::string> steps = {read_text};
  steps.push_back(moved(steps.back(), 0, 58));
  steps.push_back(moved(steps.back(), 0, 68));
  steps.push_back(moved(steps.back(), 1, 400));
  steps.push_back(add_place(steps.back(), 0, {.module = "Tarvik_Fuelflow", .gauge = "Tarvik_Fuelflow", .x = 900,
                                              .y = 247, .width = 171, .height = 169}));
  steps.push_back(moved(steps.back(), 2, 600));
  // On disk meanwhile: the attitude moved, in CR LF line ends from line 9 on.
  const std::string disk = replaced(read_text, "320,  66, 256, 253\n", "330,  66, 256, 253\r\n");

  const ReplayedEdits replayed = replay_edits(steps, disk);
  ASSERT_EQ(replayed.left_out.size(), 1u);
  EXPECT_NE(replayed.left_out[0].find("\"gauge01=Tarvik_Attitude!Tarvik_Attitude,  320,  66, 256, 253\""),
            std::string::npos)
      << replayed.left_out[0];
  ASSERT_EQ(replayed.texts.size(), 5u);
  EXPECT_EQ(replayed.texts.front(), disk);
  const std::string added_line = steps[4].substr(steps[3].size());
  EXPECT_TRUE(added_line.starts_with("gauge04=Tarvik_Fuelflow!Tarvik_Fuelflow,")) << added_line;
  const std::string wanted = replaced(replaced(disk, "   48,", "   68,"), "592,  66", "600,  66") + added_line;
  EXPECT_EQ(replayed.texts.back(), wanted);
  // Each text a step of its own, from the file on disk on.
  EXPECT_EQ(replayed.texts[1], replaced(disk, "   48,", "   58,"));

  // Nothing changed on disk: every edit made again as it was.
  const ReplayedEdits unchanged = replay_edits(steps, read_text);
  EXPECT_TRUE(unchanged.left_out.empty());
  EXPECT_EQ(unchanged.texts, steps);
}

TEST(EditReplay, ARenumberingIsLeftOutWhereAGaugeAddedOnDiskWouldLeaveAGap) {
  // The airspeed removed: the gauges after it move down one number. On disk a
  // gauge was added after the blank line, not beside the renumbered lines.
  const std::string removed = remove_place(read_text, 0, 0);
  const std::string disk =
      replaced(read_text, "\n\n// Engine", "\n\ngauge04=Tarvik_Fuelflow!Tarvik_Fuelflow, 900, 428, 171, 169\n// Engine");
  try {
    replay_edit(read_text, removed, disk);
    ADD_FAILURE() << "made again";
  } catch (const PanelEditError& left_out) {
    EXPECT_NE(std::string(left_out.what()).find("window 00 would read 3 gauges, not 4"), std::string::npos)
        << left_out.what();
  }
}

}  // namespace edit_replay_test
}  // namespace bench::panels
