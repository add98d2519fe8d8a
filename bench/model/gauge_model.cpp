/*
 * Names each element kind with a view of a string literal, valid for the program's life; a value
 * outside the enumeration gives "static".
 */
#include "model/gauge_model.h"

namespace bench::model {

std::string_view kind_name(ElementKind kind) {
  switch (kind) {
    case ElementKind::static_image:
      return "static";
    case ElementKind::needle:
      return "needle";
    case ElementKind::string:
      return "string";
    case ElementKind::icon:
      return "icon";
    case ElementKind::moving_image:
      return "moving";
    case ElementKind::sprite:
      return "sprite";
  }
  return "static";
}

}  // namespace bench::model
