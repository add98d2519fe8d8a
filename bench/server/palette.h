// The modules a designer may place on the panel: every module in the panel's
// folder and in each gauges folder (of two with one name, the one the panel
// would find), each with its gauge as the bench draws it: in the cruise
// state, past its first frame's one-off values. Drawn when first asked for,
// those not drawn yet side by side, each in a worker of its own that ends
// once its picture is taken; a picture is kept until its module's file
// changes. Nothing here touches the live panel: the palette is drawn on the
// thread that asks for it, and the panel's frames go on meanwhile.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/panel_watch.h"

namespace bench::server {

class Palette {
 public:
  // `folders`: the panel's folder first, then the gauges folders in their order.
  explicit Palette(std::vector<std::filesystem::path> folders);

  // GET /api/palette: [{"module", "file", "gauges", "picture", "width", "height"}, ...],
  // sorted by module name; a module that cannot be drawn has no picture and says why ("error").
  nlohmann::ordered_json list();
  // The module's picture as PNG; nothing when the palette has no such module or it cannot be drawn.
  std::optional<std::string> picture(std::string_view module);

 private:
  struct Drawn {
    FileStamp stamp;
    std::string gauge;
    std::optional<std::string> png;
    int width = 0;
    int height = 0;
    std::optional<std::string> error;
  };
  // The modules of the folders now, by name; those not drawn as they stand drawn.
  std::map<std::string, std::filesystem::path> modules_drawn();
  void draw(const std::map<std::string, std::filesystem::path>& modules);

  std::vector<std::filesystem::path> folders_;
  std::mutex mutex_;  // one drawing at a time; guards drawn_
  std::map<std::filesystem::path, Drawn> drawn_;
};

}  // namespace bench::server
