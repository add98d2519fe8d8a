// The records through which a gauge module and the simulator's panel system
// meet: module linkage, gauge header, elements, calibration tables, token
// variables and mouse rectangles. Field order is the interface's; the 32-bit
// layout is pinned by layout_checks_win32.cpp.
#pragma once

#include <cstdint>

#if defined(_WIN32)
// With __stdcall on 32-bit Windows the called function removes its own arguments from the stack,
// so both sides must agree; a callback declared without this macro would leave the stack pointer
// wrong after the call.
#define GAUGE_CALL __stdcall
#else
#define GAUGE_CALL
#endif

using FLOAT64 = double;
using FLOAT32 = float;

// Declared ahead because the callback types take pointers to element records that themselves hold
// those callbacks, and ELEMENT_HEADER points to GAUGEHDR, which is defined further down.
struct GAUGEHDR;
struct ELEMENT_HEADER;
struct ELEMENT_NEEDLE;
struct ELEMENT_STRING;
struct ELEMENT_ICON;
struct ELEMENT_MOVING_IMAGE;
struct ELEMENT_SPRITE;

struct PIXPOINT {
  int32_t x;
  int32_t y;
};

// A simulator token variable; `value` is current after lookup_var.
struct MODULE_VAR {
  uint32_t id;
  void* var_ptr;
  uint32_t var_type;
  FLOAT64 value;
  FLOAT64 prev_value;
};

struct FAILURE_RECORD {
  uint32_t failure_key;
  uint32_t failure_action;
  uint32_t reserved;
};

// These numbers go into element_type unchanged, so they are part of the interface. There is no
// kind 3 here: adding a kind must not renumber the others.
enum ElementKind : uint32_t {
  element_static_image = 0,
  element_needle = 1,
  element_string = 2,
  element_icon = 4,
  element_moving_image = 5,
  element_sprite = 6,
};

// First member of each element record, so a pointer to the header is also the address of the whole
// record, and element_type tells which record it is.
struct ELEMENT_HEADER {
  uint32_t element_type;
  int32_t resource_id;
  PIXPOINT position;
  PIXPOINT previous_position;
  PIXPOINT offset;
  GAUGEHDR* gauge_header;
  ELEMENT_HEADER* previous_element;
  // Points to an array of element pointers that ends in null, not to an element; previous_element
  // above is a plain pointer.
  ELEMENT_HEADER** next_element;
  FAILURE_RECORD* failure_list;
  uint32_t image_flags;
  uint32_t flags;
  uint32_t reserved;
};

using NEEDLE_CALLBACK = FLOAT64(GAUGE_CALL*)(ELEMENT_NEEDLE*);
using STRING_CALLBACK = FLOAT64(GAUGE_CALL*)(ELEMENT_STRING*);
using ICON_CALLBACK = FLOAT64(GAUGE_CALL*)(ELEMENT_ICON*);
using MOVING_IMAGE_CALLBACK = FLOAT64(GAUGE_CALL*)(ELEMENT_MOVING_IMAGE*);
using SPRITE_CALLBACK = FLOAT64(GAUGE_CALL*)(ELEMENT_SPRITE*);
using MOUSE_CALLBACK = int32_t(GAUGE_CALL*)(PIXPOINT* point, uint32_t mouse_flags);
using SERVICE_CALLBACK = void(GAUGE_CALL*)(GAUGEHDR* gauge, uint32_t service, uint32_t extra);
using MODULE_ENTRY = void(GAUGE_CALL*)();

struct ELEMENT_STATIC_IMAGE {
  ELEMENT_HEADER header;
};

// One point of a needle's calibration table.
struct NONLINEARITY {
  PIXPOINT point;
  FLOAT64 value;
  FLOAT64 degrees;
};

struct ELEMENT_NEEDLE {
  ELEMENT_HEADER header;
  MODULE_VAR source_var;
  NONLINEARITY* nonlinearity_table;
  // Counts points, not bytes. The table is referenced, not copied, so it has to live as long as
  // the record.
  uint32_t nonlinearity_count;
  NEEDLE_CALLBACK callback;
};

