// What GET /api/panel tells of each window's keys as the file writes them:
// the value the reader reads from the line it reads, however the line is
// written.
#include "server/edit_json.h"

#include <gtest/gtest.h>

#include "model/windows1252.h"
#include "panels/panel_reader.h"

namespace bench::server {
namespace edit_json_test {

using Json = nlohmann::ordered_json;

TEST(EditJson, EachWindowKeyIsTheValueTheReaderReads) {
  const struct {
    std::string_view what;
    std::string text;
  } cases[] = {
      {"comments, spacing and a repeated key",
       "[Window Titles]\nWindow00 =\tMain  ; the big one\n[Window00]\nFILE = a.bmp // drawn\nfile=b.bmp\n"
       "ident=MAIN_PANEL\n"},
      // The CR next to the LF ends the line; the one before it is the value's.
      {"a line ending in CR CR LF", "[Window Titles]\r\nWindow00=Main\r\r\n[Window00]\r\nfile=a.bmp\r\r\nident=7\r\n"},
      {"a last line ending in CR", "[Window Titles]\r\nWindow00=Main\r\n[Window00]\r\nfile=a.bmp\r\nident=MAIN\r"},
  };
  for (const auto& key_case : cases) {
    SCOPED_TRACE(key_case.what);
    const panels::PanelWindow window = panels::read_panel(key_case.text, "panel.cfg").windows.at(0);
    const PanelEditing editing("panel.cfg", key_case.text);
    Json panel = {{"windows", Json::array({{{"number", 0}}})}};
    add_edit_fields(panel, &editing, std::nullopt);
    const Json& keys = panel["windows"][0]["keys"];
    EXPECT_EQ(keys["title"], model::windows_text_to_utf8(window.title));
    EXPECT_EQ(keys["file"], window.file);
    EXPECT_EQ(keys["ident"], window.ident);
  }
}

}  // namespace edit_json_test
}  // namespace bench::server
