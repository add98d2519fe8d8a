// contact-sheet: lays pictures of gauges out in rows on a dark panel, each
// row under its title and each picture over its caption, for looking at all
// the artwork at once.
//
//   contact-sheet OUT.png [--scale S] --row TITLE CAPTION=PICTURE.png ... [--row ...]
//
// Pictures are scaled by S (default 1) and centred in cells as wide as the
// row's widest picture; a row is as tall as its tallest picture.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Turns the command line into rows of loaded pictures, then measures, paints and writes a single
// PNG. read_arguments loads each picture as it parses, so an unreadable one stops the run before
// anything is drawn. draw_sheet goes over the rows twice: first for the sheet's size, which cairo
// needs when the surface is created, then to paint with the cell widths and row heights kept from
// the first pass. Failures reach main as exceptions, and the deleters release the cairo and pango
// objects on that way out too.
struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct LayoutDeleter {
  void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
struct FontDeleter {
  void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct Cell {
  std::string caption;
  Surface picture;
};
struct Row {
  std::string title;
  std::vector<Cell> cells;
};

// In sheet pixels and not multiplied by the scale, so titles and captions keep their size whatever
// --scale is.
constexpr double gap = 16;
constexpr double title_height = 28;
constexpr double caption_height = 22;

Surface read_png(const std::string& path) {
  Surface picture{cairo_image_surface_create_from_png(path.c_str())};
  // cairo returns an error surface rather than null when loading fails, so the status is what
  // reveals a missing or damaged file.
  if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot read the picture " + path);
  return picture;
}

// Starts at 2 because argv[1] is the output path. A picture joins the latest --row, so one given
// before any --row is refused. `scale` keeps the caller's value when --scale is absent. An option
// that comes last without its value falls through to the final error.
std::vector<Row> read_arguments(int argc, char** argv, double& scale) {
  std::vector<Row> rows;
  for (int index = 2; index < argc; ++index) {
    const std::string_view argument = argv[index];
    if (argument == "--scale" && index + 1 < argc) {
      scale = std::strtod(argv[++index], nullptr);
      // The negated form also refuses NaN, which fails both comparisons; text that is no number
      // becomes 0 in strtod and is refused as well.
      if (!(scale > 0 && scale <= 8)) throw std::runtime_error("--scale wants a number above 0, at most 8");
    } else if (argument == "--row" && index + 1 < argc) {
      rows.push_back({argv[++index], {}});
    } else if (const auto equals = argument.find('='); equals != std::string_view::npos && !rows.empty()) {
      // Split at the first '=': "Dial=art/a=b.png" gives the caption "Dial" and the path
      // "art/a=b.png".
      rows.back().cells.push_back(
          {std::string(argument.substr(0, equals)), read_png(std::string(argument.substr(equals + 1)))});
    } else {
      throw std::runtime_error("cannot read the argument '" + std::string(argument) + "'");
    }
  }
  if (rows.empty()) throw std::runtime_error("no --row given");
  return rows;
}

int width_of(const Surface& s) {
  return cairo_image_surface_get_width(s.get());
}
int height_of(const Surface& s) {
  return cairo_image_surface_get_height(s.get());
}

// (x, y) is the top left of the text box and `width` its extent for centring and cutting. The
// colour is the source already set on `cr`, so callers set it first.
void write_text(cairo_t* cr, const std::string& text, double x, double y, double width, double size, bool bold,
                bool centred) {
  std::unique_ptr<PangoLayout, LayoutDeleter> layout{pango_cairo_create_layout(cr)};
  std::unique_ptr<PangoFontDescription, FontDeleter> font{pango_font_description_new()};
  pango_font_description_set_family(font.get(), "DejaVu Sans");
  pango_font_description_set_weight(font.get(), bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(font.get(), size * PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), font.get());
  pango_layout_set_text(layout.get(), text.c_str(), -1);
  pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
  pango_layout_set_alignment(layout.get(), centred ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT);
  // Text too long for its box ends in an ellipsis instead of wrapping into the pictures below.
  pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout.get());
}

void draw_sheet(const std::vector<Row>& rows, double scale, const std::string& out) {
  std::vector<double> cell_widths, row_heights;
  double sheet_width = 0, sheet_height = gap;
  for (const Row& row : rows) {
    int widest = 0, tallest = 0;
    for (const Cell& cell : row.cells) {
      widest = std::max(widest, width_of(cell.picture));
      tallest = std::max(tallest, height_of(cell.picture));
    }
    cell_widths.push_back(widest * scale);
    row_heights.push_back(tallest * scale);
    // Two cells whose widest picture is 342 x 338, at scale 0.5, need 16 + 2 * (171 + 16) = 390
    // across; that row adds 28 + 169 + 22 + 16 = 235 to the height.
    sheet_width = std::max(sheet_width, gap + row.cells.size() * (widest * scale + gap));
    sheet_height += title_height + tallest * scale + caption_height + gap;
  }

  // The cast drops a fraction of a pixel, which comes out of the gap at the right and bottom
  // edges.
  Surface sheet{
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(sheet_width), static_cast<int>(sheet_height))};
  std::unique_ptr<cairo_t, ContextDeleter> context{cairo_create(sheet.get())};
  cairo_t* cr = context.get();
  cairo_set_source_rgb(cr, 0.17, 0.17, 0.18);  // the panel
  cairo_paint(cr);

  double top = gap;
  for (size_t r = 0; r < rows.size(); ++r) {
    cairo_set_source_rgb(cr, 0.95, 0.95, 0.92);
    write_text(cr, rows[r].title, gap, top + 4, sheet_width - 2 * gap, 16, true, false);
    top += title_height;
    const double cell_width = cell_widths[r];
    for (size_t c = 0; c < rows[r].cells.size(); ++c) {
      const Cell& cell = rows[r].cells[c];
      const double left = gap + c * (cell_width + gap);
      // In a cell 171 wide, a picture 100 wide at scale 0.5 starts (171 - 50) / 2 = 60.5 pixels
      // from the cell's left.
      const double x = left + (cell_width - width_of(cell.picture) * scale) / 2;
      const double y = top + (row_heights[r] - height_of(cell.picture) * scale) / 2;
      cairo_save(cr);
      // Translating before scaling keeps x and y in sheet pixels. The save and restore around it
      // stop the transform from reaching the caption and the next cell.
      cairo_translate(cr, x, y);
      cairo_scale(cr, scale, scale);
      cairo_set_source_surface(cr, cell.picture.get(), 0, 0);
      // The filter belongs to the pattern the previous call installed, so it has to be set anew
      // for each picture.
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
      cairo_paint(cr);
      cairo_restore(cr);
      cairo_set_source_rgb(cr, 0.75, 0.75, 0.72);
      write_text(cr, cell.caption, left, top + row_heights[r] + 3, cell_width, 13, false, true);
    }
    top += row_heights[r] + caption_height + gap;
  }
  // If the sheet could not be created, its error status surfaces here, since cairo turns drawing
  // on an error surface into no-ops.
  if (cairo_surface_write_to_png(sheet.get(), out.c_str()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write " + out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: contact-sheet OUT.png [--scale S] --row TITLE CAPTION=PICTURE.png ... [--row ...]\n";
    return 2;
  }
  try {
    double scale = 1;
    const std::vector<Row> rows = read_arguments(argc, argv, scale);
    draw_sheet(rows, scale, argv[1]);
  } catch (const std::exception& error) {
    std::cerr << "contact-sheet: " << error.what() << '\n';
    return 2;
  }
  return 0;
}
