/*
 * Reads a JSON table of reactions to gauge key events and works out which token value an event
 * leads to. read_reactions checks each entry while reading and throws ReactionsError at the first
 * bad one, so a table is returned whole or not at all. reaction_to then finds the entry for an
 * event and hands the token's current value to Reaction::apply, which returns the token to set
 * without setting it.
 */
#include "running/reactions.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "host/token_catalogue.h"

namespace bench::running {
namespace {

// Where byte `offset` of `text` lies, as line:column from 1.
std::string line_and_column(std::string_view text, size_t offset) {
  // Columns count bytes, not characters. For a "{", a line break, a space and an "x", offset 3 is
  // the "x" and gives 2:2. An offset past the end gives the place just after the last byte.
  int line = 1;
  int column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return fmt::format("{}:{}", line, column);
}

// Reads one entry; `where` names it in messages ("reactions.json: reaction 2").
Reaction read_reaction(const nlohmann::json& entry, const std::string& where) {
  // Throws on each call; the code after a failed check relies on that when it dereferences the
  // value just tested.
  const auto fail = [&](std::string_view what) { throw ReactionsError(fmt::format("{}: {}", where, what)); };
  if (!entry.is_object()) fail("expected an object");
  const auto text_field = [&](const char* field, bool required) {
    const auto found = entry.find(field);
    if (found == entry.end()) {
      if (required) fail(fmt::format("\"{}\" is missing", field));
      return std::string();
    }
    if (!found->is_string()) fail(fmt::format("\"{}\" must be a string", field));
    return found->get<std::string>();
  };
  Reaction reaction{.name = text_field("name", true), .description = text_field("description", false)};
  // A text that host::find_token knows is refused even if it yields a number, so an event cannot
  // be given by a token's name.
  const auto event = host::token_number(text_field("event", true));
  if (!event || host::find_token(entry["event"].get<std::string>())) fail("\"event\" must be a number such as \"0x10030\"");
  reaction.event = *event;
  const bool steps = entry.contains("step");
  const bool sets = entry.contains("set");
  if (steps && sets) fail("give \"step\" or \"set\", not both");
  // An entry with neither is valid: it keeps its name, description and event, and leaves the
  // action fields at their defaults.
  if (!steps && !sets) return reaction;

  const char* action = steps ? "step" : "set";
  const nlohmann::json& body = entry[action];
  const char* amount_field = steps ? "by" : "value";
  // Both fields must be known to exist before they are indexed below, because operator[] on a
  // const JSON object is undefined for an absent key.
  if (!body.is_object() || !body.contains("token") || !body.contains(amount_field))
    fail(fmt::format("\"{}\" must be {{\"token\": ..., \"{}\": ...}}", action, amount_field));
  const auto token = body["token"].is_string() ? host::token_number(body["token"].get<std::string>()) : std::nullopt;
  if (!token) fail(fmt::format("\"{}\".\"token\" {} names no token", action, body["token"].dump()));
  const std::optional<double> amount =
      body[amount_field].is_number() ? std::optional(body[amount_field].get<double>()) : std::nullopt;
  if (!amount || !std::isfinite(*amount))
    fail(fmt::format("\"{}\".\"{}\" must be a finite number", action, amount_field));
  reaction.kind = steps ? Reaction::Kind::step : Reaction::Kind::set;
  reaction.token = *token;
  reaction.amount = *amount;
  // Only a step needs the catalogue, since it has to know where to wrap; "set" takes a token
  // number that is not listed there.
  if (steps) {
    const host::TokenInfo* info = host::find_token(*token);
    if (!info) fail(fmt::format("\"step\".\"token\" 0x{:X} is not in the token catalogue, which gives its range", *token));
    // With a range of 0 to 3, steps of 3 and -3 are accepted and 4 is refused. A step of 0 would
    // leave the value where it is.
    if (*amount == 0 || std::abs(*amount) > info->max - info->min)
      fail(fmt::format("\"step\".\"by\" must be non-zero and within the token's range, {} to {}", info->min, info->max));
    reaction.low = info->min;
    reaction.high = info->max;
  }
  return reaction;
}

}  // namespace

// With a range of 0 to 3, a step of 1 takes 2 to 3 and 3 back to 0, and a step of -1 takes 0 to 3.
std::optional<host::SetToken> Reaction::apply(double current) const {
  if (kind == Kind::none) return std::nullopt;
  if (kind == Kind::set) return host::SetToken{token, amount};
  // From outside the range (or no number), the step starts at its near end.
  if (!(current >= low && current <= high)) return host::SetToken{token, amount > 0 ? low : high};
  // Rounded to a millionth, so that steps of 0.01 stay on their marks.
  double next = std::round((current + amount) * 1e6) / 1e6;
  // Going past an end lands on the opposite end and the excess is dropped: in 0 to 3 by 2, the
  // value 2 becomes 0, not 1. The rounding comes first, so a sum a hair above a high of 1 counts
  // as 1 and does not wrap.
  if (next > high) next = low;
  if (next < low) next = high;
  return host::SetToken{token, next};
}

std::optional<host::SetToken> reaction_to(const ReactionTable& table, const model::KeyEvent& event,
                                    const std::map<uint32_t, double>& tokens) {
  const auto found = table.find(event.event);
  if (found == table.end()) return std::nullopt;
  // A token without a value yet counts as 0. If 0 lies outside a step's range, apply starts it at
  // one of the ends.
  const auto current = tokens.find(found->second.token);
  return found->second.apply(current == tokens.end() ? 0.0 : current->second);
}

ReactionTable read_reactions(std::string_view text, const std::string& source) {
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& error) {
    // The parser counts bytes from 1, while line_and_column takes an offset from 0.
    throw ReactionsError(fmt::format("{}:{}: not JSON: {}", source, line_and_column(text, error.byte - 1),
                                     error.what()));
  }
  if (!document.is_object() || !document.contains("reactions") || !document["reactions"].is_array())
    throw ReactionsError(fmt::format("{}: expected {{\"reactions\": [...]}}", source));
  ReactionTable table;
  size_t index = 0;
  for (const auto& entry : document["reactions"]) {
    // Counted up before use, so messages number the reactions from 1.
    const std::string where = fmt::format("{}: reaction {}", source, ++index);
    Reaction reaction = read_reaction(entry, where);
    // A second reaction to one event is an error; emplace alone would silently keep the first and
    // drop this one.
    if (table.contains(reaction.event))
      throw ReactionsError(fmt::format("{}: event 0x{:X} has a reaction already", where, reaction.event));
    // Reading event as the key beside the move is fine: std::move is only a cast, and moving a
    // Reaction leaves its number as it was.
    table.emplace(reaction.event, std::move(reaction));
  }
  return table;
}

}  // namespace bench::running
