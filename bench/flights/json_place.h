// Where a value stands in a JSON text, so that a message about a document
// already parsed can name the line and column the user must fix.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bench::flights {

struct TextPlace {
  int line = 1;  // from 1
  int column = 1;  // from 1, in bytes
};

// The line and column of the byte at `offset` in `text`.
TextPlace place_of_offset(std::string_view text, size_t offset);

// Where the value at `path` starts in `text`: each step a member's name or,
// within an array, the element's index written in decimal ("expect", "2",
// "at"). With `key` set, where the member's name starts instead. A path that
// is not there, or a text that is not JSON, gives where the search stopped,
// which is the best the text can say.
TextPlace place_in_json(std::string_view text, const std::vector<std::string>& path, bool key = false);

}  // namespace bench::flights
