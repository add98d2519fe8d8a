// The layout editor's API on the real `gauge-bench serve`: edits of a panel
// file in a folder of the test's own, undo and redo, the diff and the save,
// and the file changed on disk while the server runs.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <set>
#include <thread>

#include "module_builds.h"
#include "served_panel.h"

namespace bench::testing {
namespace layout_api_test {

const std::string two_gauges = R"(// A panel to edit
[Window Titles]
Window00=Main

[Window00]
size_mm=800,400
background_color=10,10,60
gauge00=Tarvon_Airspeed!Tarvon_Airspeed, 10, 20, 200, 200   // left
gauge01=Tarvik_VSI!Tarvik_VSI, 300, 20, 200
)";

// Binary, so the comparison is byte for byte. A file that cannot be opened reads as empty.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Written whole and renamed over the file, as an editor saves.
void replace_file(const std::filesystem::path& path, const std::string& text) {
  auto next = path;
  next += ".next";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the rename. The new file lies in the same folder, so the rename swaps it in whole and a reader
  // sees either the old text or the new.
  std::ofstream(next, std::ios::binary) << text;
  std::filesystem::rename(next, path);
}

// A panel folder of the test's own, served with the native modules.
class EditedPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process and the test's name make the folder its own, so tests can run at the same time.
    folder_ = std::filesystem::temp_directory_path() /
              fmt::format("layout-api-{}-{}", getpid(), ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process id can come round again, so whatever an earlier run left under this name is
    // cleared first.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // Written and closed before the server is started on it.
    std::ofstream(panel_file(), std::ios::binary) << two_gauges;
    served_ = std::make_unique<ServedPanel>(std::vector<std::string>{
        panel_file().string(), "--gauges", native_module("Tarvon_Airspeed").parent_path().string()});
  }
  void TearDown() override {
    // The server goes first, so that the folder is not taken away under it.
    served_.reset();
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path panel_file() const { return folder_ / "panel.cfg"; }
  ServedPanel& served() { return *served_; }
  // Asks the server anew each time. `id` is the index in the panel's list, which shifts when an
  // earlier place is removed. The result is a copy, since the panel it is taken from is gone when
  // this returns.
  Json place(size_t id) { return served().panel()["places"][id]; }
  // The server's worker processes by id. A set can be compared whole, and its order is what
  // std::includes and set_intersection need below.
  std::set<pid_t> workers() {
    const auto found = children_of(served().pid(), "gauge-worker");
    return {found.begin(), found.end()};
  }
  std::set<std::string> files_in_folder() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) names.insert(entry.path().filename().string());
    return names;
  }

  std::filesystem::path folder_;
  std::unique_ptr<ServedPanel> served_;
};

TEST_F(EditedPanel, TellsEachPlaceInTheFilesUnitsAndEachWindowsKeysAsWritten) {
  const Json panel = served().panel();
  EXPECT_EQ(panel["file"], panel_file().string());
  // Compared as a whole object, so a key added to the edit state has to be added here too.
  EXPECT_EQ(panel["edit"], (Json{{"unsaved", false}, {"undo", 0}, {"redo", 0}, {"changed_on_disk", false}}));
  EXPECT_TRUE(panel["load_error"].is_null());
  EXPECT_EQ(panel["places"][0]["number"], 0);
  // Lines count from 1, and gauge00 is the eighth of two_gauges.
  EXPECT_EQ(panel["places"][0]["line"], 8);
  EXPECT_EQ(panel["places"][0]["place"], (Json{{"x", 10}, {"y", 20}, {"width", 200}, {"height", 200}}));
  // The line of gauge01 stops after its width, so the height is null and not a number worked out
  // for it.
  EXPECT_EQ(panel["places"][1]["place"], (Json{{"x", 300}, {"y", 20}, {"width", 200}, {"height", nullptr}}));
  const Json keys = panel["windows"][0]["keys"];
  EXPECT_EQ(keys["title"], "Main");
  // Keys come as the text in the file, "800,400" and not two numbers; a key the file does not have
  // is null.
  EXPECT_EQ(keys["size_mm"], "800,400");
  EXPECT_EQ(keys["background_color"], "10,10,60");
  EXPECT_TRUE(keys["file"].is_null());
  EXPECT_TRUE(keys["visible"].is_null());
}

