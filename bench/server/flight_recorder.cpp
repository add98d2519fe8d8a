#include "flight_recorder.h"

#include <fmt/format.h>

#include <set>

#include "same_value.h"
#include "token_catalogue.h"
#include "token_keys.h"

namespace bench::server {
namespace {

using Json = nlohmann::ordered_json;

bool switch_like(uint32_t token) {
  const TokenInfo* info = find_token(token);
  return info && info->kind == TokenKind::switch_like;
}

// The catalogue's name, which the reader takes back, or the hex number.
std::string column_name(uint32_t token) {
  const TokenInfo* info = find_token(token);
  return info ? std::string(info->name) : token_key(token);
}

// Shortest text that reads back as the same double; nan, inf and -inf as the reader takes them.
std::string cell(double value) {
  return fmt::format("{}", value);
}

}  // namespace

void FlightRecorder::start(uint64_t frame, const std::map<uint32_t, double>& tokens) {
  started_ = active_ = true;
  full_ = false;
  first_frame_ = last_frame_ = frame;
  values_ = tokens;
  changed_at_.clear();
  rows_.clear();
  columns_.clear();
  cell_bytes_ = 0;
  events_ = Json::array();
  for (const auto& [token, value] : tokens) {
    changed_at_[token] = frame;
    add_cell(frame, token, value);
  }
}

void FlightRecorder::add_cell(uint64_t frame, uint32_t token, double value) {
  auto& cells = rows_[frame];
  if (const auto known = cells.find(token); known != cells.end()) cell_bytes_ -= cell(known->second).size();
  cells[token] = value;
  cell_bytes_ += cell(value).size();
  columns_.try_emplace(token, column_name(token).size() + 1);
}

void FlightRecorder::stop_when_full(uint64_t frame) {
  size_t header = 5;
  for (const auto& [token, name] : columns_) header += name;
  // Each row: its time (at most 24 characters), a comma per column, a newline.
  const size_t csv = header + rows_.size() * (24 + columns_.size() + 1) + cell_bytes_;
  if (csv < largest_csv_ && events_.size() < largest_events_) return;
  stop(frame);
  full_ = true;
}

void FlightRecorder::stop(uint64_t frame) {
  if (!active_) return;
  active_ = false;
  last_frame_ = frame;
}

void FlightRecorder::note_tokens(uint64_t frame, const std::map<uint32_t, double>& tokens) {
  if (!active_ || frame <= last_frame_) return;
  last_frame_ = frame;
  for (const auto& [token, value] : tokens) {
    const auto known = values_.find(token);
    if (known != values_.end() && same_value(known->second, value)) continue;
    if (known != values_.end() && !switch_like(token) && changed_at_[token] + 1 < frame)
      add_cell(frame - 1, token, known->second);
    add_cell(frame, token, value);
    values_[token] = value;
    changed_at_[token] = frame;
  }
  stop_when_full(frame);
}

void FlightRecorder::note_click(uint64_t frame, size_t place, const std::string& module, Point point, bool taken) {
  if (!active_) return;
  events_.push_back({{"time", time_of(frame)},
                     {"kind", "click"},
                     {"place", place},
                     {"module", module},
                     {"x", point.x},
                     {"y", point.y},
                     {"taken", taken}});
  stop_when_full(frame);
}

void FlightRecorder::note_key_event(uint64_t frame, const std::string& module, KeyEvent event,
                                    const std::string& name) {
  if (!active_) return;
  events_.push_back({{"time", time_of(frame)},
                     {"kind", "key_event"},
                     {"module", module},
                     {"event", event.event},
                     {"value", event.value},
                     {"name", name.empty() ? Json(nullptr) : Json(name)}});
  stop_when_full(frame);
}

std::string FlightRecorder::timeline_csv() const {
  std::set<uint32_t> columns;
  for (const auto& [frame, cells] : rows_) {
    for (const auto& [token, value] : cells) columns.insert(token);
  }
  std::string text = "time";
  for (uint32_t token : columns) text += "," + column_name(token);
  text += '\n';
  const auto add_row = [&](uint64_t frame, const std::map<uint32_t, double>& cells) {
    text += cell(time_of(frame));
    for (uint32_t token : columns) {
      text += ',';
      if (const auto found = cells.find(token); found != cells.end()) text += cell(found->second);
    }
    text += '\n';
  };
  for (const auto& [frame, cells] : rows_) add_row(frame, cells);
  // The recording's length: a last row, giving nothing new, at the frame it ended.
  if (rows_.empty() || rows_.rbegin()->first < last_frame_) add_row(last_frame_, {});
  return text;
}

Json FlightRecorder::events_json() const {
  return {{"rate", rate_}, {"duration", time_of(last_frame_)}, {"events", events_}};
}

Json FlightRecorder::status_json(uint64_t frame) const {
  if (!started_) return {{"active", false}, {"time", nullptr}, {"rows", 0}, {"events", 0}, {"full", false}};
  return {{"active", active_},
          {"time", time_of(active_ ? frame : last_frame_)},
          {"rows", rows_.size()},
          {"events", events_.size()},
          {"full", full_}};
}

}  // namespace bench::server
