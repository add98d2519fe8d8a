/*
 * Keeps a position in the loaded timeline, time_, and the index of the first click still to make,
 * next_click_. Loading, seeking and restarting from the end set the position and must then realign
 * the index with skip_clicks_before_now. advance moves only the time, so the clicks it passes stay
 * due until click_made counts them off. Values are looked up at the current time whether playing
 * or paused.
 */
#include "server/timeline_player.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "server/token_keys.h"

namespace bench::server {

const timelines::Timeline& TimelinePlayer::timeline() const {
  if (!timeline_) throw PlaybackError("no timeline is loaded: send one first (POST /api/timeline)");
  return *timeline_;
}

void TimelinePlayer::load(timelines::Timeline timeline, std::string name) {
  timeline_ = std::move(timeline);
  name_ = std::move(name);
  playing_ = false;
  time_ = timeline_->start();
  skip_clicks_before_now();
}

// Needs a loaded timeline with its clicks sorted by time. A click exactly at time_ stays due: with
// clicks at 1, 2 and 3 and time_ at 2, next_click_ becomes 1, the click at 2.
void TimelinePlayer::skip_clicks_before_now() {
  const auto& clicks = timeline_->clicks;
  next_click_ = static_cast<size_t>(
      std::lower_bound(clicks.begin(), clicks.end(), time_,
                       [](const timelines::TimelineClick& click, double time) { return click.time < time; }) -
      clicks.begin());
}

void TimelinePlayer::play() {
  if (time_ >= timeline().end()) {
    time_ = timeline().start();
    skip_clicks_before_now();
  }
  playing_ = true;
}

void TimelinePlayer::pause() {
  // Called only for its throw when nothing is loaded.
  timeline();
  playing_ = false;
}

void TimelinePlayer::seek(double time) {
  // NaN would pass through the clamp, and no later comparison with time_ would hold.
  if (!std::isfinite(time)) throw PlaybackError("the time to seek to must be a finite number");
  time_ = std::clamp(time, timeline().start(), timeline().end());
  skip_clicks_before_now();
}

double TimelinePlayer::time_of(const timelines::WrittenTime& written) const {
  return timelines::time_in(written, timelines::span_of(timeline()));
}

void TimelinePlayer::set_speed(double speed) {
  timeline();
  // A negated range, so that NaN, which fails both comparisons, is refused too.
  if (!(speed >= slowest && speed <= fastest))
    throw PlaybackError(fmt::format("the speed must be from {} to {}, not {}", slowest, fastest, speed));
  speed_ = speed;
}

void TimelinePlayer::advance(double seconds) {
  if (!timeline_ || !playing_) return;
  time_ += seconds * speed_;
  if (time_ >= timeline_->end()) {
    // The time is held exactly at the end, where values() still answers, and a click at or before
    // it stays due although playing has stopped.
    time_ = timeline_->end();
    playing_ = false;
  }
}

std::vector<timelines::TokenValue> TimelinePlayer::values() const {
  if (!timeline_) return {};
  return timeline_->values_at(time_);
}

const timelines::TimelineClick* TimelinePlayer::next_due_click() const {
  if (!timeline_ || next_click_ >= timeline_->clicks.size()) return nullptr;
  const timelines::TimelineClick& click = timeline_->clicks[next_click_];
  return click.time <= time_ ? &click : nullptr;
}

nlohmann::ordered_json TimelinePlayer::json() const {
  if (!timeline_) return {{"loaded", false}, {"speed", speed_}};
  nlohmann::ordered_json tokens = nlohmann::ordered_json::array();
  for (const timelines::TimelineColumn& column : timeline_->columns) tokens.push_back(token_key(column.token));
  nlohmann::ordered_json json = {{"loaded", true},
                                 {"name", name_},
                                 {"playing", playing_},
                                 {"time", time_},
                                 {"start", timeline_->start()},
                                 {"end", timeline_->end()},
                                 {"speed", speed_},
                                 {"tokens", std::move(tokens)}};
  if (timeline_->start_clock) json["start_clock"] = *timeline_->start_clock;
  return json;
}

}  // namespace bench::server