// A move lays the gauge out again: its module keeps its worker, and the file's line changes only there.
TEST_F(EditedPanel, MovesAGaugeWithoutRestartingItsModuleAndUndoesAndRedoesIt) {
  const std::set<pid_t> before = workers();
  // One worker for each of the two modules.
  ASSERT_EQ(before.size(), 2u);
  const uint64_t generation_frame = served().state()["frame"].get<uint64_t>();
  std::atomic<bool> streaming = false;
  std::atomic<bool> told = false;
  // Follows the events as a page would, on a thread of its own because the call lasts until its
  // callback returns false, here once a panel event has come.
  std::thread page([&] {
    served().follow_events([&](const std::string& received) {
      streaming = true;
      told = received.find("event: panel") != std::string::npos;
      return !told;
    });
  });
  // The edit waits for the stream to be running, or its event could be sent before anyone
  // listened.
  ASSERT_TRUE(eventually([&] { return streaming.load(); }));
  // x and y are changed, width is not named and so stays, and the null takes the height off the
  // line: "10, 20, 200, 200" becomes "40, 60, 200".
  const Reply moved = served().ask("PATCH", "/api/places/0", R"({"x": 40, "y": 60, "height": null})");
  ASSERT_EQ(moved.status, 200) << moved.bytes;
  EXPECT_EQ(moved.body["id"], 0);
  EXPECT_EQ(moved.body["undo"], 1);
  EXPECT_EQ(place(0)["place"], (Json{{"x", 40}, {"y", 60}, {"width", 200}, {"height", nullptr}}));
  EXPECT_EQ(place(0)["box"]["x"], 40);
  EXPECT_TRUE(eventually([&] { return told.load(); }));
  // Joined only once `told` is set, since that is what ends the thread's loop.
  page.join();
  EXPECT_EQ(workers(), before);
  // Still the first load: the move did not load the module again.
  EXPECT_EQ(served().panel()["modules"][0]["loads"], 1);
  EXPECT_GT(served().next_state()["frame"].get<uint64_t>(), generation_frame);  // the clock went on

  const std::string diff = served().get("/api/panel/diff").bytes;
  EXPECT_NE(diff.find("-gauge00=Tarvon_Airspeed!Tarvon_Airspeed, 10, 20, 200, 200   // left"), std::string::npos)
      << diff;
  EXPECT_NE(diff.find("+gauge00=Tarvon_Airspeed!Tarvon_Airspeed, 40, 60, 200"), std::string::npos) << diff;
  // The other gauge's line must not be among those changed.
  EXPECT_EQ(diff.find("+gauge01"), std::string::npos) << diff;
  EXPECT_TRUE(served().panel()["edit"]["unsaved"]);

  const Reply undone = served().post("/api/undo", "");
  EXPECT_EQ(undone.status, 200);
  EXPECT_EQ(undone.body, (Json{{"undo", 0}, {"redo", 1}}));
  EXPECT_EQ(place(0)["place"]["x"], 10);
  // Undo brings back the text itself, spacing and comment included, so nothing is left to differ.
  EXPECT_EQ(served().get("/api/panel/diff").bytes, "");
  // The one step is already undone; with nothing further back the answer is 409 and not an empty
  // success. Redo does the same below.
  EXPECT_EQ(served().post("/api/undo", "").status, 409);
  EXPECT_EQ(served().post("/api/redo", "").body, (Json{{"undo", 1}, {"redo", 0}}));
  EXPECT_EQ(place(0)["place"]["x"], 40);
  EXPECT_EQ(served().post("/api/redo", "").status, 409);
  EXPECT_EQ(workers(), before);
  EXPECT_EQ(read_file(panel_file()), two_gauges);  // nothing is written before a save
}

