// What a live feed sends, read one datagram at a time into records of token
// values (docs/file-formats.md, "Feeds"). A datagram
// holds whole lines, each one of:
//   airspeed=95.3,altitude=3012     name=value pairs, one record: what
//                                   FlightGear's generic protocol writes with
//                                   feeds/flightgear/Protocol/gauge-bench.xml
//   time,airspeed,altitude          a header line of token names, a
//   0,95.3,3012                     timeline's, `time` first or not; each row
//                                   after it (in this datagram or a later one)
//                                   is one record in its columns
//   token=SECRET                    the access token, first line only: a
//                                   line of its own, or the first pair of
//                                   a record (token=SECRET,airspeed=95), as
//                                   the protocol file writes it
// Blank lines and `#` comments are passed over. Tokens are named by their
// catalogue name or number; values are numbers, nan, inf or -inf. A line
// that cannot be read is refused whole, with a message naming the datagram's
// sender, the line and the column; the others are kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "timelines/timeline.h"

namespace bench::timelines {

struct FeedReading {
  std::vector<std::vector<TokenValue>> records;  // in the order sent
  std::vector<std::string> problems;             // one per line refused
};

// The access token a datagram's first line gives (token=TOKEN, alone or
// before the record's pairs), or nothing.
std::optional<std::string_view> access_token_of(std::string_view datagram);

class FeedReader {
 public:
  // `source` names the sender in messages ("127.0.0.1 port 5000"). The
  // access token of a first line is passed over.
  FeedReading read(std::string_view datagram, std::string_view source);

 private:
  TimelineLines timeline_;  // the last header line's columns, for the rows after it
};

}  // namespace bench::timelines
