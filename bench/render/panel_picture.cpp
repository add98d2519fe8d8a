/*
 * Assembles finished gauge pictures into larger sheets: a labelled grid, a window with its gauges
 * in their boxes, a row for comparison, and a screen with windows over a landscape. Each compose
 * function makes its own image, paints the ground, and then sets the pictures down in the order
 * given, so later ones cover earlier ones where they overlap. Pictures that must fit a box go
 * through paint_stretched(), and gauges without a picture get a crossed placeholder. All text
 * passes through text_layout(), which takes Windows-1252 and hands Pango UTF-8.
 */
#include "render/panel_picture.h"

#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "model/windows1252.h"

namespace bench::render {
namespace {

constexpr int columns = 5;
// Both the border of a sheet and the gap between its pictures.
constexpr int margin = 24;
// Room kept below the picture for its name; compose_panel() counts it into the row height.
constexpr int label_height = 28;
constexpr int placeholder_width = 342;  // the size of most gauges
constexpr int placeholder_height = 338;
constexpr double panel_grey = 0.17;

struct Size {
  int width;
  int height;
};

// A gauge without a picture still takes up a cell, so its placeholder has room in the grid.
Size size_of(const PanelGauge& gauge) {
  return gauge.picture ? Size{gauge.picture->width(), gauge.picture->height()}
                       : Size{placeholder_width, placeholder_height};
}

using Layout = std::unique_ptr<PangoLayout, decltype(&g_object_unref)>;

// `text` set in DejaVu Sans of `size` pixels; lines longer than `wrap_width` (when positive) are wrapped.
Layout text_layout(cairo_t* context, const std::string& text, double size, int wrap_width = 0) {
  Layout layout(pango_cairo_create_layout(context), g_object_unref);
  std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)> font(
      pango_font_description_from_string("DejaVu Sans"), pango_font_description_free);
  // An absolute size is in device units, not points, so the text does not change with the font
  // resolution.
  pango_font_description_set_absolute_size(font.get(), size * PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), font.get());
  const std::string utf8 = model::windows_text_to_utf8(text);
  pango_layout_set_text(layout.get(), utf8.c_str(), static_cast<int>(utf8.size()));
  if (wrap_width > 0) {
    pango_layout_set_width(layout.get(), wrap_width * PANGO_SCALE);
    // Lines break between words, and inside a word only when it is too wide by itself.
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
  }
  return layout;
}

void paint_label(cairo_t* context, const std::string& text, double centre_x, double top, double size, double grey) {
  const Layout layout = text_layout(context, text, size);
  int width = 0;
  int height = 0;
  pango_layout_get_pixel_size(layout.get(), &width, &height);
  cairo_set_source_rgb(context, grey, grey, grey);
  // The current point becomes the layout's top-left corner, so half the measured width is taken
  // off to centre the text.
  cairo_move_to(context, centre_x - width / 2.0, top);
  pango_cairo_show_layout(context, layout.get());
}

// A crossed red frame over the box, its label in the middle on a dark ground.
void paint_placeholder(cairo_t* context, const model::Box& box, const std::vector<std::string>& label) {
  // One hundredth of the shorter side, kept between 1 and 3: a 150 x 200 box gets 1.5, a 342 x 338
  // box gets 3.
  const double line_width = std::clamp(std::min(box.width, box.height) / 100.0, 1.0, 3.0);
  cairo_save(context);
  // Clipping keeps a label too big for a small box from spilling over its neighbours;
  // cairo_restore() lifts it.
  cairo_rectangle(context, box.x, box.y, box.width, box.height);
  cairo_clip(context);
  cairo_set_source_rgba(context, 0.35, 0.04, 0.04, 0.55);
  cairo_paint(context);
  cairo_set_source_rgb(context, 0.85, 0.15, 0.15);
  cairo_set_line_width(context, line_width);
  // A stroke lies half on each side of its path, so the frame is drawn half a line inward to keep
  // its full width within the clip.
  const double inset = line_width / 2;
  cairo_rectangle(context, box.x + inset, box.y + inset, box.width - line_width, box.height - line_width);
  cairo_move_to(context, box.x, box.y);
  cairo_line_to(context, box.x + box.width, box.y + box.height);
  cairo_move_to(context, box.x + box.width, box.y);
  cairo_line_to(context, box.x, box.y + box.height);
  cairo_stroke(context);

  std::string text;
  for (const std::string& line : label) text += (text.empty() ? "" : "\n") + line;
  // Scaled to the box but held between 7 and 18 pixels: a 112 x 100 box gives the smaller of 12.5
  // and 8, so 8.
  const double size = std::clamp(std::min(box.height / 8.0, box.width / 14.0), 7.0, 18.0);
  // Kept at 1 or more because text_layout() takes 0 as no wrapping, which a box 8 pixels wide
  // would otherwise ask for.
  const int wrap_width = std::max(1, box.width - 8);
  const Layout layout = text_layout(context, text, size, wrap_width);
  int width = 0;
  int height = 0;
  pango_layout_get_pixel_size(layout.get(), &width, &height);
  // Pango centres the lines within the wrap width, so the layout starts at the left edge of that
  // column and not at the text itself.
  const double left = box.x + (box.width - wrap_width) / 2.0;
  const double top = box.y + (box.height - height) / 2.0;
  cairo_set_source_rgba(context, 0.1, 0.02, 0.02, 0.85);
  // The dark ground follows the measured text, with 3 pixels to spare at the sides and 2 above and
  // below. It shares its middle with the wrap column, so the two line up.
  cairo_rectangle(context, box.x + (box.width - width) / 2.0 - 3, top - 2, width + 6, height + 4);
  cairo_fill(context);
  cairo_set_source_rgb(context, 1.0, 0.88, 0.88);
  cairo_move_to(context, left, top);
  pango_cairo_show_layout(context, layout.get());
  cairo_restore(context);
}

