#include "render/string_painter.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <memory>
#include <string>

#include "model/latin1.h"

namespace bench::render {
namespace {

constexpr const char* substitute_face = "DejaVu Sans Condensed Bold";
constexpr double text_height_per_box_height = 0.5625;
// Far above any box a gauge gives; keeps pango's fixed-point sizes in range.
constexpr double largest_text_height = 512;

struct LayoutRelease {
  void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
struct FontRelease {
  void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
};

struct ContextRelease {
  void operator()(PangoContext* context) const { g_object_unref(context); }
};

// The machine's font configuration may switch anti-aliasing or hinting on or
// off for every program (its rules win over what a program asks for). The
// bench finds its face through a configuration of its own that holds the
// face's file and none of those rules, so that the text is drawn the same on
// every machine, as the options below say.
PangoFontMap* text_font_map() {
  static PangoFontMap* const font_map = [] {
    FcConfig* config = FcConfigCreate();
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans Condensed:bold"));
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, wanted, &result);
    FcChar8* file = nullptr;
    if (found != nullptr && FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
      FcConfigAppFontAddFile(config, file);
    } else {  // not installed: whatever fonts the machine has, still without its rules
      FcStrList* directories = FcConfigGetFontDirs(nullptr);
      while (FcChar8* directory = FcStrListNext(directories)) FcConfigAppFontAddDir(config, directory);
      FcStrListDone(directories);
    }
    if (found != nullptr) FcPatternDestroy(found);
    FcPatternDestroy(wanted);
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    FcConfigDestroy(config);  // the font map keeps its own reference
    return map;
  }();
  return font_map;
}

// A layout for drawing on `cr` with grey anti-aliasing, as the gauges'
// painted legends have, and no hinting.
std::unique_ptr<PangoLayout, LayoutRelease> text_layout(cairo_t* cr) {
  std::unique_ptr<PangoContext, ContextRelease> context(pango_font_map_create_context(text_font_map()));
  pango_cairo_update_context(cr, context.get());
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context.get(), options);
  cairo_font_options_destroy(options);
  return std::unique_ptr<PangoLayout, LayoutRelease>(pango_layout_new(context.get()));
}

}  // namespace

void paint_string(cairo_t* context, const model::Element& element, std::string_view text) {
  const auto& record = element.string;
  const double box_height = record.box_height;
  cairo_save(context);
  cairo_rectangle(context, element.position.x, element.position.y, record.box_width, box_height);
  cairo_clip(context);

  const std::unique_ptr<PangoLayout, LayoutRelease> layout = text_layout(context);
  std::unique_ptr<PangoFontDescription, FontRelease> font(pango_font_description_from_string(substitute_face));
  const double text_height = std::min(box_height * text_height_per_box_height, largest_text_height);
  pango_font_description_set_absolute_size(font.get(), text_height * PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), font.get());
  const std::string utf8 = model::latin1_to_utf8(text);
  pango_layout_set_text(layout.get(), utf8.data(), static_cast<int>(utf8.size()));

  int width = 0;
  int height = 0;
  pango_layout_get_pixel_size(layout.get(), &width, &height);
  const uint32_t colour = record.fore_color;  // 0x00BBGGRR
  cairo_set_source_rgb(context, (colour & 0xFF) / 255.0, (colour >> 8 & 0xFF) / 255.0, (colour >> 16 & 0xFF) / 255.0);
  cairo_move_to(context, element.position.x, element.position.y + (box_height - height) / 2.0);
  pango_cairo_show_layout(context, layout.get());
  cairo_restore(context);
}

}  // namespace bench::render
