/*
 * Turns a received datagram into token values with the help of a mapping. The bytes are parsed
 * first, then reading_of passes the parts to a callback that looks up each part's target and has
 * take_value convert it. Nothing here throws for bad input: trouble is added to the reading's
 * problems, and the remaining values are still taken.
 */
#include "timelines/xplane_reading.h"

#include <fmt/format.h>

#include <cmath>

#include "timelines/xplane_datagrams.h"

namespace bench::timelines {
namespace {

// A record of the values taken, the problems told; none of a datagram refused whole.
template <typename Parts, typename Take>
FeedReading reading_of(std::variant<Parts, std::string> parsed, std::string_view source, Take take) {
  FeedReading reading;
  if (auto* problem = std::get_if<std::string>(&parsed)) {
    reading.problems.push_back(fmt::format("datagram from {}: {}", source, *problem));
    return reading;
  }
  std::vector<TokenValue> record;
  take(std::get<Parts>(parsed), record, reading.problems);
  // One datagram gives at most one record, and none when no value could be used, so callers do not
  // meet an empty record.
  if (!record.empty()) reading.records.push_back(std::move(record));
  return reading;
}

void take_value(float value, const MappedToken& target, std::string_view where, std::vector<TokenValue>& record,
                std::vector<std::string>& problems) {
  const double converted = target.conversion.applied(value);
  // Tested after the conversion, so a nan or infinity from the datagram is kept out of the record;
  // the message shows the number as it arrived.
  if (!std::isfinite(converted)) {
    problems.push_back(fmt::format("{}: {} is not a finite number", where, value));
    return;
  }
  record.push_back({target.token, converted});
}

}  // namespace

FeedReading read_data_output(std::string_view datagram, const DataOutputMap& map, std::string_view source) {
  return reading_of(read_data_datagram(datagram), source, [&](const auto& rows, auto& record, auto& problems) {
    for (const DataRecord& row : rows) {
      bool mapped = false;
      for (size_t slot = 0; slot < data_slots; ++slot) {
        const auto found = map.find({row.index, static_cast<int>(slot)});
        if (found == map.end()) continue;
        // Set before the value is judged: a row counts as mapped if any slot is, even when its
        // value is then dropped. Unmapped slots beside a mapped one are skipped without a message.
        mapped = true;
        take_value(row.slots[slot], found->second,
                   fmt::format("datagram from {}: index {} slot {}", source, row.index, slot), record, problems);
      }
      if (!mapped)
        problems.push_back(fmt::format("datagram from {}: index {} is not in the mapping; its row is passed over",
                                       source, row.index));
    }
  });
}

FeedReading read_rref_values(std::string_view datagram, const std::vector<Dataref>& list, std::string_view source) {
  return reading_of(read_rref_reply(datagram), source, [&](const auto& values, auto& record, auto& problems) {
    for (const RrefValue& value : values) {
      // Indices count from 1, so with three datarefs 1 to 3 pass, while 0 and 4 are reported. The
      // test for below 1 comes first because a negative index cast to size_t would turn into a
      // huge number.
      if (value.index < 1 || static_cast<size_t>(value.index) > list.size()) {
        problems.push_back(fmt::format("datagram from {}: index {} is none the bench asked for", source, value.index));
        continue;
      }
      const Dataref& dataref = list[static_cast<size_t>(value.index) - 1];
      take_value(value.value, dataref.target, fmt::format("datagram from {}: {}", source, dataref.path), record,
                 problems);
    }
  });
}

}  // namespace bench::timelines
