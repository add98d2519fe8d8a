/*
 * Turns the bench's records into JSON values and back, and frames JSON messages as length-prefixed
 * CBOR on a socket. The field lists give each record its two conversions, which to_message,
 * description_from and frame_from then use for whole descriptions and frames. What does not fit a
 * record comes out as a ProtocolError, while a failed write is only a false result, left to the
 * caller to explain.
 */
#include "worker/protocol.h"

#include <fmt/format.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

// std::optional as null or its value.
namespace nlohmann {
// Must stand before the field lists below, whose conversions use it for their optional members.
template <class T>
struct adl_serializer<std::optional<T>> {
  static void to_json(json& j, const std::optional<T>& value) {
    if (value) {
      j = *value;
    } else {
      j = nullptr;
    }
  }
  // Null clears a value already there, so reading into a used record leaves nothing stale.
  static void from_json(const json& j, std::optional<T>& value) {
    if (j.is_null()) {
      value.reset();
    } else {
      value = j.get<T>();
    }
  }
};
}  // namespace nlohmann

// Each type's JSON form sits in the type's own namespace, where the JSON
// library looks for it.
namespace bench::model {

// The member names are the keys on the wire, and reading throws when a listed key is absent. A
// member added to a struct but not to its list is silently left at its default on the other side.
// Bench and worker must agree on these lists, so changing one changes the protocol.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Point, x, y)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Box, x, y, width, height)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(CalibrationPoint, point, value, simulator_field)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(TokenVariable, token, type_word, value)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(NeedleRecord, source, calibration)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(StringRecord, sources, box_width, box_height, fore_color, back_color,
                                   highlight_color, font_name, font_weight, char_set, text_setting_1, text_setting_2)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(IconRecord, source, switch_type, icon_count)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(MovingImageRecord, source_x, source_y, min_x, max_x, min_y, max_y)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(SpriteRecord, source_x, source_y, source_rotation, axis_word_x, axis_word_y,
                                   axis_word_rotation, scale_x, scale_y, scale_rotation, texture_scale_x,
                                   texture_scale_y)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Element, kind, resource, position, offset, image_flags, flags, failure_entries,
                                   has_gauge_header, callbacks, needle, string, icon, moving, sprite)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(MouseRect, type, box, cursor, help_id, mouse_flags, event_id, has_function, has_data,
                                   tooltip_text)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ClickArea, rect_index, box, cursor, mouse_flags)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(LinkageRecord, module_id, has_module_init, has_module_deinit, flags, priority,
                                   version, gauge_count, import_panels_id, import_end_id)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(GaugeDescription, module_name, gauge_name, header_version, size_value, linkage,
                                   elements, mouse_rects, tooltip, click_areas)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ElementState, image_flags, text)

}  // namespace bench::model

namespace bench::host {

// Its state member is converted by the ElementState list above, found through that type's
// namespace.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ElementValues, values, state)

}  // namespace bench::host

namespace bench::worker {

namespace {

// A send may take only part: of 1000 bytes, 600 may go first, and the loop then sends the
// remaining 400 from where it stopped.
bool write_all(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::send(fd, data, size, MSG_NOSIGNAL);  // a gone peer is an answer, not a signal
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// Turns the JSON library's errors, such as a missing key or a wrong type, into ProtocolError, so
// that callers have one kind of failure to catch for a bad peer.
template <class T>
T converted(const nlohmann::json& message, std::string_view what) {
  try {
    return message.get<T>();
  } catch (const nlohmann::json::exception& error) {
    throw ProtocolError(fmt::format("a malformed {}: {}", what, error.what()));
  }
}

}  // namespace

bool write_message(int fd, const nlohmann::json& message) {
  // The length first, then the body, in one write: the peer wakes once.
  std::vector<uint8_t> bytes(4);
  // Appends after the four bytes reserved for the length, which is known only once the body is
  // encoded.
  nlohmann::json::to_cbor(message, bytes);
  const auto size = static_cast<uint32_t>(bytes.size() - 4);
  // Lowest byte first, as length_at reads it: a body of 300 bytes is prefixed with 2C 01 00 00.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(size >> (8 * i));
  return write_all(fd, bytes.data(), bytes.size());
}

nlohmann::json to_message(const model::GaugeDescription& description) {
  return description;
}

model::GaugeDescription description_from(const nlohmann::json& message) {
  return converted<model::GaugeDescription>(message, "gauge description");
}

nlohmann::json to_message(const std::vector<host::ElementValues>& frame) {
  return frame;
}

std::vector<host::ElementValues> frame_from(const nlohmann::json& message) {
  return converted<std::vector<host::ElementValues>>(message, "frame");
}

}  // namespace bench::worker
