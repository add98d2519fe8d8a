#include "host/token_dependence.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <set>

#include "host/cruise_state.h"
#include "host/token_catalogue.h"
#include "model/same_value.h"

namespace bench::host {
namespace {

bool same_element(const ElementValues& a, const ElementValues& b) {
  return std::equal(a.values.begin(), a.values.end(), b.values.begin(), b.values.end(), model::same_value) &&
         a.state.image_flags == b.state.image_flags && a.state.text == b.state.text;
}

// The elements whose values differ between two frames.
std::vector<size_t> changed(const std::vector<ElementValues>& before, const std::vector<ElementValues>& after) {
  std::vector<size_t> elements;
  for (size_t index = 0; index < before.size() && index < after.size(); ++index) {
    if (!same_element(before[index], after[index])) elements.push_back(index);
  }
  return elements;
}

// The tokens one instance looks up in one frame.
std::vector<uint32_t> one_frames_lookups(ModuleSession& session) {
  const size_t before = session.services().lookups().size();
  session.run_frames(1);
  const auto& lookups = session.services().lookups();
  const size_t per_instance = (lookups.size() - before) / static_cast<size_t>(session.live_instances());
  return {lookups.begin() + static_cast<ptrdiff_t>(before),
          lookups.begin() + static_cast<ptrdiff_t>(before + per_instance)};
}

// The values a token is swept through, in rising order, its baseline value
// left out: across and beyond its catalogue range, and around 0 and 1, where
// switches and truncation act; a spread of magnitudes for a token the
// catalogue does not know.
std::vector<double> probe_values(uint32_t token, double baseline) {
  std::vector<double> values{0.0, 1.0, -1.0, 0.5};
  if (const TokenInfo* info = find_token(token)) {
    const double span = info->max - info->min;
    for (double fraction : {-0.5, 0.0, 0.25, 0.5, 0.75, 1.0, 1.5}) values.push_back(info->min + fraction * span);
    if (info->kind == TokenKind::switch_like) values.push_back(2.0);
  } else {
    for (double magnitude : {10.0, 100.0, 1000.0, 10000.0}) {
      values.push_back(magnitude);
      values.push_back(-magnitude);
    }
  }
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  std::erase(values, baseline);
  return values;
}

// Runs the hold of one value; a module's failure names the token and the
// value it failed at (none: the tokens back at their cruise values).
void hold(ModuleSession& session, const ProbeOptions& options, std::optional<SetToken> tried) {
  if (options.given_up && options.given_up()) throw ProbeGivenUp();
  try {
    session.run_frames(options.frames_per_value);
  } catch (const model::ModuleError& error) {
    throw model::ModuleError(tried ? fmt::format("{} (with token 0x{:X} at {})", error.what(), tried->token, tried->value)
                            : fmt::format("{} (with the tokens back at their cruise values)", error.what()));
  }
}

// The state a probe starts from, settled: the tokens refreshed, the frame
// they give, and the elements that change in it by themselves.
struct Settled {
  std::vector<uint32_t> refreshed;  // in lookup order, a token listed twice standing twice
  std::vector<ElementValues> frame;
  std::vector<size_t> restless;
};

Settled settle(ModuleSession& session, const ProbeOptions& options) {
  session.run_frames(options.frames_per_value);
  Settled settled{.refreshed = one_frames_lookups(session), .frame = session.last_frame()};
  // Elements that change while every token stays as it is follow something
  // else (time, their own count); no token is said to move them.
  session.run_frames(options.frames_per_value);
  settled.restless = changed(settled.frame, session.last_frame());
  settled.frame = session.last_frame();
  return settled;
}

bool restless(const Settled& settled, size_t element) {
  return std::find(settled.restless.begin(), settled.restless.end(), element) != settled.restless.end();
}

// Each token of the refresh list swept alone from the settled state, with
// the elements it moves.
std::vector<RefreshedToken> sweep_each(ModuleSession& session, Settled& settled, const ProbeOptions& options) {
  std::vector<RefreshedToken> tokens;
  std::set<uint32_t> probed;
  for (uint32_t token : settled.refreshed) {
    if (!probed.insert(token).second) {
      tokens.push_back(*std::find_if(tokens.begin(), tokens.end(),
                                     [token](const RefreshedToken& known) { return known.token == token; }));
      continue;
    }
    std::set<size_t> moved;
    const double resting = session.services().token(token);
    for (double value : probe_values(token, resting)) {
      session.set_token(token, value);
      hold(session, options, SetToken{token, value});
      for (size_t element : changed(settled.frame, session.last_frame())) {
        if (!restless(settled, element)) moved.insert(element);
      }
    }
    session.set_token(token, resting);
    session.run_frames(options.frames_per_value);
    settled.frame = session.last_frame();  // a gauge with a memory may not come back to where it was
    tokens.push_back({token, {moved.begin(), moved.end()}});
  }
  return tokens;
}

// A refreshed token the session holds away from its cruise value.
struct AwayFromCruise {
  uint32_t token = 0;
  double now = 0, cruise = 0;
};

std::vector<AwayFromCruise> away_from_cruise(const ModuleSession& session, const std::vector<uint32_t>& refreshed) {
  std::vector<AwayFromCruise> away;
  for (const SetToken& cruise : cruise_state()) {
    const double now = session.services().token(cruise.token);
    if (std::find(refreshed.begin(), refreshed.end(), cruise.token) != refreshed.end() &&
        !model::same_value(now, cruise.value))
      away.push_back({cruise.token, now, cruise.value});
  }
  return away;
}

// The elements a token holds where the state has them while every other
// token goes back to cruise: the causes of a condition that more than one
// token keeps true at once, which no single token's sweep can undo.
std::vector<RefreshedToken> held_against_cruise(ModuleSession& session, Settled& settled, const ProbeOptions& options) {
  const std::vector<AwayFromCruise> away = away_from_cruise(session, settled.refreshed);
  if (away.empty()) return {};
  for (const AwayFromCruise& token : away) session.set_token(token.token, token.cruise);
  hold(session, options, std::nullopt);
  const std::vector<ElementValues> at_cruise = session.last_frame();
  std::vector<size_t> moved;
  for (size_t element : changed(settled.frame, at_cruise)) {
    if (!restless(settled, element)) moved.push_back(element);
  }
  std::vector<RefreshedToken> held;
  for (size_t index = 0; index < away.size() && !moved.empty(); ++index) {
    const AwayFromCruise& token = away[index];
    session.set_token(token.token, token.now);
    hold(session, options, SetToken{token.token, token.now});
    RefreshedToken holding{token.token, {}};
    for (size_t element : changed(at_cruise, session.last_frame())) {
      if (std::find(moved.begin(), moved.end(), element) != moved.end()) holding.moves.push_back(element);
    }
    held.push_back(std::move(holding));
    session.set_token(token.token, token.cruise);
  }
  for (const AwayFromCruise& token : away) session.set_token(token.token, token.now);
  session.run_frames(options.frames_per_value);
  settled.frame = session.last_frame();
  return held;
}

bool moves(const std::vector<RefreshedToken>& tokens, uint32_t token, size_t element) {
  return std::any_of(tokens.begin(), tokens.end(), [&](const RefreshedToken& found) {
    return found.token == token && std::find(found.moves.begin(), found.moves.end(), element) != found.moves.end();
  });
}

}  // namespace

std::vector<RefreshedToken> probe_tokens(ModuleSession& session, const ProbeOptions& options) {
  if (session.live_instances() == 0) session.add_instance();
  set_cruise_state(session);
  Settled settled = settle(session, options);
  return sweep_each(session, settled, options);
}

std::vector<ElementCause> probe_causes(ModuleSession& session, const ProbeOptions& options) {
  if (session.live_instances() == 0) session.add_instance();
  Settled settled = settle(session, options);
  const std::vector<RefreshedToken> alone = sweep_each(session, settled, options);
  const std::vector<RefreshedToken> held = held_against_cruise(session, settled, options);
  std::vector<ElementCause> causes(settled.frame.size());
  for (size_t element = 0; element < causes.size(); ++element) {
    causes[element].changes_alone = restless(settled, element);
    for (const RefreshedToken& token : alone) {
      const bool first = std::find(causes[element].tokens.begin(), causes[element].tokens.end(), token.token) ==
                         causes[element].tokens.end();
      if (first && (moves(alone, token.token, element) || moves(held, token.token, element)))
        causes[element].tokens.push_back(token.token);
    }
  }
  return causes;
}

}  // namespace bench::host
