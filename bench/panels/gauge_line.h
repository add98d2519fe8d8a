// A gauge line, gaugeNN=Module!Gauge, x, y[, w[, h]][, param] // comment
// (or ; comment), cut
// where its spacing stands, so that its fields can be rewritten and the rest
// of the line put back byte for byte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bench::panels {

class GaugeLine {
 public:
  enum FieldIndex : size_t { name, x, y, width, height, parameter };

  explicit GaugeLine(std::string_view text);
  std::string text() const;

  size_t field_count() const { return fields_.size(); }
  const std::string& token(size_t field) const { return fields_[field].token; }

  // Writes `token` into the field (adding empty fields up to it). A field
  // aligned in `layout` (more than one space before it, as in a table of
  // gauge lines) keeps its right edge in the column it has there where the
  // padding allows, and so does the comment.
  void write(size_t field, std::string_view token, const GaugeLine& layout);
  // Keeps the first `count` fields; the spacing before the comment stays.
  void keep_fields(size_t count);
  void set_key(std::string_view key);
  void drop_comment();

 private:
  struct Field {
    std::string before;  // spaces and tabs
    std::string token;
    std::string after;
  };
  size_t start_of(size_t field) const;  // the column where the field's spacing starts
  size_t end_of_token(size_t field) const;
  size_t comment_column() const;

  std::string indent_;        // before the key
  std::string key_;           // gaugeNN as written
  std::string key_to_value_;  // from the key's end through '='
  std::vector<Field> fields_;
  std::string comment_;  // from "//" or ';' to the line's end
};

}  // namespace bench::panels
