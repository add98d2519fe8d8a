/*
 * Records a flight's token values, clicks and key events by frame, and writes them as a timeline
 * CSV or as JSON. start clears the last recording and stores all values; note_tokens then adds
 * only what changed, and needs frames that rise. A running estimate of the CSV's size stops the
 * recording when it is full. Whatever alters the recording raises version_, and the CSV is written
 * from a snapshot.
 */
#include "server/flight_recorder.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "host/token_catalogue.h"
#include "model/same_value.h"
#include "server/token_keys.h"

namespace bench::server {
namespace {

using Json = nlohmann::ordered_json;

bool switch_like(uint32_t token) {
  const host::TokenInfo* info = host::find_token(token);
  return info && info->kind == host::TokenKind::switch_like;
}

// The catalogue's name, which the reader takes back, or the hex number.
std::string column_name(uint32_t token) {
  const host::TokenInfo* info = host::find_token(token);
  return info ? std::string(info->name) : token_key(token);
}

// Shortest text that reads back as the same double; nan, inf and -inf as the reader takes them.
std::string cell(double value) {
  return fmt::format("{}", value);
}

}  // namespace

void FlightRecorder::start(uint64_t frame, const std::map<uint32_t, double>& tokens) {
  ++version_;
  started_ = active_ = true;
  full_ = false;
  first_frame_ = last_frame_ = frame;
  values_ = tokens;
  changed_at_.clear();
  rows_.clear();
  columns_.clear();
  cell_bytes_ = 0;
  events_.clear();
  marks_.clear();
  for (const auto& [token, value] : tokens) {
    // Every token gets a cell in the first row, so the CSV starts from a complete state.
    changed_at_[token] = frame;
    add_cell(frame, token, value);
  }
}

void FlightRecorder::add_cell(uint64_t frame, uint32_t token, double value) {
  // Frames come in order: a frame's row is the last one, or a new one.
  RecordedRow* row = rows_.last();
  if (!row || row->frame != frame) {
    rows_.push_back({frame, {}});
    row = rows_.last();
  }
  auto& cells = row->cells;
  // Cells stay sorted by token, because timeline_csv walks them side by side with the sorted
  // columns.
  auto place = std::lower_bound(cells.begin(), cells.end(), token,
                                [](const auto& given, uint32_t wanted) { return given.first < wanted; });
  if (place != cells.end() && place->first == token) {
    // The replaced value's text no longer counts towards the size; the new one is added below.
    cell_bytes_ -= cell(place->second).size();
    place->second = value;
  } else {
    cells.insert(place, {token, value});
  }
  cell_bytes_ += cell(value).size();
  // Keeps the length of the column's name and its comma for the header's size; a token already
  // known is left as it is.
  columns_.try_emplace(token, column_name(token).size() + 1);
}

void FlightRecorder::stop_when_full(uint64_t frame) {
  // "time" and the newline make 5. With 2 columns each row then counts 24 + 2 + 1 = 27 characters
  // besides its cells.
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
  ++version_;
  active_ = false;
  last_frame_ = frame;
}

void FlightRecorder::note_tokens(uint64_t frame, const std::map<uint32_t, double>& tokens) {
  // A frame seen before, start's own included, is passed over. add_cell needs this order, as it
  // looks only at the last row.
  if (!active_ || frame <= last_frame_) return;
  ++version_;
  last_frame_ = frame;
  // The old values held until the frame before first, so that the rows come in frame order.
  std::vector<std::pair<uint32_t, double>> changed;
  for (const auto& [token, value] : tokens) {
    const auto known = values_.find(token);
    if (known != values_.end() && model::same_value(known->second, value)) continue;
    // A value that held for a while is written once more just before it changes. Set at frame 5
    // and changed at 9, it gets its old value at 8 and the new one at 9, so a reader that draws
    // lines between rows does not see a slope from 5. Changed at 6 it needs no extra row.
    // Switch-like tokens get none.
    if (known != values_.end() && !switch_like(token) && changed_at_[token] + 1 < frame)
      add_cell(frame - 1, token, known->second);
    changed.emplace_back(token, value);
  }
  for (const auto& [token, value] : changed) {
    add_cell(frame, token, value);
    values_[token] = value;
    changed_at_[token] = frame;
  }
  stop_when_full(frame);
}

void FlightRecorder::note_click(uint64_t frame, size_t place, const timelines::GaugeRef& gauge,
                                const std::string& module, model::Point point, bool taken) {
  if (!active_) return;
  ++version_;
  // last_frame_ is left alone, so a click may be later than the last frame noted; timeline_csv
  // allows for that.
  events_.push_back({.kind = RecordedEvent::Kind::click,
                     .frame = frame,
                     .time = time_of(frame),
                     .module = module,
                     .place = place,
                     .gauge = gauge,
                     .point = point,
                     .taken = taken});
  stop_when_full(frame);
}

void FlightRecorder::note_key_event(uint64_t frame, const std::string& module, model::KeyEvent event,
                                    const std::string& name) {
  if (!active_) return;
  ++version_;
  events_.push_back(
      {.kind = RecordedEvent::Kind::key_event, .frame = frame, .time = time_of(frame), .module = module, .key = event,
       .key_name = name});
  stop_when_full(frame);
}

bool FlightRecorder::mark(RecordedMark mark) {
  if (!active_) return false;
  ++version_;
  marks_.push_back(std::move(mark));
  return true;
}

RecordingSnapshot FlightRecorder::snapshot() const {
  RecordingSnapshot taken{.rate = rate_, .first_frame = first_frame_, .last_frame = last_frame_};
  // The columns come in the order of their tokens, which timeline_csv relies on.
  for (const auto& [token, name_length] : columns_) taken.columns.push_back(token);
  taken.rows = rows_.snapshot();
  taken.events = events_.snapshot();
  taken.marks = marks_;
  return taken;
}

std::string RecordingSnapshot::timeline_csv() const {
  std::string text = "time";
  for (uint32_t token : columns) text += "," + column_name(token);
  text += '\n';
  // The clicks in the order of their frames, each written before the row of the frame that took it.
  std::vector<const RecordedEvent*> clicks;
  for (const auto& piece : events)
    for (const RecordedEvent& event : *piece)
      if (event.kind == RecordedEvent::Kind::click && !event.gauge.module.empty()) clicks.push_back(&event);
  auto next_click = clicks.begin();
  const auto add_clicks_until = [&](uint64_t frame) {
    for (; next_click != clicks.end() && (*next_click)->frame <= frame; ++next_click) {
      const RecordedEvent& click = **next_click;
      // A click at 1.5 on the second place of module A at (10, 20) becomes "#!click 1.5 A 10 20
      // place=2"; place 1 is not written.
      text += fmt::format("#!click {} {} {} {}", cell(click.time), click.gauge.module, click.point.x, click.point.y);
      text += click.gauge.place == 1 ? "\n" : fmt::format(" place={}\n", click.gauge.place);
    }
  };
  const auto add_row = [&](uint64_t frame, const std::vector<std::pair<uint32_t, double>>& cells) {
    add_clicks_until(frame);
    text += cell(time_of(frame));
    auto given = cells.begin();  // both in the order of their tokens
    for (uint32_t token : columns) {
      text += ',';
      // A token without a cell in this row leaves the field empty: columns 1, 2, 3 with cells for
      // 1 and 3 give "time,a,,c".
      if (given != cells.end() && given->first == token) text += cell((given++)->second);
    }
    text += '\n';
  };
  std::optional<uint64_t> latest;
  for (const auto& piece : rows) {
    for (const RecordedRow& row : *piece) add_row(row.frame, row.cells);
    if (!piece->empty()) latest = piece->back().frame;
  }
  // The recording's length: a last row, giving nothing new, at the frame it
  // ended, or at the frame of a click made just before it stopped.
  const uint64_t end = clicks.empty() ? last_frame : std::max(last_frame, clicks.back()->frame);
  // end is never before the last click, so the clicks still waiting are written with this row, or
  // were with an earlier one.
  if (!latest || *latest < end) add_row(end, {});
  return text;
}

Json RecordingSnapshot::events_json() const {
  Json all = Json::array();
  for (const auto& piece : events) {
    for (const RecordedEvent& event : *piece) {
      if (event.kind == RecordedEvent::Kind::click) {
        all.push_back({{"time", event.time},
                       {"kind", "click"},
                       {"place", event.place},
                       {"module", event.module},
                       {"x", event.point.x},
                       {"y", event.point.y},
                       {"taken", event.taken}});
      } else {
        all.push_back({{"time", event.time},
                       {"kind", "key_event"},
                       {"module", event.module},
                       {"event", event.key.event},
                       {"value", event.key.value},
                       {"name", event.key_name.empty() ? Json(nullptr) : Json(event.key_name)}});
      }
    }
  }
  // From frame 100 to 190 at a rate of 18 the duration is 5.
  return {{"rate", rate}, {"duration", static_cast<double>(last_frame - first_frame) / rate}, {"events", std::move(all)}};
}

Json FlightRecorder::status_json(uint64_t frame) const {
  if (!started_)
    return {{"active", false}, {"time", nullptr}, {"rows", 0}, {"events", 0}, {"marks", 0}, {"full", false}};
  // While recording, the time follows the caller's frame; once stopped, it stays at the frame of
  // the stop.
  return {{"active", active_},
          {"time", time_of(active_ ? frame : last_frame_)},
          {"rows", rows_.size()},
          {"events", events_.size()},
          {"marks", marks_.size()},
          {"full", full_}};
}

}  // namespace bench::server
