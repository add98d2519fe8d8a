/*
 * Draws the elements that change over a sweep as rows of two charts on one cairo surface, written
 * out as PNG or SVG. plot_sweep picks the elements, turns each into two Chart values (value_chart
 * for the left, placement_chart for the right) and hands both to draw_chart with the findings of
 * that element. Charts hold plain numbers and gaps and know nothing of cairo; draw_chart alone
 * scales them to the page. A series is matched to the token values by index, so its points must
 * stay in the order of the samples, with a gap entered for a missing value rather than the point
 * left out.
 */
#include "flights/sweep_plot.h"

#include <cairo-svg.h>
#include <cairo.h>
#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "model/unwritable_file.h"
#include "render/cairo_handles.h"
#include "render/output_extension.h"
#include "render/png_file.h"

namespace bench::flights {
namespace {

// With these margins the plotting area of a chart is 560 - 70 - 20 = 470 wide and 250 - 30 - 46 =
// 174 high; the tick labels, axis name and title are drawn in the margins.
constexpr double row_height = 250;
constexpr double chart_width = 560;
constexpr double title_height = 44;
constexpr double margin_left = 70, margin_right = 20, margin_top = 30, margin_bottom = 46;

// One entry of y per sample; an empty entry breaks the line there instead of standing for 0.
struct Series {
  std::string name;
  std::vector<std::optional<double>> y;
  bool joined = true;  // a line through the points; dots alone where a line would claim what was not seen
};

struct Chart {
  std::string title;
  std::vector<Series> series;
};

struct Colour {
  double red, green, blue;
};
constexpr Colour series_colours[] = {{0.12, 0.40, 0.75}, {0.85, 0.45, 0.05}, {0.20, 0.60, 0.25}};

// An infinite value or a nan becomes a gap, since one of them in a series would spoil the range
// and the scale of the whole chart.
std::optional<double> finite(double value) {
  return std::isfinite(value) ? std::optional(value) : std::nullopt;
}

// The first sample decides how many series there are. A later sample with fewer values leaves
// gaps, and an element without samples gives a chart with a title and no series.
Chart value_chart(const SweptElement& element) {
  static const char* const axis_names[] = {"x", "y", "rotation"};
  const size_t count = element.samples.empty() ? 0 : element.samples.front().values.size();
  Chart chart{.title = fmt::format("element {} {}: value", element.index + 1, model::kind_name(element.kind))};
  for (size_t axis = 0; axis < count; ++axis) {
    // A lone value is not called x. The index is held at 2, so a fourth value would reuse the last
    // name rather than read past the table.
    Series series{count == 1 ? "value" : axis_names[std::min<size_t>(axis, 2)], {}};
    for (const SweepSample& sample : element.samples)
      series.y.push_back(axis < sample.values.size() ? finite(sample.values[axis]) : std::nullopt);
    chart.series.push_back(std::move(series));
  }
  return chart;
}

// Runs `field` on the placement of each sample; it returns the number to plot, or nothing for a
// gap.
template <typename Field>
Series placement_series(const SweptElement& element, std::string name, Field field) {
  Series series{std::move(name), {}};
  for (const SweepSample& sample : element.samples) series.y.push_back(field(sample.placement));
  return series;
}

// A needle's angle counted on past a whole turn (each step the short way
// round), so that a needle turning several times, or across 0, draws one
// line rather than a sawtooth.
Series unwrapped_angles(const SweptElement& element) {
  Series series{"angle", {}};
  // last_seen is the angle as the sample gives it, counted the running total that is drawn: 350
  // followed by 10 adds a turn of 20 and draws 370. Both are kept over a gap, so the count goes on
  // from the last angle seen.
  std::optional<double> last_seen, counted;
  for (const SweepSample& sample : element.samples) {
    const std::optional<double>& angle = sample.placement.angle;
    if (angle && last_seen) {
      counted = *counted + short_turn(*last_seen, *angle);
    } else if (angle) {
      counted = *angle;
    }
    if (angle) last_seen = angle;
    series.y.push_back(angle ? counted : std::nullopt);
  }
  return series;
}

Chart placement_chart(const SweptElement& element, bool coarse) {
  const std::string prefix = fmt::format("element {} {}: ", element.index + 1, model::kind_name(element.kind));
  switch (element.kind) {
    case model::ElementKind::needle:
      if (coarse) {  // the short way round may be the wrong way: where it stood, and no more
        Series stood = placement_series(element, "angle", [](const render::Placement& p) { return p.angle; });
        // Dots keep the chart from showing a path between the angles that nobody observed.
        stood.joined = false;
        return {prefix + "angle (degrees), steps too coarse to follow", {std::move(stood)}};
      }
      return {prefix + "angle (degrees from up, turns counted on)", {unwrapped_angles(element)}};
    case model::ElementKind::icon:
      return {prefix + "picture shown (resource)", {placement_series(element, "picture", [](const render::Placement& p) {
                return p.picture ? std::optional<double>(*p.picture) : std::nullopt;
              })}};
    case model::ElementKind::moving_image:
    case model::ElementKind::sprite: {
      // A sprite shares the two shift series with a moving image and adds its turn as a third, on
      // the same scale although the units differ.
      const bool sprite = element.kind == model::ElementKind::sprite;
      Chart chart{prefix + (sprite ? "shift (pixels), turn (degrees)" : "shift (pixels)"),
                  {placement_series(element, "shift x", [](const render::Placement& p) { return finite(p.shift_x); }),
                   placement_series(element, "shift y", [](const render::Placement& p) { return finite(p.shift_y); })}};
      if (sprite)
        chart.series.push_back(
            placement_series(element, "turn", [](const render::Placement& p) { return finite(p.rotation); }));
      return chart;
    }
    // Hidden is plotted as 0 and not as a gap, so the line steps down where the element
    // disappears.
    default:
      return {prefix + "shown (1) or hidden (0)", {placement_series(element, "shown", [](const render::Placement& p) {
                return std::optional<double>(p.drawn ? 1.0 : 0.0);
              })}};
  }
}

// Ticks at 1, 2 or 5 times a power of ten, about `wanted` of them over [low, high].
std::vector<double> nice_ticks(double low, double high, int wanted) {
  // The step is the first of 1, 2, 5 or 10 times the power of ten that is not below the rough one.
  // For 0 to 100 and 6 wanted, rough is 16.7 and power 10, so the step is 20 and the ticks run 0,
  // 20 up to 100. A range of no width gives no ticks: the step becomes 0 and the first tick is not
  // a number, which ends the loop at once.
  const double rough = (high - low) / wanted;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = power * 10;
  for (double factor : {1.0, 2.0, 5.0}) {
    if (rough <= power * factor) {
      step = power * factor;
      break;
    }
  }
  std::vector<double> ticks;
  // The small tolerances keep a tick that belongs on either end when rounding puts it just
  // outside. A sum that comes out a hair away from 0 is stored as 0, or its label would read
  // something like 1e-17.
  for (double tick = std::ceil(low / step - 1e-9) * step; tick <= high + step * 1e-9; tick += step)
    ticks.push_back(std::abs(tick) < step * 1e-9 ? 0.0 : tick);
  return ticks;
}

// Six significant digits hide the rounding of the summed ticks: 0.30000000000000004 is written
// 0.3.
std::string tick_text(double value) {
  return fmt::format("{:.6g}", value);
}

struct Range {
  double low, high;
};

// Equal ends are moved apart by 1 each way, so that scaling never divides by 0 for a constant
// series. Otherwise 6 % is added at both ends: 0 to 100 becomes -6 to 106.
Range padded(double low, double high) {
  if (low == high) return {low - 1, high + 1};
  const double pad = (high - low) * 0.06;
  return {low - pad, high + pad};
}

// All series of a chart share this range. Low starts above high, and still being so after the
// loops means that no point had a value.
Range series_range(const Chart& chart) {
  double low = INFINITY, high = -INFINITY;
  for (const Series& series : chart.series)
    for (const auto& y : series.y)
      if (y) {
        low = std::min(low, *y);
        high = std::max(high, *y);
      }
  if (low > high) return {-1, 1};
  return padded(low, high);
}

// The alignments are fractions of the text's size: align_x 0 starts the text at x, 0.5 centres it
// and 1 ends it there; align_y 0 puts the baseline at y and 1 hangs the text below it. The size is
// measured with the font set at the time, so set the font size before calling.
void text_at(cairo_t* cr, double x, double y, const std::string& text, double align_x, double align_y) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  cairo_move_to(cr, x - extents.x_advance * align_x, y + extents.height * align_y);
  cairo_show_text(cr, text.c_str());
}

struct ChartPlace {
  double x, y, width, height;  // the plotting area inside the chart's margins
};

// Needs at least one token value, no series longer than token_values, and findings that belong to
// this element, with indices into token_values. Later strokes cover earlier ones, so the order is
// bands, grid, frame, lines, then rings.
void draw_chart(cairo_t* cr, const ChartPlace& area, const Chart& chart, const std::vector<double>& token_values,
                const std::vector<SweepFinding>& findings, const std::string& token_axis) {
  const Range x_range{token_values.front(), token_values.back()};
  const Range y_range = series_range(chart);
  // The first token value lies on the left edge and the last on the right; a sweep of one value is
  // put in the middle, where the formula would divide by 0.
  const auto to_x = [&](double token) {
    if (x_range.high == x_range.low) return area.x + area.width / 2;
    return area.x + (token - x_range.low) / (x_range.high - x_range.low) * area.width;
  };
  // Cairo's y grows downwards, so the value is measured up from the bottom edge.
  const auto to_y = [&](double value) {
    return area.y + area.height - (value - y_range.low) / (y_range.high - y_range.low) * area.height;
  };

  // Findings first, as bands behind the lines.
  for (const SweepFinding& finding : findings) {
    // A band reaches half a step past its first and last value, so a finding on a single value
    // still has a width. With 48 evenly spaced values a step is 470 / 47 = 10 wide, and a finding
    // over indices 3 to 5 is shaded 20 + 10 = 30 wide.
    const double half_step = token_values.size() > 1 ? std::abs(to_x(token_values[1]) - to_x(token_values[0])) / 2 : 2;
    const double left = std::min(to_x(token_values[finding.first]), to_x(token_values[finding.last])) - half_step;
    const double right = std::max(to_x(token_values[finding.first]), to_x(token_values[finding.last])) + half_step;
    const bool pinned = finding.kind == FindingKind::pinned;
    cairo_set_source_rgba(cr, pinned ? 0.95 : 0.90, pinned ? 0.75 : 0.15, pinned ? 0.20 : 0.15, 0.22);
    // Cut to the plotting area, because half a step at the first or last value would stick out
    // into the margin.
    cairo_rectangle(cr, std::max(left, area.x), area.y, std::min(right, area.x + area.width) - std::max(left, area.x),
                    area.height);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, pinned ? 0.60 : 0.75, pinned ? 0.40 : 0.05, 0.05);
    cairo_set_font_size(cr, 11);
    // The name is centred on the band but kept 30 from either side, so that a finding at the end
    // of the sweep does not push it out of the chart.
    text_at(cr, std::clamp((left + right) / 2, area.x + 30, area.x + area.width - 30), area.y + 4,
            std::string(finding_name(finding.kind)), 0.5, 1.0);
  }

