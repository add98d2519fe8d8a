/*
 * Builds one of two X-Plane sources for the feed: one that only listens for DATA datagrams, and
 * one that subscribes to datarefs and renews the subscription. Both parse the mapping text in
 * their constructors, so a bad mapping throws from xplane_source() before there is a source.
 * UdpFeed then calls read() and due() as it runs, and farewell() at its end.
 */
#include "server/xplane_feed.h"

#include <fmt/format.h>

#include "timelines/xplane_datagrams.h"
#include "timelines/xplane_reading.h"

namespace bench::server {
namespace {

class DataOutputSource : public FeedSource {
 public:
  explicit DataOutputSource(const XPlaneFeed& feed)
      : map_(timelines::read_data_output_map(feed.map_text, feed.map_name)), map_name_(feed.map_name) {}

  timelines::FeedReading read(std::string_view datagram, std::string_view sender) override {
    return timelines::read_data_output(datagram, map_, sender);
  }
  void describe(nlohmann::ordered_json& status) const override {
    status["source"] = "xplane-data";
    status["mapping"] = map_name_;
  }

 private:
  timelines::DataOutputMap map_;
  std::string map_name_;
};

class RrefSource : public FeedSource {
 public:
  // Needs feed.x_plane_host to be set, which for the other output is optional.
  explicit RrefSource(const XPlaneFeed& feed)
      : list_(timelines::read_dataref_list(feed.map_text, feed.map_name)),
        map_name_(feed.map_name),
        peer_(*feed.x_plane_host, feed.x_plane_port),
        frequency_(feed.frequency) {}

  timelines::FeedReading read(std::string_view datagram, std::string_view sender) override {
    return timelines::read_rref_values(datagram, list_, sender);
  }
  std::optional<std::pair<std::string, int>> peer() const override { return peer_; }

  std::vector<std::string> due(Clock::time_point now, std::optional<Clock::time_point> heard) override {
    // Silence is counted from the later of the last request and the last record heard. Asked at 0
    // s and heard at 1.5 s, it asks again at 3.5 s; with no reply at all, at 2 s.
    std::optional<Clock::time_point> latest = asked_;
    if (heard && (!latest || *heard > *latest)) latest = heard;
    if (latest && now - *latest < renew_after) return {};
    asked_ = now;
    ++subscriptions_;
    return requests(frequency_);
  }
  std::vector<std::string> farewell() override { return asked_ ? requests(0) : std::vector<std::string>{}; }

  void describe(nlohmann::ordered_json& status) const override {
    status["source"] = "xplane-rref";
    status["mapping"] = map_name_;
    status["x_plane"] = fmt::format("{}:{}", peer_.first.find(':') != std::string::npos ? "[" + peer_.first + "]" : peer_.first,
                                    peer_.second);
    status["subscriptions"] = subscriptions_.load();
  }

 private:
  std::vector<std::string> requests(int32_t frequency) const {
    std::vector<std::string> datagrams;
    // The number sent is the place in list_ plus one, and read() is given the same list, so its
    // order must stay fixed while the feed runs.
    for (size_t at = 0; at < list_.size(); ++at)
      datagrams.push_back(timelines::rref_request(frequency, static_cast<int32_t>(at + 1), list_[at].path));
    return datagrams;
  }

  std::vector<timelines::Dataref> list_;
  std::string map_name_;
  std::pair<std::string, int> peer_;
  int frequency_;
  std::optional<Clock::time_point> asked_;
  // Atomic because due() adds to it on the reading thread without the feed's lock, while
  // describe() may read it from another.
  std::atomic<uint64_t> subscriptions_ = 0;  // times the datarefs were asked for
};

}  // namespace

std::unique_ptr<FeedSource> xplane_source(const XPlaneFeed& feed) {
  if (feed.output == XPlaneFeed::Output::data) return std::make_unique<DataOutputSource>(feed);
  return std::make_unique<RrefSource>(feed);
}

}  // namespace bench::server
