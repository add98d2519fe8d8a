/*
 * Turns the text of command-line arguments into step values and carries those steps out on a
 * session. The parsers accept an argument only when all of it can be read, and otherwise throw a
 * UsageError quoting it. perform then picks the session call by the step's type; a step that had
 * nothing to act on comes back as a note rather than an exception, while errors thrown by the
 * session pass through to the caller.
 */
#include "host/run_steps.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <string>

#include "host/token_catalogue.h"

namespace bench::host {
namespace {

// Reads the whole of `text` or nothing. from_chars skips no spaces and takes no plus sign, and
// stopping early counts as failure: "61x" ends at the x and is refused, as is a number too large
// for Integer.
template <typename Integer>
std::optional<Integer> whole_number(std::string_view text, int base = 10) {
  Integer number{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

uint32_t parse_token(std::string_view text, std::string_view setting) {
  const auto token = token_number(text);
  if (!token)
    throw UsageError(fmt::format(
        "--set {}: the token '{}' is neither a 32-bit number (hexadecimal 0x3D or decimal 61) nor a catalogue name "
        "(airspeed)",
        setting, text));
  return *token;
}

// `setting` is the full TOKEN=VALUE text, used for the message alone.
double parse_value(std::string_view text, std::string_view setting) {
  if (text == "nan") return std::nan("");
  if (text == "inf") return INFINITY;
  if (text == "-inf") return -INFINITY;
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // from_chars itself also accepts spellings such as "INF" or "infinity"; the isfinite test
  // refuses them, so that the three exact words above are the one way to give a value that is not
  // finite.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    throw UsageError(fmt::format("--set {}: the value '{}' is not a decimal number, nan, inf or -inf", setting, text));
  return value;
}

}  // namespace

std::optional<uint32_t> token_number(std::string_view text) {
  // Names are tried before numbers. For a number the prefix decides the base and is cut off, as
  // from_chars does not take it: "0x3D" is read as "3D" in base 16, giving 61, while a bare "3D"
  // stops at the D and gives nothing.
  if (const TokenInfo* info = find_token(text)) return info->token;
  const bool hexadecimal = text.starts_with("0x") || text.starts_with("0X");
  return hexadecimal ? whole_number<uint32_t>(text.substr(2), 16) : whole_number<uint32_t>(text);
}

SetToken parse_setting(std::string_view text) {
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos)
    throw UsageError(fmt::format("--set {}: expected TOKEN=VALUE, such as 0x3D=95.5", text));
  // The split is at the first equals sign, so a second one lands in the value and is refused
  // there. Braces evaluate from left to right: when both halves are bad, the token is the one
  // reported.
  return {parse_token(text.substr(0, equals), text), parse_value(text.substr(equals + 1), text)};
}

RunFrames parse_frame_count(std::string_view text) {
  auto count = whole_number<int>(text);
  if (!count || *count < 0) throw UsageError(fmt::format("--frames {}: expected a number of frames, 0 or more", text));
  return {*count};
}

Click parse_click(std::string_view text) {
  const size_t comma = text.find(',');
  auto x = whole_number<int32_t>(text.substr(0, comma));
  // Without a comma `x` was read from the whole text, and the empty `y` is what refuses the
  // argument. "55,290" gives 55 and 290; in "55,290,1" the second part is "290,1", which is not a
  // whole number.
  auto y = comma == std::string_view::npos ? std::nullopt : whole_number<int32_t>(text.substr(comma + 1));
  if (!x || !y) throw UsageError(fmt::format("--click {}: expected X,Y in whole pixels, such as 55,290", text));
  return {{*x, *y}};
}

// Setting a token and adding an instance need no live instance, so they go ahead without looking
// at `none_lives`.
std::optional<std::string> perform(ModuleSession& session, const RunStep& step) {
  const bool none_lives = session.live_instances() == 0;
  return std::visit(
      [&](const auto& action) -> std::optional<std::string> {
        using Action = std::decay_t<decltype(action)>;
        if constexpr (std::is_same_v<Action, SetToken>) {
          session.set_token(action.token, action.value);
        } else if constexpr (std::is_same_v<Action, RunFrames>) {
          // Zero frames with no instance earn no note, since nothing that was asked for was left
          // out.
          if (none_lives && action.count > 0) {
            return fmt::format("--frames {}: no instance lives, so no frame ran; the values shown are older",
                               action.count);
          }
          session.run_frames(action.count);
        } else if constexpr (std::is_same_v<Action, Click>) {
          // The simulator shows no gauge without an instance, so nothing can be clicked.
          if (none_lives)
            return fmt::format("--click {},{}: no instance lives, so nothing was clicked", action.point.x,
                               action.point.y);
          if (!session.click(action.point))
            return fmt::format(
                "--click {},{}: no click area holds that point, so nothing was clicked (describe "
                "lists the click areas)",
                action.point.x, action.point.y);
        } else if constexpr (std::is_same_v<Action, AddInstance>) {
          session.add_instance();
        } else if constexpr (std::is_same_v<Action, KillInstance>) {
          if (none_lives) return std::string("--kill-instance: no instance lives, so none was killed");
          session.kill_instance();
        }
        // Reached when the step was carried out in full; the branches above return early with
        // their note.
        return std::nullopt;
      },
      step);
}

}  // namespace bench::host