  // Axes, grid and ticks.
  cairo_set_line_width(cr, 1);
  cairo_set_font_size(cr, 11);
  for (double tick : nice_ticks(x_range.low, x_range.high, 6)) {
    cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
    cairo_move_to(cr, to_x(tick) + 0.5, area.y);
    cairo_line_to(cr, to_x(tick) + 0.5, area.y + area.height);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    text_at(cr, to_x(tick), area.y + area.height + 6, tick_text(tick), 0.5, 1.0);
  }
  for (double tick : nice_ticks(y_range.low, y_range.high, 5)) {
    cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
    // Rounding and adding a half centres a line of width 1 on one row of pixels, so it is not
    // smeared over two in a PNG.
    cairo_move_to(cr, area.x, std::round(to_y(tick)) + 0.5);
    cairo_line_to(cr, area.x + area.width, std::round(to_y(tick)) + 0.5);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    text_at(cr, area.x - 6, to_y(tick), tick_text(tick), 1.0, 0.5);
  }
  cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
  cairo_rectangle(cr, area.x + 0.5, area.y + 0.5, area.width, area.height);
  cairo_stroke(cr);
  text_at(cr, area.x + area.width / 2, area.y + area.height + 24, token_axis, 0.5, 1.0);
  cairo_set_font_size(cr, 13);
  cairo_set_source_rgb(cr, 0.05, 0.05, 0.05);
  text_at(cr, area.x, area.y - 10, chart.title, 0.0, 0.0);

