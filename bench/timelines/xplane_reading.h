// X-Plane's datagrams read into the live feed's records through a mapping:
// one record a datagram, of the mapped values it holds. What cannot be taken
// is refused and told, one problem each: a datagram that is not whole (it is
// refused whole), a DATA row or an RREF index the mapping does not name (its
// values are passed over, the rest kept), and a value that is not a finite
// number (NaN or infinite: that value alone). The values of a mapped slot
// are taken as they are, -999 too: X-Plane writes -999 only in the slots a
// row leaves unused, and a sink of 999 ft/min is a value.
#pragma once

#include <string_view>

#include "timelines/feed_reader.h"
#include "timelines/xplane_mapping.h"

namespace bench::timelines {

// `source` names the sender in messages ("127.0.0.1 port 49001").
FeedReading read_data_output(std::string_view datagram, const DataOutputMap& map, std::string_view source);

// `list`'s datarefs are asked for under the indexes 1, 2, ... in its order.
FeedReading read_rref_values(std::string_view datagram, const std::vector<Dataref>& list, std::string_view source);

}  // namespace bench::timelines