TEST_F(EditedPanel, RefusesAnEditThatWouldMakeTheFileUnreadableAndChangesNothing) {
  const struct {
    const char* method;
    const char* path;
    const char* body;
    const char* said;
  } refused[] = {
      {"PATCH", "/api/places/0", R"({"width": -5})", "width"},
      {"PATCH", "/api/places/0", R"({"x": 99999})", "x"},
      {"PATCH", "/api/places/0", R"({"x": "left"})", "whole number"},
      {"PATCH", "/api/places/0", R"({"depth": 3})", "depth"},
      {"PATCH", "/api/places/0", R"({})", "x, y"},
      {"PATCH", "/api/places/7", R"({"x": 1})", "no place 7"},
      {"DELETE", "/api/places/7", "", "no place 7"},
      {"POST", "/api/places", R"({"window": 5, "module": "Tarvik_Oil", "gauge": "Tarvik_Oil", "x": 0, "y": 0})", "5"},
      {"POST", "/api/places", R"({"window": 0, "module": "Tarvik_Oil", "x": 0, "y": 0})", "gauge"},
      {"PATCH", "/api/windows/0", R"({"size_mm": "wide"})", "size_mm"},
      {"PATCH", "/api/windows/0", R"({"colour": "1,2,3"})", "colour"},
      {"PATCH", "/api/windows/3", R"({"visible": false})", "3"},
      {"DELETE", "/api/windows/0", "", "window"},  // the only window: nothing would be left to show
      {"POST", "/api/places/0/order", R"({"index": 9})", "9"},
      // A control character in a title, a file name or a gauge's names would
      // be written into the file as it is: refused, saying which field and where.
      {"PATCH", "/api/windows/0", R"({"title": "Main\u0000Day"})",
       R"("title" holds the control character U+0000 at character 5)"},
      {"PATCH", "/api/windows/0", R"({"title": "\u000bMain"})",
       R"("title" holds the control character U+000B at character 1)"},
      {"PATCH", "/api/windows/0", R"({"title": "Ma\u000cin"})", "U+000C at character 3"},
      {"PATCH", "/api/windows/0", R"({"title": "Main \u001b[2J"})", "U+001B at character 6"},
      {"PATCH", "/api/windows/0", R"({"title": "Main\t"})", "U+0009 at character 5"},
      {"PATCH", "/api/windows/0", R"({"title": "Main\u007f"})", "U+007F at character 5"},
      // Counted in characters, not bytes: the dash takes three.
      {"PATCH", "/api/windows/0", R"({"title": "Main \u2013 Day\u0085"})", "U+0085 at character 11"},
      {"PATCH", "/api/windows/0", R"({"file": "panel\u0000.bmp"})",
       R"("file" holds the control character U+0000 at character 6)"},
      {"PATCH", "/api/windows/0", R"({"file_1024": "panel.bmp\u0000"})", R"("file_1024" holds)"},
      {"POST", "/api/windows", R"({"title": "Radio\u001bstack"})", R"("title" holds the control character U+001B)"},
      {"POST", "/api/places", R"({"window": 0, "module": "Tarvik_Oil\u0000", "gauge": "Tarvik_Oil", "x": 0, "y": 0})",
       R"("module" holds the control character U+0000 at character 11)"},
  };
  for (const auto& request : refused) {
    const Reply reply = served().ask(request.method, request.path, request.body);
    EXPECT_EQ(reply.status, 400) << request.method << " " << request.path << " " << request.body;
    EXPECT_NE(reply.body.value("error", "").find(request.said), std::string::npos)
        << request.path << " " << request.body << ": " << reply.bytes;
  }
  // An edit from a page elsewhere is refused as any other change is.
  EXPECT_EQ(served().ask("PATCH", "/api/places/0", R"({"x": 1})", {{"Origin", "http://attacker.example"}}).status, 403);
  EXPECT_EQ(served().panel()["edit"]["undo"], 0);
  EXPECT_EQ(served().get("/api/panel/diff").bytes, "");
  EXPECT_EQ(read_file(panel_file()), two_gauges);
  // Text beyond ASCII that is no control character is written.
  EXPECT_EQ(served().ask("PATCH", "/api/windows/0", R"({"title": "Main \u2013 Day"})").status, 200);
}

// Adding a gauge of a module the panel does not hold starts its worker;
// removing it ends that worker, and the others keep theirs.
TEST_F(EditedPanel, AddsAndRemovesGaugesStartingAndEndingTheirWorkers) {
  const std::set<pid_t> before = workers();
  const Reply added = served().post(
      "/api/places", R"({"window": 0, "module": "Tarvik_Oil", "gauge": "Tarvik_Oil", "x": 520, "y": 20, "width": 150})");
  ASSERT_EQ(added.status, 200) << added.bytes;
  EXPECT_EQ(added.body["id"], 2);
  Json panel = served().panel();
  ASSERT_EQ(panel["places"].size(), 3u);
  EXPECT_EQ(panel["places"][2]["module"], "Tarvik_Oil");
  EXPECT_EQ(panel["places"][2]["number"], 2);
  EXPECT_EQ(panel["modules"].size(), 3u);
  std::set<pid_t> now = workers();
  EXPECT_EQ(now.size(), 3u);
  EXPECT_TRUE(std::includes(now.begin(), now.end(), before.begin(), before.end()));
  EXPECT_TRUE(eventually([&] {
    const Json state = served().state();
    return state["places"][2]["elements"].size() > 1;  // it runs its frames
  }));

  // Drawn first, it takes number 0 and the others move up one.
  const Reply first = served().post("/api/places/2/order", R"({"index": 0})");
  ASSERT_EQ(first.status, 200) << first.bytes;
  EXPECT_EQ(first.body["id"], 0);
  EXPECT_EQ(place(0)["module"], "Tarvik_Oil");
  ASSERT_EQ(served().post("/api/undo", "").status, 200);
  EXPECT_EQ(place(0)["module"], "Tarvon_Airspeed");

  ASSERT_EQ(served().ask("DELETE", "/api/places/0").status, 200);
  panel = served().panel();
  ASSERT_EQ(panel["places"].size(), 2u);
  EXPECT_EQ(panel["places"][0]["module"], "Tarvik_VSI");
  EXPECT_EQ(panel["places"][0]["number"], 0);  // renumbered
  EXPECT_EQ(panel["modules"].size(), 2u);
  ASSERT_TRUE(eventually([&] { return workers().size() == 2; }));
  now = workers();
  EXPECT_EQ(now.count(*std::next(before.begin())) + now.count(*before.begin()), 1u);

  // Undone, the airspeed is back in its place, with a worker of its own.
  ASSERT_EQ(served().post("/api/undo", "").status, 200);
  EXPECT_EQ(place(0)["module"], "Tarvon_Airspeed");
  EXPECT_EQ(workers().size(), 3u);
}

TEST_F(EditedPanel, ChangesAddsAndRemovesWindowsByTheirKeys) {
  // The null names a key the window does not have, which is no error.
  Reply reply = served().ask("PATCH", "/api/windows/0", R"({"size_mm": "900,500", "visible": false, "ident": null})");
  ASSERT_EQ(reply.status, 200) << reply.bytes;
  Json window = served().panel()["windows"][0];
  // The width is worked out anew from the edited key, while the key itself keeps the text it was
  // given.
  EXPECT_EQ(window["width"], 900);
  EXPECT_EQ(window["keys"]["size_mm"], "900,500");
  // The request says false; the file's form of it is "0".
  EXPECT_EQ(window["keys"]["visible"], "0");

  reply = served().post("/api/windows", R"({"title": "Radio stack", "size_mm": "300,100", "window_size_ratio": 0.5})");
  ASSERT_EQ(reply.status, 200) << reply.bytes;
  EXPECT_EQ(reply.body["number"], 1);
  Json panel = served().panel();
  ASSERT_EQ(panel["windows"].size(), 2u);
  EXPECT_EQ(panel["windows"][1]["title"], "Radio stack");
  // A number in the request is written to the file as text.
  EXPECT_EQ(panel["windows"][1]["keys"]["window_size_ratio"], "0.5");

  reply = served().post(
      "/api/places", R"({"window": 1, "module": "Tarvon_Airspeed", "gauge": "Tarvon_Airspeed", "x": 0, "y": 0})");
  ASSERT_EQ(reply.status, 200) << reply.bytes;
  // The gauge in the new window is of a module already loaded, so there are three places but still
  // two modules.
  EXPECT_EQ(served().panel()["modules"].size(), 2u);  // one module, two places

  // The window takes the place inside it along, which brings the places back to two.
  ASSERT_EQ(served().ask("DELETE", "/api/windows/1").status, 200);
  panel = served().panel();
  EXPECT_EQ(panel["windows"].size(), 1u);
  EXPECT_EQ(panel["places"].size(), 2u);
  // The window's change, its addition, the gauge's addition and the window's removal: four steps.
  // The removal is one, though a place went with it.
  EXPECT_EQ(panel["edit"]["undo"], 4);
}

TEST_F(EditedPanel, SavesOnlyItsOwnFileKeepingTheOldOneAsItsBackup) {
  ASSERT_EQ(served().ask("PATCH", "/api/places/1", R"({"x": 310})").status, 200);
  // A request cannot name where to write.
  const Reply saved = served().post("/api/panel/save?file=" + (folder_ / "elsewhere.cfg").string(),
                                    R"({"file": "../elsewhere.cfg"})");
  ASSERT_EQ(saved.status, 200) << saved.bytes;
  EXPECT_EQ(saved.body["written"], true);
  EXPECT_EQ(saved.body["file"], panel_file().string());
  EXPECT_EQ(saved.body["backup"], panel_file().string() + ".bak");
  // The backup is the file as it was before this save.
  EXPECT_EQ(read_file(folder_ / "panel.cfg.bak"), two_gauges);
  std::string expected = two_gauges;
  // The search finds "300, 20" but only its first three characters are replaced, giving "310, 20,
  // 200". The rest of the file, comments and spacing too, has to be as it was.
  expected.replace(expected.find("300, 20"), 3, "310");
  EXPECT_EQ(read_file(panel_file()), expected);
  // Neither the file named in the request nor a temporary one may be left in the folder.
  EXPECT_EQ(files_in_folder(), (std::set<std::string>{"panel.cfg", "panel.cfg.bak"}));
  EXPECT_FALSE(served().panel()["edit"]["unsaved"]);
  EXPECT_EQ(served().get("/api/panel/diff").bytes, "");

  // Saved again with nothing edited, nothing is written.
  const Reply again = served().post("/api/panel/save", "");
  EXPECT_EQ(again.body["written"], false);
  // A second write would have copied the saved text over the backup, and the original would be
  // lost.
  EXPECT_EQ(read_file(folder_ / "panel.cfg.bak"), two_gauges);
}

// The file changed on disk between its read and the save: the save is
// refused and the file stays as the other program wrote it.
TEST_F(EditedPanel, RefusesToSaveOverAFileChangedOnDisk) {
  ASSERT_EQ(served().ask("PATCH", "/api/places/1", R"({"x": 310})").status, 200);
  const std::string theirs = two_gauges + "gauge02=Tarvik_Oil!Tarvik_Oil, 520, 20\n";
  replace_file(panel_file(), theirs);
  // With edits of its own, the server only notes the change.
  ASSERT_TRUE(eventually([&] { return served().panel()["edit"]["changed_on_disk"] == true; }));
  EXPECT_EQ(served().panel()["places"].size(), 2u);
  const Reply saved = served().post("/api/panel/save", "");
  EXPECT_EQ(saved.status, 409) << saved.bytes;
  EXPECT_TRUE(saved.body.contains("error"));
  EXPECT_EQ(read_file(panel_file()), theirs);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "panel.cfg.bak"));

  // Read again, the edit is made again on their file, and undo takes back
  // only the edit: never their gauge.
  const Reply reloaded = served().post("/api/panel/reload", "");
  ASSERT_EQ(reloaded.status, 200) << reloaded.bytes;
  EXPECT_EQ(reloaded.body["replayed"], 1);
  EXPECT_EQ(reloaded.body["left_out"], Json::array());
  EXPECT_EQ(served().panel()["places"].size(), 3u);
  EXPECT_EQ(place(1)["place"]["x"], 310);
  EXPECT_EQ(served().panel()["edit"]["changed_on_disk"], false);
  EXPECT_EQ(served().panel()["edit"]["unsaved"], true);
  ASSERT_EQ(served().post("/api/undo", "").status, 200);
  EXPECT_EQ(served().panel()["places"].size(), 3u);
  EXPECT_EQ(place(1)["place"]["x"], 300);
  EXPECT_EQ(served().post("/api/undo", "").status, 409);
  EXPECT_EQ(served().panel()["places"].size(), 3u);

  // Saved, their file with the edit made again.
  ASSERT_EQ(served().post("/api/redo", "").status, 200);
  ASSERT_EQ(served().post("/api/panel/save", "").status, 200);
  std::string expected = theirs;
  expected.replace(expected.find("300, 20"), 3, "310");
  EXPECT_EQ(read_file(panel_file()), expected);
  EXPECT_EQ(read_file(folder_ / "panel.cfg.bak"), theirs);
}