// `picture` stretched into `box`, filtered where it is scaled. The part of
// the box that lies on the canvas is stretched apart and set down whole, so
// that a picture looks the same in every box of one size, wherever the box
// stands.
void paint_stretched(cairo_t* context, const GaugeImage& picture, const model::Box& box) {
  cairo_surface_t* canvas = cairo_get_target(context);
  const int left = std::max(box.x, 0);
  const int top = std::max(box.y, 0);
  // Added in 64 bits so that a box far to the right cannot overflow before it is cut to the
  // canvas.
  const int right = std::min<int64_t>(int64_t{box.x} + box.width, cairo_image_surface_get_width(canvas));
  const int bottom = std::min<int64_t>(int64_t{box.y} + box.height, cairo_image_surface_get_height(canvas));
  // A box that is empty or wholly off the canvas leaves nothing to paint, and the image made below
  // needs a positive size.
  if (right <= left || bottom <= top) return;
  // At its own size the picture is copied pixel for pixel, without filtering.
  if (box.width == picture.width() && box.height == picture.height()) {
    cairo_set_source_surface(context, picture.surface(), box.x, box.y);
    cairo_paint(context);
    return;
  }
  GaugeImage stretched(right - left, bottom - top);
  {
    CairoContext scaling(cairo_create(stretched.surface()));
    // Moves the visible part to the origin: a box at x -30 has left 0, so the picture starts at
    // -30 and its first 30 columns fall away. This comes before the scaling so that the offset
    // counts canvas pixels, not picture pixels.
    cairo_translate(scaling.get(), box.x - left, box.y - top);
    cairo_scale(scaling.get(), static_cast<double>(box.width) / picture.width(),
                static_cast<double>(box.height) / picture.height());
    cairo_set_source_surface(scaling.get(), picture.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(scaling.get()), CAIRO_FILTER_GOOD);
    // Samples beyond the picture's edge repeat its outermost pixels; otherwise the filter would
    // mix in transparency and fade the border.
    cairo_pattern_set_extend(cairo_get_source(scaling.get()), CAIRO_EXTEND_PAD);
    cairo_paint(scaling.get());
  }
  cairo_set_source_surface(context, stretched.surface(), left, top);
  cairo_paint(context);
}

}  // namespace