  // The series: lines through the values there are, a gap where there is none.
  cairo_save(cr);
  // From here to cairo_restore drawing is cut to the plotting area; a ring on the first or last
  // token value shows only its inner half.
  cairo_rectangle(cr, area.x, area.y, area.width, area.height);
  cairo_clip(cr);
  cairo_set_line_width(cr, 2);
  for (size_t s = 0; s < chart.series.size(); ++s) {
    const Colour colour = series_colours[s % std::size(series_colours)];
    cairo_set_source_rgb(cr, colour.red, colour.green, colour.blue);
    // False means that the next value starts a new line, so nothing is drawn across a gap.
    bool drawing = false;
    for (size_t i = 0; i < chart.series[s].y.size(); ++i) {
      const auto& y = chart.series[s].y[i];
      if (!y) {
        drawing = false;
        continue;
      }
      if (!chart.series[s].joined) {
        // Without a new sub-path cairo would join each dot to the one before it with a line.
        cairo_new_sub_path(cr);
        cairo_arc(cr, to_x(token_values[i]), to_y(*y), 2.5, 0, 2 * M_PI);
        continue;
      }
      if (drawing) cairo_line_to(cr, to_x(token_values[i]), to_y(*y));
      else cairo_move_to(cr, to_x(token_values[i]), to_y(*y));
      drawing = true;
    }
    // Stroking or filling also clears the path, so the next series starts from an empty one.
    if (chart.series[s].joined)
      cairo_stroke(cr);
    else
      cairo_fill(cr);
    if (chart.series.size() > 1) {  // a legend in the top right corner
      const double legend_y = area.y + 16 + 15 * s;
      cairo_move_to(cr, area.x + area.width - 90, legend_y);
      cairo_line_to(cr, area.x + area.width - 72, legend_y);
      cairo_stroke(cr);
      cairo_set_font_size(cr, 11);
      text_at(cr, area.x + area.width - 66, legend_y, chart.series[s].name, 0.0, 0.4);
    }
  }
  // The points a finding names, ringed on the chart of where the element is drawn.
  for (const SweepFinding& finding : findings) {
    if (finding.kind != FindingKind::jump && finding.kind != FindingKind::turns_back) continue;
    cairo_set_source_rgb(cr, 0.85, 0.05, 0.05);
    cairo_set_line_width(cr, 1.5);
    // Both ends of the finding are included. The rings follow the first series, and a point
    // without a value gets none.
    for (size_t i = finding.first; i <= finding.last && !chart.series.empty(); ++i) {
      if (const auto& y = chart.series.front().y[i]) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, to_x(token_values[i]), to_y(*y), 4.5, 0, 2 * M_PI);
      }
    }
    cairo_stroke(cr);
  }
  // Lifts the clip, which would otherwise hide the next chart drawn with this context.
  cairo_restore(cr);
}

}  // namespace