// Edited on disk with nothing edited in the bench: read again without a
// restart, the modules that stay keeping their workers; a broken file is
// shown with its line, and the layout before stays.
TEST_F(EditedPanel, ReadsTheFileAgainWhenItChangesOnDisk) {
  const std::set<pid_t> before = workers();
  std::atomic<int> told = -1;
  std::atomic<bool> done = false;
  std::thread page([&] {
    served().follow_events([&](const std::string& received) {
      size_t count = 0;
      for (size_t at = received.find("event: panel"); at != std::string::npos; at = received.find("event: panel", at + 1))
        ++count;
      told = static_cast<int>(count);
      return !done;
    });
  });

  ASSERT_TRUE(eventually([&] { return told.load() == 0; }));  // the page follows the stream
  std::string edited = two_gauges;
  edited.replace(edited.find("Tarvik_VSI!Tarvik_VSI, 300"), 26, "Tarvik_Oil!Tarvik_Oil, 333");
  replace_file(panel_file(), edited);
  ASSERT_TRUE(eventually([&] { return place(1)["module"] == "Tarvik_Oil"; }));
  EXPECT_TRUE(eventually([&] { return told.load() >= 1; }));
  Json panel = served().panel();
  EXPECT_EQ(panel["places"][1]["place"]["x"], 333);
  EXPECT_EQ(panel["modules"][0]["name"], "Tarvon_Airspeed");
  EXPECT_EQ(panel["modules"][0]["loads"], 1);
  EXPECT_EQ(panel["edit"]["unsaved"], false);
  ASSERT_TRUE(eventually([&] { return workers().size() == 2; }));
  const std::set<pid_t> after = workers();
  std::vector<pid_t> kept;
  std::ranges::set_intersection(before, after, std::back_inserter(kept));
  EXPECT_EQ(kept.size(), 1u);  // the airspeed's worker; the VSI's ended and the oil's started

  std::string broken = edited;
  broken.replace(broken.find(", 333"), 5, ", abc");
  replace_file(panel_file(), broken);
  ASSERT_TRUE(eventually([&] { return !served().panel()["load_error"].is_null(); }));
  panel = served().panel();
  EXPECT_EQ(panel["load_error"]["file"], panel_file().string());
  EXPECT_EQ(panel["load_error"]["line"], 9);
  EXPECT_GT(panel["load_error"]["column"].get<int>(), 1);
  EXPECT_NE(panel["load_error"]["message"].get<std::string>().find("abc"), std::string::npos) << panel["load_error"];
  EXPECT_EQ(panel["places"][1]["module"], "Tarvik_Oil");  // the last good layout stays
  EXPECT_EQ(panel["places"][1]["place"]["x"], 333);
  EXPECT_EQ(served().post("/api/panel/reload", "").status, 400);

  replace_file(panel_file(), two_gauges);
  ASSERT_TRUE(eventually([&] { return served().panel()["load_error"].is_null(); }));
  EXPECT_EQ(place(1)["module"], "Tarvik_VSI");
  done = true;
  page.join();
}

