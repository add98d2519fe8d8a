// The element records as every gauge builds them. What all elements share is
// filled here once: the kind, the module's gauge header, the empty failure
// list and the image flags at load. A gauge names only its own values, as a
// data sheet, and its records stay constant-initialised:
//
//   constinit ELEMENT_NEEDLE airspeed_needle = needle({
//       .bitmap = needle_bitmap,
//       .position = needle_pivot_on_dial,
//       .offset = common_needle_pivot,
//       .calibration = airspeed_calibration,
//       .value = airspeed_value,
//   });
//
// `next` is the null-terminated list of the element drawn after this one; the
// last element of a chain leaves it out.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>

#include "gauge_records.h"

// Image flags: every element starts with 0x83; callbacks may change only these two bits.
inline constexpr uint32_t image_flags_at_load = 0x83;
inline constexpr uint32_t image_hidden_bit = 0x40000000;
inline constexpr uint32_t image_lit_bit = 0x4;

// The module's gauge header, which every element names; defined by each gauge.
extern GAUGEHDR gauge_header;

// The end entry that is every element's whole failure list.
extern FAILURE_RECORD no_failures[1];

// Where the common needle picture, the white needle most dials show, pivots.
inline constexpr PIXPOINT common_needle_pivot = {10, 11};

// A text element has no bitmap.
inline constexpr int32_t no_bitmap = -1;

constexpr ELEMENT_HEADER element_header(ElementKind kind, int32_t bitmap, PIXPOINT position, PIXPOINT offset,
                                        ELEMENT_HEADER** next) {
  return ELEMENT_HEADER{
      .element_type = kind,
      .resource_id = bitmap,
      .position = position,
      .offset = offset,
      .gauge_header = &gauge_header,
      .next_element = next,
      .failure_list = no_failures,
      .image_flags = image_flags_at_load,
  };
}

// A picture that never changes, at the gauge's top-left corner.
struct StaticImageOptions {
  int32_t bitmap;
  ELEMENT_HEADER** next;
};

constexpr ELEMENT_STATIC_IMAGE static_image(StaticImageOptions options) {
  return ELEMENT_STATIC_IMAGE{
      .header = element_header(element_static_image, options.bitmap, {}, {}, options.next),
  };
}

// A picture turned about a pivot to the angle its calibration gives the value.
struct NeedleOptions {
  int32_t bitmap;
  PIXPOINT position;  // the pivot on the gauge
  PIXPOINT offset;    // the pivot in the needle's bitmap
  std::span<NONLINEARITY> calibration;
  NEEDLE_CALLBACK value;
  ELEMENT_HEADER** next;
};

constexpr ELEMENT_NEEDLE needle(NeedleOptions options) {
  return ELEMENT_NEEDLE{
      .header = element_header(element_needle, options.bitmap, options.position, options.offset, options.next),
      .nonlinearity_table = options.calibration.data(),
      .nonlinearity_count = static_cast<uint32_t>(options.calibration.size()),
      .callback = options.value,
  };
}

// One of `pictures` consecutive bitmaps from `bitmap` on, chosen by the value.
struct IconOptions {
  int32_t bitmap;
  PIXPOINT position;  // the pictures' top-left corner on the gauge
  uint32_t switch_type;
  uint32_t pictures;
  ICON_CALLBACK value;
  ELEMENT_HEADER** next;
};

constexpr ELEMENT_ICON icon(IconOptions options) {
  return ELEMENT_ICON{
      .header = element_header(element_icon, options.bitmap, options.position, {}, options.next),
      .switch_type = options.switch_type,
      .icon_count = options.pictures,
      .callback = options.value,
  };
}

// Text the callback writes into the simulator's buffer, drawn in a box.
struct StringOptions {
  PIXPOINT position;  // the box's top-left corner on the gauge
  uint32_t box_width;
  uint32_t box_height;
  uint32_t fore_color;
  uint32_t back_color;
  uint32_t highlight_color;
  char font_name[sizeof(ELEMENT_STRING::font_name)];  // a longer name does not compile
  uint32_t font_weight;
  uint32_t char_set;
  uint32_t text_setting_1;
  uint32_t text_setting_2;
  STRING_CALLBACK value;
  ELEMENT_HEADER** next;
};

constexpr ELEMENT_STRING string_element(StringOptions options) {
  ELEMENT_STRING record{
      .header = element_header(element_string, no_bitmap, options.position, {}, options.next),
      .box_width = options.box_width,
      .box_height = options.box_height,
      .fore_color = options.fore_color,
      .back_color = options.back_color,
      .highlight_color = options.highlight_color,
      .font_weight = options.font_weight,
      .char_set = options.char_set,
      .text_setting_1 = options.text_setting_1,
      .text_setting_2 = options.text_setting_2,
      .callback = options.value,
  };
  std::copy(std::begin(options.font_name), std::end(options.font_name), record.font_name);
  return record;
}

// A picture moved across a window by two values, each within its range.
struct MovingImageOptions {
  int32_t bitmap;
  PIXPOINT position;  // the window's top-left corner on the gauge
  FLOAT64 min_x;
  FLOAT64 max_x;
  FLOAT64 min_y;
  FLOAT64 max_y;
  MOVING_IMAGE_CALLBACK value_x;
  MOVING_IMAGE_CALLBACK value_y;
  ELEMENT_HEADER** next;
};

constexpr ELEMENT_MOVING_IMAGE moving_image(MovingImageOptions options) {
  return ELEMENT_MOVING_IMAGE{
      .header = element_header(element_moving_image, options.bitmap, options.position, {}, options.next),
      .min_x = options.min_x,
      .max_x = options.max_x,
      .min_y = options.min_y,
      .max_y = options.max_y,
      .callback_x = options.value_x,
      .callback_y = options.value_y,
  };
}

// A texture moved and turned about its centre; each value is multiplied by its axis's scale.
struct SpriteOptions {
  int32_t bitmap;
  PIXPOINT offset;  // the texture's centre in its bitmap
  FLOAT64 x_scale;
  FLOAT64 y_scale;
  FLOAT64 rotation_scale;
  FLOAT32 texture_scale_x;
  FLOAT32 texture_scale_y;
  SPRITE_CALLBACK value_x;
  SPRITE_CALLBACK value_y;
  SPRITE_CALLBACK value_rotation;
  ELEMENT_HEADER** next;
};

constexpr ELEMENT_SPRITE sprite(SpriteOptions options) {
  return ELEMENT_SPRITE{
      .header = element_header(element_sprite, options.bitmap, {}, options.offset, options.next),
      .x = {.scale = options.x_scale},
      .y = {.scale = options.y_scale},
      .rotation = {.scale = options.rotation_scale},
      .texture_scale_x = options.texture_scale_x,
      .texture_scale_y = options.texture_scale_y,
      .callback_x = options.value_x,
      .callback_y = options.value_y,
      .callback_rotation = options.value_rotation,
  };
}
