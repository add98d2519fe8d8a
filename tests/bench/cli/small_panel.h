// The smallest panel file the command tests fly: a blue window of 120 x 100
// with the vertical speed indicator in its left 100 x 100.
#pragma once

#include <string_view>

namespace bench::testing {

constexpr std::string_view small_panel =
    "[Window Titles]\nWindow00=Main Panel\n\n[Window00]\nsize_mm=120,100\nbackground_color=0,0,255\n"
    "gauge00=Tarvik_VSI!Tarvik_VSI, 0, 0, 100, 100\n";

}  // namespace bench::testing
