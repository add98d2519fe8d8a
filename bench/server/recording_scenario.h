// "Save as scenario": a recording as a scenario that `check` runs. The
// timeline (its tokens and clicks) goes inline as "timeline_lines", and each
// marked moment becomes an expectation for every value of every gauge element
// that has one, as the page showed it then; the panel and gauge folders are
// written as absolute paths, so that the file may be saved anywhere.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

#include "running/live_panel.h"
#include "server/flight_recorder.h"

namespace bench::server {

// Every value each module's last frame gave, its first place naming it.
// Values that are not finite are left out: JSON cannot hold them.
std::vector<MarkedValue> element_values(const running::LivePanel& panel);

struct ScenarioSource {
  std::filesystem::path panel;
  std::vector<std::filesystem::path> gauge_folders;
  double rate = 60;
};

// Throws std::invalid_argument when nothing was marked: a scenario checks something.
nlohmann::ordered_json recording_scenario(const RecordingSnapshot& recording, const ScenarioSource& source);

}  // namespace bench::server
