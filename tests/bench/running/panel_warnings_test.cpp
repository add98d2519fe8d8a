// The warnings of a laid-out panel: a table of small windows, each gauge's box
// as its line gives it, and what each must warn of (or not).
#include "running/panel_warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels/panel_reader.h"

namespace bench::panels {
namespace panel_warnings_test {

// Window00 of 200 x 100 holding `gauges` from line 5 on, each laid out at the
// box its line gives; gauges named "Missing" were not found, those without a
// size have none known, and those named "Margin" show only in the lower half
// of their box.
std::vector<running::PanelWarning> warnings_of(const std::string& gauges) {
  const PanelFile panel =
      read_panel("[Window Titles]\nWindow00=Main\n[Window00]\nsize_mm=200,100\n" + gauges, "panel.cfg");
  // The laid-out window keeps pointers to this window and to its places, so the panel has to stay
  // alive until the warnings are made.
  const PanelWindow& window = panel.windows.at(0);
  running::LaidOutWindow laid_out{&window, {200, 100}, {}};
  for (const GaugePlace& place : window.gauges) {
    // A line such as "gauge00=Missing!GPS, 0, 0" gives no size. Its gauge is then passed on with
    // neither box, and the box worked out below goes unused.
    const bool sized = place.width && place.height;
    const model::Box box = gauge_box(place, {1, 1});
    // A Margin line of 0, 20, 100, 60 shows only from y 50 to 80. Its full box crosses a gauge
    // ending at y 50, but what it shows merely touches that gauge, so no warning is due.
    const model::Box lower_half{box.x, box.y + box.height / 2, box.width, box.height / 2};
    laid_out.gauges.push_back({&place, sized ? std::optional(box) : std::nullopt,
                               sized && place.module == "Margin" ? std::optional(lower_half) : std::nullopt,
                               place.module == "Missing" ? "module not found" : ""});
  }
  return running::panel_warnings(std::span(&laid_out, 1));
}

TEST(PanelWarnings, WarnOfWhatIsMostLikelyASlipInTheLayout) {
  struct Case {
    std::string_view what;
    std::string gauges;
    std::vector<running::PanelWarning> warnings;
  };
  // Each expected warning holds the window's number, the gauge's number, the line in the file and
  // the text. In the overlap case, x 90 to 190 meets x 0 to 100 in a strip 10 pixels wide, past
  // the single pixel allowed as rounding. A gauge wholly inside another is accepted in either
  // order of drawing. In the last case gauge1 and gauge01 are the same number, so the later line
  // is the one warned of.
  const Case cases[] = {
      {"side by side, edges shared", "gauge00=A!A, 0, 0, 100, 100\ngauge01=B!B, 100, 0, 100, 100\n", {}},
      {"one pixel of overlap is rounding", "gauge00=A!A, 0, 0, 100, 100\ngauge01=B!B, 99, 0, 101, 100\n", {}},
      {"a gauge on another's face", "gauge00=Dial!Dial, 0, 0, 100, 100\ngauge01=Knob!Knob, 80, 80, 20, 20\n", {}},
      {"a face over a smaller gauge", "gauge00=Knob!Knob, 10, 10, 20, 20\ngauge01=Dial!Dial, 0, 0, 100, 100\n", {}},
      {"a transparent margin over another gauge", "gauge00=A!A, 0, 0, 100, 50\ngauge01=Margin!M, 0, 20, 100, 60\n",
       {}},
      {"a transparent margin past the window's edge", "gauge00=Margin!M, 0, -40, 100, 80\n", {}},
      {"two gauges overlapping",
       "gauge00=A!A, 0, 0, 100, 100\ngauge01=B!B, 90, 50, 100, 50\n",
       {{0, 1, 6, "gauge01 B!B at 90,50 size 100x50 overlaps gauge00 A!A (line 5) at 0,0 size 100x100"}}},
      {"wholly outside",
       "gauge00=A!A, 200, 0, 50, 50\ngauge01=B!B, -50, -50, 50, 50\n",
       {{0, 0, 5, "gauge00 A!A at 200,0 size 50x50 lies wholly outside its window (200x100): it is never seen"},
        {0, 1, 6, "gauge01 B!B at -50,-50 size 50x50 lies wholly outside its window (200x100): it is never seen"}}},
      {"partly outside",
       "gauge00=A!A, 180, 0, 50, 50\ngauge01=B!B, 0, -1, 50, 50\n",
       {{0, 0, 5, "gauge00 A!A at 180,0 size 50x50 lies partly outside its window (200x100)"},
        {0, 1, 6, "gauge01 B!B at 0,-1 size 50x50 lies partly outside its window (200x100)"}}},
      {"not found, its size unknown",
       "gauge00=Missing!GPS, 0, 0\n",
       {{0, 0, 5, "gauge00 Missing!GPS: module not found"}}},
      {"not found, and outside",
       "gauge00=Missing!GPS, 300, 0, 10, 10\n",
       {{0, 0, 5, "gauge00 Missing!GPS: module not found"},
        {0, 0, 5, "gauge00 Missing!GPS at 300,0 size 10x10 lies wholly outside its window (200x100): it is never "
                  "seen"}}},
      {"two lines with one number, by line",
       "gauge00=A!A, 0, 0, 10, 10\ngauge01=B!B, 300, 0, 10, 10\ngauge1=C!C, 20, 0, 10, 10\n",
       {{0, 1, 6, "gauge01 B!B at 300,0 size 10x10 lies wholly outside its window (200x100): it is never seen"},
        {0, 1, 7, "a second gauge01 in Window00 (the first at line 6); this line is not drawn"}}},
  };
  // The vectors are compared whole, so the order of the warnings counts as well as their content.
  // A failed case is named and the rest still run.
  for (const Case& c : cases) EXPECT_EQ(warnings_of(c.gauges), c.warnings) << c.what;
}

TEST(PanelWarnings, AreToldWithTheirFileAndLine) {
  EXPECT_EQ(running::warning_line("aircraft/panel.cfg", {0, 3, 12, "gauge03 A!A: module not found"}),
            "aircraft/panel.cfg:12: warning: gauge03 A!A: module not found");
}

}  // namespace panel_warnings_test
}  // namespace bench::panels