GaugeImage compose_panel(const std::vector<PanelGauge>& gauges) {
  // At least one column even without gauges, since the count is a divisor below. The empty panel
  // is then a bare 48 x 48 square of margins.
  const int column_count = std::clamp(static_cast<int>(gauges.size()), 1, columns);
  // Rounded up: 7 gauges in 5 columns give (7 + 4) / 5 = 2 rows.
  const int row_count = std::max(1, static_cast<int>((gauges.size() + column_count - 1) / column_count));
  std::vector<int> column_widths(column_count, 0);
  std::vector<int> row_heights(row_count, 0);
  for (size_t index = 0; index < gauges.size(); ++index) {
    const Size size = size_of(gauges[index]);
    int& width = column_widths[index % column_count];
    int& height = row_heights[index / column_count];
    width = std::max(width, size.width);
    height = std::max(height, size.height + label_height);
  }
  // These lists hold one entry more than there are columns or rows, and the last is the panel's
  // full size, closing margin included: widths 100 and 200 give 24, 148, 372.
  std::vector<int> column_left{margin};
  for (int width : column_widths) column_left.push_back(column_left.back() + width + margin);
  std::vector<int> row_top{margin};
  for (int height : row_heights) row_top.push_back(row_top.back() + height + margin);

  GaugeImage panel(column_left.back(), row_top.back());
  CairoContext context(cairo_create(panel.surface()));
  cairo_t* canvas = context.get();
  cairo_set_source_rgb(canvas, panel_grey, panel_grey, panel_grey);
  cairo_paint(canvas);
  for (size_t index = 0; index < gauges.size(); ++index) {
    const int column = static_cast<int>(index) % column_count;
    const int row = static_cast<int>(index) / column_count;
    const Size size = size_of(gauges[index]);
    const double centre_x = column_left[column] + column_widths[column] / 2.0;
    // Whole pixels keep the picture from being resampled; an odd remainder puts it half a pixel
    // left of the centre.
    const int x = static_cast<int>(std::floor(centre_x - size.width / 2.0));
    // Pictures stand on a common line just above the names: in a row 366 high, a gauge 200 high
    // starts 366 - 28 - 200 = 138 below the row's top.
    const int y = row_top[row] + row_heights[row] - label_height - size.height;
    if (gauges[index].picture) {
      cairo_set_source_surface(canvas, gauges[index].picture->surface(), x, y);
      cairo_paint(canvas);
    } else {
      paint_placeholder(canvas, {x, y, size.width, size.height}, {"not drawn"});
    }
    paint_label(canvas, gauges[index].name, centre_x, y + size.height + 6, 15, 0.8);
  }
  return panel;
}

GaugeImage compose_window(const WindowDrawing& window) {
  GaugeImage picture(window.width, window.height);
  CairoContext context(cairo_create(picture.surface()));
  cairo_t* canvas = context.get();
  // A background picture takes precedence over a fill colour. With neither, or with the fill set
  // to the transparent colour, the ground stays transparent.
  if (window.background) {
    paint_stretched(canvas, *window.background, {0, 0, window.width, window.height});
  } else if (window.fill && *window.fill != gauge::bmp::transparent) {
    cairo_set_source_rgb(canvas, window.fill->red / 255.0, window.fill->green / 255.0, window.fill->blue / 255.0);
    cairo_paint(canvas);
  }
  for (const PlacedGauge& gauge : window.gauges) {
    if (gauge.picture) {
      paint_stretched(canvas, *gauge.picture, gauge.box);
    } else {
      paint_placeholder(canvas, gauge.box, gauge.label);
    }
  }
  return picture;
}

// Pictures are aligned at the top, and the titles share one line below the tallest. Every entry's
// picture pointer must be set, as it is followed without a check.
GaugeImage compose_side_by_side(std::span<const TitledPicture> pictures) {
  int width = margin;
  int height = 0;
  for (const TitledPicture& titled : pictures) {
    width += titled.picture->width() + margin;
    height = std::max(height, titled.picture->height());
  }
  GaugeImage sheet(width, margin + height + label_height + margin);
  CairoContext context(cairo_create(sheet.surface()));
  cairo_t* canvas = context.get();
  cairo_set_source_rgb(canvas, panel_grey, panel_grey, panel_grey);
  cairo_paint(canvas);
  int left = margin;
  for (const TitledPicture& titled : pictures) {
    cairo_set_source_surface(canvas, titled.picture->surface(), left, margin);
    cairo_paint(canvas);
    paint_label(canvas, titled.title, left + titled.picture->width() / 2.0, margin + height + 6, 15, 0.8);
    left += titled.picture->width() + margin;
  }
  return sheet;
}

// The landscape fills the canvas first, with the horizon at half the height, where the sky's
// gradient also ends. Windows follow in the order of the span, each stretched into its box and cut
// off at the screen's edges; transparent parts of a window let the landscape through.
GaugeImage compose_screen(int width, int height, std::span<const ScreenPlace> windows) {
  GaugeImage screen(width, height);
  CairoContext context(cairo_create(screen.surface()));
  cairo_t* canvas = context.get();
  // What lies beyond the panel: sky paling toward the horizon, then ground.
  CairoPattern sky(cairo_pattern_create_linear(0, 0, 0, height / 2.0));
  cairo_pattern_add_color_stop_rgb(sky.get(), 0, 0.27, 0.47, 0.75);
  cairo_pattern_add_color_stop_rgb(sky.get(), 1, 0.68, 0.80, 0.92);
  cairo_set_source(canvas, sky.get());
  cairo_rectangle(canvas, 0, 0, width, height / 2.0);
  cairo_fill(canvas);
  cairo_set_source_rgb(canvas, 0.42, 0.45, 0.30);
  cairo_rectangle(canvas, 0, height / 2.0, width, height - height / 2.0);
  cairo_fill(canvas);
  for (const ScreenPlace& window : windows) paint_stretched(canvas, *window.picture, window.box);
  return screen;
}

}  // namespace bench::render
