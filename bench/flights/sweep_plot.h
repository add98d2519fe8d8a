// A sweep drawn as charts a designer reads at a glance: for each element
// that changes over the sweep, one row of two charts against the token, its
// callbacks' values on the left and where it is drawn on the right (a
// needle's angle, an icon's picture, a moving image's or sprite's shift and
// turn, a string's shown or hidden), with labelled ticks, and each finding
// shaded over the token values it covers and named.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "flights/sweep_findings.h"
#include "flights/token_sweep.h"

namespace bench::flights {

struct SweepPlotLabels {
  std::string title;       // the first line: module and what was swept
  std::string token_axis;  // "airspeed (knots)"
};

enum class PlotFormat { png, svg };

// The format the file's extension names (any case); throws OutputNameError
// for any other, so that a command can refuse the name before it sweeps.
PlotFormat plot_format(const std::filesystem::path& file);

// Writes PNG or SVG by the file's extension (.png, .svg). Throws
// std::runtime_error naming the file when it cannot be written or the
// extension is neither.
void plot_sweep(const Sweep& sweep, const std::vector<SweepFinding>& findings, const SweepPlotLabels& labels,
                const std::filesystem::path& file);

}  // namespace bench::flights
