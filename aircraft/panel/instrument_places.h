// Where the aircraft's main panel holds each instrument: boxes in the pixels
// of panel_background.bmp, which is also the window's design space. The
// background is painted with a recess behind each of these boxes, and
// panel.cfg places the gauges in them; a test holds the two together.
#pragma once

#include <string_view>

namespace aircraft {

inline constexpr int main_panel_width = 1660;
inline constexpr int main_panel_height = 700;

enum class CaseShape { round, rectangle };

struct InstrumentPlace {
  std::string_view module;  // the module's file name without ".gau", also its gauge's name
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  CaseShape shape = CaseShape::round;
};

// The flight instruments three quarters of their size, the engine and fuel
// instruments half; the turn coordinator's bitmap is taller than its case
// (its case fills the bottom 338 of its 400 rows), so its box starts higher.
// clang-format off
inline constexpr InstrumentPlace main_panel_places[] = {
    {"Tarvon_Airspeed",        48,   66, 256, 253},
    {"Tarvik_Attitude",        320,  66, 256, 253},
    {"Tarvik_Altimeter",       592,  66, 256, 253},
    {"Tarvik_TurnCoordinator", 48,  295, 256, 299},
    {"Tarvik_Annunciator",     320, 380, 256,  85, CaseShape::rectangle},
    {"Tarvik_VSI",             592, 341, 256, 253},
    {"Tarvik_EngineRPM",       900,  66, 171, 169},
    {"Tarvik_PropRPM",         1083, 66, 171, 169},
    {"Tarvik_Torque",          1266, 66, 171, 169},
    {"Tarvik_ManPRturbo",      1449, 66, 171, 169},
    {"Tarvik_Fuelflow",        900, 247, 171, 169},
    {"Tarvik_CHT_EGT",         1083, 247, 171, 169},
    {"Tarvik_Oil",             1266, 247, 171, 169},
    {"Tarvik_FuelQTY",         1449, 247, 171, 169},
    {"Tarvik_FuelSelector",    1449, 428, 171, 169},
};
// clang-format on

}  // namespace aircraft