struct ELEMENT_STRING {
  ELEMENT_HEADER header;
  MODULE_VAR source_var[3];
  char* string;
  uint32_t box_width;
  uint32_t box_height;
  uint32_t fore_color;
  uint32_t back_color;
  uint32_t highlight_color;
  // Holds at most 31 characters and the terminating NUL. StringOptions takes its array size from
  // this field, and string_element copies all 32 bytes.
  char font_name[32];
  uint32_t font_weight;
  uint32_t char_set;
  uint32_t text_setting_1;
  uint32_t text_setting_2;
  STRING_CALLBACK callback;
};

struct ELEMENT_ICON {
  ELEMENT_HEADER header;
  MODULE_VAR source_var;
  uint32_t switch_type;
  // Number of consecutive bitmaps starting at the header's resource_id: with 10 there and a count
  // of 3, the pictures are 10, 11 and 12.
  uint32_t icon_count;
  ICON_CALLBACK callback;
};

struct ELEMENT_MOVING_IMAGE {
  ELEMENT_HEADER header;
  MODULE_VAR source_var_x;
  MODULE_VAR source_var_y;
  FLOAT64 min_x;
  FLOAT64 max_x;
  FLOAT64 min_y;
  FLOAT64 max_y;
  MOVING_IMAGE_CALLBACK callback_x;
  MOVING_IMAGE_CALLBACK callback_y;
};

struct SPRITE_AXIS {
  MODULE_VAR source_var;
  uint32_t axis_word;
  FLOAT64 scale;
};

struct ELEMENT_SPRITE {
  ELEMENT_HEADER header;
  SPRITE_AXIS x;
  SPRITE_AXIS y;
  SPRITE_AXIS rotation;
  FLOAT32 texture_scale_x;
  FLOAT32 texture_scale_y;
  SPRITE_CALLBACK callback_x;
  SPRITE_CALLBACK callback_y;
  SPRITE_CALLBACK callback_rotation;
};

enum MouseRectType : uint32_t {
  mouse_rect_end_list = 0,
  mouse_rect_parent = 1,
  mouse_rect_child = 2,
  mouse_rect_end_parent = 3,
  mouse_rect_tooltip = 4,
};

struct MOUSERECT {
  uint32_t rect_type;
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
  int32_t cursor;
  uint32_t help_id;
  uint32_t mouse_flags;
  uint32_t event_id;
  // rect_type decides which member is meant: the text for a tooltip entry, the callback for a
  // click area. The entries that open or close a list set tooltip_text to null.
  union {
    const char* tooltip_text;
    MOUSE_CALLBACK callback;
  } function;
  const void* data;
};

// The gauge header. The gauge sets the named fields; the simulator owns the
// rest and fills them at run time.
struct GAUGEHDR {
  uint32_t gauge_header_version;
  const char* gauge_name;
  ELEMENT_HEADER** elements_list;
  uint32_t size_value;
  MOUSERECT* mouse_rect;
  SERVICE_CALLBACK gauge_callback;
  // Reserves 64 bytes for the simulator's own use; a shorter array would let its writes run into
  // whatever follows the header.
  uint32_t simulator_fields[16];
};

struct GAUGESLINKAGE {
  uint32_t module_id;
  MODULE_ENTRY module_init;
  MODULE_ENTRY module_deinit;
  uint32_t flags;
  uint32_t module_priority;
  uint32_t module_version;
  // One gauge header followed by a null that ends the list.
  GAUGEHDR* gauge_header_ptr[2];
};

using TRIGGER_KEY_EVENT = int32_t(GAUGE_CALL*)(uint32_t event, uint32_t value);
using LOOKUP_VAR = void(GAUGE_CALL*)(MODULE_VAR* variable);
using PANEL_SLOT = void(GAUGE_CALL*)();

// The simulator's function table; the gauges use two of its slots.
inline constexpr int trigger_key_event_slot = 36;
inline constexpr int lookup_var_slot = 40;

struct PANELS {
  PANEL_SLOT unused_slots_0_35[trigger_key_event_slot];
  TRIGGER_KEY_EVENT trigger_key_event;
  // Fills the gap between the two used slots: 40 - 36 - 1 = 3 pointers, which puts lookup_var in
  // slot 40.
  PANEL_SLOT unused_slots_37_39[lookup_var_slot - trigger_key_event_slot - 1];
  LOOKUP_VAR lookup_var;
};

// Pairs of a table number and a pointer to that table, closed by an entry whose number is 0.
struct GAUGESIMPORT {
  struct {
    uint32_t fnid;
    PANELS* funcptr;
  } panels;
  struct {
    uint32_t fnid;
    void* funcptr;
  } end;
};