// The cast takes the result as a position in the list of extensions, so the list must stay in the
// order of PlotFormat.
PlotFormat plot_format(const std::filesystem::path& file) {
  return static_cast<PlotFormat>(render::expect_extension(file, "a plot file", {".png", ".svg"}));
}

void plot_sweep(const Sweep& sweep, const std::vector<SweepFinding>& findings, const SweepPlotLabels& labels,
                const std::filesystem::path& file) {
  // Pointers into sweep.elements, valid while the caller's sweep is.
  std::vector<const SweptElement*> shown;
  for (const SweptElement& element : sweep.elements)
    if (element_changes(element)) shown.push_back(&element);
  const double width = 2 * chart_width;
  // At least one row high, to leave room for the message when nothing changes: 44 + 250 = 294.
  const double height = title_height + std::max<size_t>(shown.size(), 1) * row_height;

  const bool svg = plot_format(file) == PlotFormat::svg;
  render::CairoSurface surface(
      svg ? cairo_svg_surface_create(file.c_str(), width, height)
          : cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height)));
  // Cairo reports a failed creation through the status of the surface it returns, not by a null
  // pointer.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(
        fmt::format("--plot {}: cannot be written: {}", file.string(), model::why_not_writable(file, errno)));
  {
    // The inner block ends the context before the surface is written and finished.
    render::CairoContext context(cairo_create(surface.get()));
    cairo_t* cr = context.get();
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    // A new RGB24 image is black, so the page is painted white first.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_font_size(cr, 16);
    text_at(cr, 12, 26, labels.title, 0.0, 0.0);
    if (shown.empty()) {
      cairo_set_font_size(cr, 13);
      text_at(cr, 12, title_height + 30, "no element changes over the sweep", 0.0, 0.0);
    }
    for (size_t row = 0; row < shown.size(); ++row) {
      const SweptElement& element = *shown[row];
      // Matched by the element's own index and not by the row, as elements that do not change have
      // no row.
      std::vector<SweepFinding> own;
      for (const SweepFinding& finding : findings)
        if (finding.element == element.index) own.push_back(finding);
      const double top = title_height + row * row_height + margin_top;
      const double plot_width = chart_width - margin_left - margin_right;
      const double plot_height = row_height - margin_top - margin_bottom;
      draw_chart(cr, {margin_left, top, plot_width, plot_height}, value_chart(element), sweep.token_values, own,
                 labels.token_axis);
      // One coarse step anywhere in the sweep is enough to show the whole angle as dots.
      const bool coarse = std::ranges::any_of(
          sweep.coarse_steps, [&](const CoarseStep& coarse) { return coarse.element == element.index; });
      draw_chart(cr, {chart_width + margin_left, top, plot_width, plot_height}, placement_chart(element, coarse),
                 sweep.token_values, own, labels.token_axis);
    }
  }
  // An SVG surface writes to its file itself; the image exists only in memory until it is written
  // here.
  if (!svg) {
    try {
      render::write_png_file(surface.get(), file);
    } catch (const std::exception& error) {
      throw std::runtime_error(fmt::format("--plot: {}", error.what()));
    }
  }
  // Finishing makes cairo write out what is left of an SVG, so a write error such as a full disk
  // may show in the status only after this call.
  cairo_surface_finish(surface.get());
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(fmt::format("--plot {}: cannot be written", file.string()));
}

}  // namespace bench::flights
