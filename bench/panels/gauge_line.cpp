/*
 * Cuts a gauge line into its key, its fields with the spacing around them, and its comment, so
 * that an edit touches only the piece it changes. Columns are not stored but added up from the
 * lengths of the pieces, so they follow an edit at once. There must be at least one field at all
 * times, since the last field's `after` holds the spacing before the comment.
 */
#include "panels/gauge_line.h"

#include <algorithm>

#include "panels/panel_line_reader.h"

namespace bench::panels {
namespace {

// Spacing that lines a field up in a table: more than one space, no tab.
bool is_padding(std::string_view spacing) {
  return spacing.size() > 1 && spacing.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

GaugeLine::GaugeLine(std::string_view text) {
  const PanelFileLine line = read_line(text);  // the line the reader read as gaugeNN: a key line
  const LinePiece& key = line.name;
  const size_t equals = text.find('=', key.end());
  comment_ = text.substr(line.comment);
  indent_ = text.substr(0, key.offset);
  key_ = key.text;
  key_to_value_ = text.substr(key.end(), equals + 1 - key.end());
  std::string_view content = text.substr(equals + 1, line.comment - equals - 1);
  // As the reader splits it: the sixth field, the parameter, keeps the rest, commas and all.
  while (true) {
    // With five fields stored the rest is taken whole: in "A!B, 1, 2, 3, 4, a,b" the parameter is
    // "a,b".
    const size_t comma = fields_.size() == parameter ? std::string_view::npos : content.find(',');
    const std::string_view field = content.substr(0, comma);
    const std::string_view token = trim_blanks(field);
    // A blank field puts all its spacing in `before`, leaving `token` and `after` empty.
    const size_t token_start = token.empty() ? field.size() : static_cast<size_t>(token.data() - field.data());
    fields_.push_back({std::string(field.substr(0, token_start)), std::string(token),
                       std::string(field.substr(token_start + token.size()))});
    if (comma == std::string_view::npos) break;
    content.remove_prefix(comma + 1);
  }
}

std::string GaugeLine::text() const {
  std::string line = indent_ + key_ + key_to_value_;
  for (size_t index = 0; index < fields_.size(); ++index) {
    if (index > 0) line += ',';
    line += fields_[index].before + fields_[index].token + fields_[index].after;
  }
  return with_comment(line, comment_);
}

size_t GaugeLine::start_of(size_t field) const {
  size_t column = indent_.size() + key_.size() + key_to_value_.size();
  for (size_t index = 0; index < field; ++index) {
    // The 1 is the comma that follows the field.
    column += fields_[index].before.size() + fields_[index].token.size() + fields_[index].after.size() + 1;
  }
  return column;
}

size_t GaugeLine::end_of_token(size_t field) const {
  return start_of(field) + fields_[field].before.size() + fields_[field].token.size();
}

size_t GaugeLine::comment_column() const {
  // The last field has no comma after it, so the one `start_of` counted is taken off.
  return start_of(fields_.size()) - 1;
}

// `layout` must be another object than this line, because its right edge is measured after the
// token here was replaced. Adding fields needs a line that already has x and y, whose spacing is
// copied.
void GaugeLine::write(size_t field, std::string_view token, const GaugeLine& layout) {
  while (fields_.size() <= field) {
    // A field the line did not have yet is spaced as its y field is from x.
    const std::string before = is_padding(fields_[y].before) ? " " : fields_[y].before;
    // The new last field takes over the spacing before the comment, and the field that was last
    // gets the spacing x has before its comma.
    fields_.push_back({before, "", std::move(fields_.back().after)});
    fields_[fields_.size() - 2].after = fields_[x].after;
  }
  const size_t comment_was = layout.comment_column();
  Field& written = fields_[field];
  written.token = token;
  if (field < layout.fields_.size() && is_padding(layout.fields_[field].before)) {
    const size_t edge = layout.end_of_token(field);
    const size_t start = start_of(field);
    // If the field starts at column 8 with four spaces and "10", its edge is 14; "1000" then gets
    // 14 - 8 - 4 = 2 spaces. A token too long for the column keeps one space and pushes the edge
    // right.
    written.before.assign(std::max<size_t>(1, edge > start + token.size() ? edge - start - token.size() : 1), ' ');
  }
  Field& last = fields_.back();
  if (!comment_.empty() && is_padding(last.after)) {
    const size_t column = comment_column() - last.after.size();
    last.after.assign(std::max<size_t>(1, comment_was > column ? comment_was - column : 1), ' ');
  }
}

void GaugeLine::keep_fields(size_t count) {
  if (count >= fields_.size()) return;
  // Taken out before `resize` destroys the field that holds it. `count` must be at least 1.
  std::string spacing_before_comment = std::move(fields_.back().after);
  fields_.resize(count);
  fields_.back().after = std::move(spacing_before_comment);
}

void GaugeLine::set_key(std::string_view key) {
  key_ = key;
}

void GaugeLine::drop_comment() {
  comment_.clear();
  fields_.back().after.clear();
}

}  // namespace bench::panels
