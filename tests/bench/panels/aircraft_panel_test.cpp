// The aircraft's panel files place every instrument on the recess its
// painted background holds for it, and the display in a window of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "aircraft/panel/instrument_places.h"
#include "panels/panel_reader.h"

namespace bench::panels {
namespace aircraft_panel_test {

// Reads a panel file and holds it against the table main_panel_places, index by index, so the
// gauges of the first window must stand in the file in the table's order as well as at its
// coordinates. The test calls it twice with the same table: the two panel files may differ there
// only in the airspeed module, whose name the caller passes. A failed ASSERT leaves only this
// function, so the second file is still checked.
void expect_places(const std::filesystem::path& panel_file, std::string_view airspeed_module) {
  const PanelFile panel = read_panel_file(panel_file);
  EXPECT_EQ(panel.notes, std::vector<std::string>{}) << panel_file;
  // windows[0] and windows[1] are indexed below, so a wrong count has to end the function here.
  ASSERT_EQ(panel.windows.size(), 2u) << panel_file;
  const PanelWindow& main = panel.windows[0];
  EXPECT_TRUE(main.is_main_panel());
  EXPECT_EQ(main.file, "panel_background.bmp");
  EXPECT_EQ(main.size_mm, (DesignSize{aircraft::main_panel_width, aircraft::main_panel_height}));
  ASSERT_EQ(main.gauges.size(), std::size(aircraft::main_panel_places)) << panel_file;
  for (size_t index = 0; index < main.gauges.size(); ++index) {
    const aircraft::InstrumentPlace& painted = aircraft::main_panel_places[index];
    // For panel.wheeled the table's Tarvon_Airspeed is expected as Tarvon_AirspeedWheeled; the
    // other modules keep the table's name.
    const std::string module(painted.module == "Tarvon_Airspeed" ? airspeed_module : painted.module);
    const GaugePlace& place = main.gauges[index];
    EXPECT_EQ(place.module, module) << panel_file << " gauge " << index;
    EXPECT_EQ(place.gauge, module) << panel_file << " gauge " << index;
    EXPECT_EQ(place.x, painted.x) << module;
    EXPECT_EQ(place.y, painted.y) << module;
    EXPECT_EQ(place.width, painted.width) << module;
    EXPECT_EQ(place.height, painted.height) << module;
  }
  const PanelWindow& display = panel.windows[1];
  ASSERT_EQ(display.gauges.size(), 1u);
  EXPECT_EQ(display.gauges[0].module, "Pelmora_MDbckgrnd");
}

TEST(AircraftPanel, PlacesEachInstrumentOnItsPaintedRecess) {
  expect_places(std::filesystem::path(GAUGE_AIRCRAFT_FOLDER) / "panel" / "panel.cfg", "Tarvon_Airspeed");
  expect_places(std::filesystem::path(GAUGE_AIRCRAFT_FOLDER) / "panel.wheeled" / "panel.cfg", "Tarvon_AirspeedWheeled");
}

}  // namespace aircraft_panel_test
}  // namespace bench::panels