TEST_F(EditedPanel, OffersEveryModuleOfItsFoldersDrawnAndThePanelFoldersBitmaps) {
  const Reply palette = served().get("/api/palette");
  ASSERT_EQ(palette.status, 200) << palette.bytes;
  // A lower bound, so that adding a module does not break the test.
  ASSERT_GE(palette.body.size(), 17u);
  Json airspeed;
  for (const Json& entry : palette.body) {
    if (entry["module"] == "Tarvon_Airspeed") airspeed = entry;
  }
  // Still null if no entry matched; stopping here keeps the lookups below from running on nothing.
  ASSERT_FALSE(airspeed.is_null()) << palette.bytes;
  EXPECT_EQ(airspeed["gauges"], Json::array({"Tarvon_Airspeed"}));
  EXPECT_EQ(airspeed["width"], 342);
  EXPECT_EQ(airspeed["height"], 338);
  // The address is taken from the entry itself, so this also shows that the palette's links lead
  // somewhere.
  const Reply picture = served().get(airspeed["picture"].get<std::string>());
  EXPECT_EQ(picture.status, 200);
  // The first four bytes of the PNG signature. The escape ends at 89, since P is not a hexadecimal
  // digit.
  EXPECT_TRUE(picture.bytes.starts_with("\x89PNG"));
  EXPECT_EQ(served().get("/api/palette/Nothing.png").status, 404);

  // The folder holds only panel.cfg at first, and that is not a bitmap.
  EXPECT_EQ(served().get("/api/panel/bitmaps").body, Json::array());
  // Added while the server runs, so the folder has to be looked at again for each request. The
  // extension is in capitals on purpose: it counts all the same, and the name comes back as
  // written, while notes.txt is left out.
  std::ofstream(folder_ / "Radio.BMP") << "BM";
  std::ofstream(folder_ / "notes.txt") << "text";
  EXPECT_EQ(served().get("/api/panel/bitmaps").body, Json::array({"Radio.BMP"}));
}

}  // namespace layout_api_test
}  // namespace bench::testing
