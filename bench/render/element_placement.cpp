/*
 * Works out whether and how one element is drawn from the values of one frame, without drawing it.
 * place_element fills the common fields, lets the helper for the element's kind complete the same
 * Placement, then checks the bitmap and the hidden bit. A helper that fails clears `drawn` and
 * writes the note.
 */
#include "render/element_placement.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "render/needle_geometry.h"

namespace bench::render {
namespace {

// Beyond this a shifted bitmap lies far outside any window; cairo's fixed-point
// coordinates stay exact well past it.
constexpr double farthest_shift = 65536.0;

// Callers rule out NaN first, since clamping does not turn it into a number.
double bounded_shift(double shift) {
  return std::clamp(shift, -farthest_shift, farthest_shift);
}

void place_needle(const model::Element& element, double value, Placement& placement) {
  placement.angle = needle_angle(element.needle.calibration, element.position, value);
  if (!placement.angle) {
    placement.drawn = false;
    placement.note = element.needle.calibration.empty()
                         ? "needle has no calibration table: not drawn"
                         : fmt::format("needle value {} gives no angle: not drawn", value);
  }
}

void place_icon(const model::Element& element, double value, Placement& placement) {
  const uint32_t count = element.icon.icon_count;
  // The bounds are those of the truncated index: with 4 pictures, -0.5 shows picture 0 and 3.9
  // picture 3, while -1 and 4 show nothing. Testing before the cast also keeps an out-of-range
  // double from being converted.
  if (!(value > -1.0 && value < count)) {  // NaN fails too
    placement.drawn = false;
    placement.note = fmt::format("icon index {} outside its {} pictures: nothing shown", value, count);
    return;
  }
  placement.bitmap = resource_after(element.resource, static_cast<int64_t>(std::trunc(value)));
  placement.picture = placement.bitmap;
}

// The moving bitmap's offset along one axis from the window's edge.
std::optional<double> moving_offset(double value, double minimum, double maximum, int window, int extent) {
  // Decided before the value is used, so a fixed axis never divides by zero and ignores even a
  // NaN.
  if (minimum == maximum) return 0.0;
  const double fraction = (value - minimum) / (maximum - minimum);
  // For a range of 0 to 100, value 25, a window of 40 and a bitmap of 200, this is 20 - 0.25 x 200
  // = -30: the bitmap's column 50 stands at the window's centre, 20. Values outside the range are
  // not clamped to it and carry the bitmap further.
  const double offset = std::round(window / 2.0 - fraction * extent);
  if (!std::isfinite(offset)) return std::nullopt;
  return bounded_shift(offset);
}

// The bitmap, or null with the element left undrawn and the reason noted.
const GaugeBitmap* required(int32_t resource, BitmapCache& bitmaps, Placement& placement) {
  // The lookup is made even for an element already given up, but the note is written only while
  // `drawn` is set, so the first reason stays.
  const GaugeBitmap* bitmap = bitmaps.find(resource);
  if (bitmap == nullptr && placement.drawn) {
    placement.drawn = false;
    placement.note = bitmaps.problem(resource) + ": not drawn";
  }
  return bitmap;
}

void place_moving_image(const model::Element& element, std::span<const double> values, BitmapCache& bitmaps,
                        Placement& placement) {
  // Both bitmaps are looked up before giving up; when both are missing, the note names the strip.
  const GaugeBitmap* strip = required(element.resource, bitmaps, placement);
  const GaugeBitmap* window = required(resource_after(element.resource, 1), bitmaps, placement);
  if (strip == nullptr || window == nullptr) return;
  const auto& ranges = element.moving;
  auto x = moving_offset(values[0], ranges.min_x, ranges.max_x, window->width, strip->width);
  auto y = moving_offset(values[1], ranges.min_y, ranges.max_y, window->height, strip->height);
  if (!x || !y) {
    placement.drawn = false;
    placement.note = fmt::format("moving image values ({}, {}) give no position: not drawn", values[0], values[1]);
    return;
  }
  placement.shift_x = *x;
  placement.shift_y = *y;
}

void place_sprite(const model::Element& element, std::span<const double> values, Placement& placement) {
  const auto& sprite = element.sprite;
  // Multiplying by a zero scale would not do: 0 times infinity or NaN is NaN, and the sprite would
  // vanish.
  auto scaled = [](double value, double scale) { return scale == 0.0 ? 0.0 : value * scale; };
  const double x = scaled(values[0], sprite.scale_x);
  const double y = scaled(values[1], sprite.scale_y);
  const double rotation = scaled(values[2], sprite.scale_rotation);
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(rotation)) {
    placement.drawn = false;
    placement.note =
        fmt::format("sprite values ({}, {}, {}) give no placement: not drawn", values[0], values[1], values[2]);
    return;
  }
  placement.shift_x = bounded_shift(x);
  placement.shift_y = bounded_shift(y);
  placement.rotation = normalised_degrees(rotation);
}

}  // namespace

Placement place_element(const model::Element& element, const host::ElementValues* values, BitmapCache& bitmaps) {
  Placement placement;
  placement.bitmap = element.resource;
  // Once a frame has run, its flags replace the element's initial ones.
  placement.image_flags = values != nullptr ? values->state.image_flags : element.image_flags;
  const bool needs_values = element.kind != model::ElementKind::static_image;
  // Left undrawn with an empty note: waiting for the first frame is not reported as a problem.
  if (needs_values && values == nullptr) return placement;
  placement.drawn = true;

  // Every kind has at most three axes; one the frame did not call reads 0.
  std::vector<double> axes = values != nullptr ? values->values : std::vector<double>{};
  // Padding the copy makes the fixed indexes 0 to 2 valid here and in the helpers.
  axes.resize(3, 0.0);
  switch (element.kind) {
    case model::ElementKind::static_image:
      break;
    case model::ElementKind::needle:
      place_needle(element, axes[0], placement);
      break;
    case model::ElementKind::icon:
      place_icon(element, axes[0], placement);
      break;
    case model::ElementKind::moving_image:
      place_moving_image(element, axes, bitmaps, placement);
      break;
    case model::ElementKind::sprite:
      // The mask is checked before the values, the sprite's own bitmap only after the switch.
      if (required(resource_after(element.resource, 1), bitmaps, placement) != nullptr)
        place_sprite(element, axes, placement);
      break;
    case model::ElementKind::string:
      // `values` cannot be null here, as only a static image gets past the early return without
      // it.
      placement.text = values->state.text.value_or("");
      break;
  }
  // By now this is the icon's chosen picture, not its first one.
  if (placement.drawn && element.kind != model::ElementKind::string) required(placement.bitmap, bitmaps, placement);
  // Tested last, so a hidden element still carries the note of any problem found above.
  if (placement.image_flags & hidden_bit) placement.drawn = false;
  // place_icon sets the picture before its bitmap is looked up, so it is taken back when the icon
  // is hidden or the bitmap is missing.
  if (!placement.drawn) placement.picture.reset();
  return placement;
}

}  // namespace bench::render
