// A live panel laid out anew from an edited panel file: the modules that
// stay keep their sessions, the new ones are opened, those gone are handed
// back to be closed, and each module's instances follow its places.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "module_builds.h"
#include "panels/panel_reader.h"
#include "running/live_panel.h"
#include "worker/open_module.h"

namespace bench::panels {
namespace live_panel_layout_test {

PanelFile panel_of(const std::string& gauges) {
  return read_panel("[Window Titles]\nWindow00=Main\n[Window00]\nsize_mm=800,400\n" + gauges, "panel.cfg");
}

TEST(LivePanelLayout, KeepsTheModulesThatStayOpensTheNewOnesAndHandsBackThoseGone) {
  std::vector<std::string> opened;
  running::LivePanel panel(panel_of("gauge00=Tarvon_Airspeed!Tarvon_Airspeed, 0, 0\ngauge01=Tarvik_VSI!Tarvik_VSI, 400, 0\n"),
                  {.panel_folder = std::filesystem::temp_directory_path() / ("no-folder-" + std::to_string(getpid())),
                   .gauge_folders = {testing::native_module("Tarvon_Airspeed").parent_path()},
                   .windows = running::AllWindows{},
                   .open = [&](const std::filesystem::path& module) {
                     opened.push_back(module.stem().string());
                     return worker::open_module(module, {.isolation = worker::Isolation::in_process});
                   }});
  panel.run_frames(1);
  const running::LiveModule* airspeed = panel.modules()[0].get();
  const host::ModuleSession* airspeed_session = airspeed->session.get();
  ASSERT_EQ(airspeed_session->live_instances(), 1);

  // The airspeed moved and shown twice, the VSI gone, the oil new.
  auto layout = panel.prepare_layout(panel_of("gauge00=Tarvon_Airspeed!Tarvon_Airspeed, 10, 20, 100, 100\n"
                                              "gauge01=Tarvik_Oil!Tarvik_Oil, 400, 0\n"
                                              "gauge02=Tarvon_Airspeed!Tarvon_Airspeed, 200, 20, 100, 100\n"),
                                     panel.module_files());
  EXPECT_EQ(opened, (std::vector<std::string>{"Tarvon_Airspeed", "Tarvik_VSI", "Tarvik_Oil"}));
  const auto closing = panel.take_layout(std::move(layout));
  ASSERT_EQ(closing.size(), 1u);
  EXPECT_EQ(closing[0]->description().gauge_name, "Tarvik_VSI");

  ASSERT_EQ(panel.modules().size(), 2u);
  EXPECT_EQ(panel.modules()[0].get(), airspeed);
  EXPECT_EQ(airspeed->session.get(), airspeed_session);
  EXPECT_EQ(airspeed->session->live_instances(), 2);
  EXPECT_EQ(panel.modules()[1]->name, "Tarvik_Oil");
  EXPECT_EQ(panel.modules()[1]->session->live_instances(), 1);
  ASSERT_EQ(panel.places().size(), 3u);
  EXPECT_EQ(panel.places()[2].box(), (model::Box{200, 20, 100, 100}));
  panel.run_frames(1);
  EXPECT_TRUE(std::all_of(panel.places().begin(), panel.places().end(), [](const running::LivePlace& place) { return place.shown(); }));

  // One place of the airspeed gone: one of its instances is killed, its session stays.
  panel.take_layout(panel.prepare_layout(panel_of("gauge00=Tarvon_Airspeed!Tarvon_Airspeed, 10, 20\n"
                                                  "gauge01=Tarvik_Oil!Tarvik_Oil, 400, 0\n"),
                                         panel.module_files()));
  EXPECT_EQ(airspeed->session.get(), airspeed_session);
  EXPECT_EQ(airspeed->session->live_instances(), 1);
  EXPECT_EQ(opened.size(), 3u);
}

TEST(LivePanelLayout, RefusesALayoutWithNoWindowToDraw) {
  running::LivePanel panel(panel_of(""), {.panel_folder = ".", .windows = running::AllWindows{}});
  EXPECT_THROW(panel.prepare_layout(read_panel("[Window Titles]\nWindow00=Main\n", "panel.cfg"), {}), running::PanelError);
}

}  // namespace live_panel_layout_test
}  // namespace bench::panels
