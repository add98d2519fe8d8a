/*
 * Finds the line and column of a JSON value by walking the text. place_in_json runs a Walker from
 * offset 0, ignores whether the path was found, and hands the offset where it halted to
 * place_of_offset, which counts newlines. The Walker moves one cursor forward, except when it
 * returns to a member's name: find descends into the wanted member or element, and skip_value
 * passes over the ones before it.
 */
#include "flights/json_place.h"

#include <algorithm>

namespace bench::flights {
namespace {

// A walk over JSON text that only finds where values start; the text has
// been parsed before, so it trusts the grammar and stops at anything else.
class Walker {
 public:
  explicit Walker(std::string_view text) : text_(text) {}

  // Positions `at_` on the start of the value at path[depth...] below the
  // value starting at `at_`; returns false when the path is not there.
  bool find(const std::vector<std::string>& path, size_t depth, bool key) {
    skip_space();
    if (depth == path.size()) return true;
    if (peek() == '{') {
      ++at_;
      while (true) {
        skip_space();
        if (peek() != '"') return false;
        const size_t key_start = at_;
        const std::string name = read_string();
        skip_space();
        if (peek() != ':') return false;
        ++at_;
        skip_space();
        if (name == path[depth]) {
          // The name has been read past by now, so the cursor returns to its opening quote; the
          // recursion then ends at once, as the path is used up.
          if (key && depth + 1 == path.size()) at_ = key_start;
          return find(path, depth + 1, key);
        }
        if (!skip_value()) return false;
        skip_space();
        if (peek() != ',') return false;
        ++at_;
      }
    }
    if (peek() == '[') {
      ++at_;
      const bool numeric = !path[depth].empty() && std::all_of(path[depth].begin(), path[depth].end(),
                                                               [](char c) { return c >= '0' && c <= '9'; });
      // Fewer than 10 digits keeps stoul within 32 bits. A longer or non-numeric step becomes
      // SIZE_MAX, which no element reaches, so the walk ends at the closing bracket.
      const size_t wanted = numeric && path[depth].size() < 10 ? std::stoul(path[depth]) : SIZE_MAX;
      for (size_t index = 0;; ++index) {
        skip_space();
        if (peek() == ']') return false;
        if (index == wanted) return find(path, depth + 1, key);
        if (!skip_value()) return false;
        skip_space();
        if (peek() != ',') return false;
        ++at_;
      }
    }
    return false;
  }

  // read_string steps over a closing quote even when the text ends before one, which can leave the
  // cursor one past the end; hence the clamp.
  size_t at() const { return std::min(at_, text_.size()); }

 private:
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

  void skip_space() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }

  // The string starting at `at_`, its escapes kept as written except \" and \\.
  std::string read_string() {
    std::string value;
    ++at_;
    while (at_ < text_.size() && text_[at_] != '"') {
      if (text_[at_] == '\\' && at_ + 1 < text_.size()) ++at_;
      value += text_[at_++];
    }
    ++at_;
    return value;
  }

  bool skip_value() {
    skip_space();
    const char first = peek();
    if (first == '"') {
      read_string();
      return true;
    }
    if (first == '{' || first == '[') {
      const char close = first == '{' ? '}' : ']';
      ++at_;
      skip_space();
      // An empty container is finished here, because the loop below expects a member or element
      // first.
      if (peek() == close) {
        ++at_;
        return true;
      }
      while (true) {
        if (first == '{') {
          skip_space();
          if (peek() != '"') return false;
          read_string();
          skip_space();
          if (peek() != ':') return false;
          ++at_;
        }
        if (!skip_value()) return false;
        skip_space();
        if (peek() == close) {
          ++at_;
          return true;
        }
        if (peek() != ',') return false;
        ++at_;
      }
    }
    const size_t start = at_;
    while (at_ < text_.size() && std::string_view(",]} \t\r\n").find(text_[at_]) == std::string_view::npos) ++at_;
    // Nothing consumed means no value stood here, as at a comma or the end of the text.
    return at_ > start;
  }

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace

TextPlace place_of_offset(std::string_view text, size_t offset) {
  TextPlace place;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++place.line;
      place.column = 1;
    } else {
      ++place.column;
    }
  }
  return place;
}

TextPlace place_in_json(std::string_view text, const std::vector<std::string>& path, bool key) {
  Walker walker(text);
  walker.find(path, 0, key);
  return place_of_offset(text, walker.at());
}

}  // namespace bench::flights
