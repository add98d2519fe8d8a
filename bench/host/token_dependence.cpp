#include "token_dependence.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "cruise_state.h"
#include "same_value.h"
#include "token_catalogue.h"

namespace bench {
namespace {

bool same_element(const ElementValues& a, const ElementValues& b) {
  return std::equal(a.values.begin(), a.values.end(), b.values.begin(), b.values.end(), same_value) &&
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

}  // namespace

std::vector<RefreshedToken> probe_tokens(ModuleSession& session, const ProbeOptions& options) {
  if (session.live_instances() == 0) session.add_instance();
  set_cruise_state(session);
  session.run_frames(options.frames_per_value);
  const std::vector<uint32_t> refreshed = one_frames_lookups(session);

  // Elements that change while every token stays as it is follow something
  // else (time, their own count); no token is said to move them.
  std::vector<ElementValues> baseline = session.last_frame();
  session.run_frames(options.frames_per_value);
  const std::vector<size_t> restless = changed(baseline, session.last_frame());
  baseline = session.last_frame();

  std::vector<RefreshedToken> tokens;
  std::set<uint32_t> probed;
  for (uint32_t token : refreshed) {
    if (!probed.insert(token).second) {
      tokens.push_back(*std::find_if(tokens.begin(), tokens.end(),
                                     [token](const RefreshedToken& known) { return known.token == token; }));
      continue;
    }
    std::set<size_t> moved;
    const double resting = session.services().token(token);
    for (double value : probe_values(token, resting)) {
      session.set_token(token, value);
      try {
        session.run_frames(options.frames_per_value);
      } catch (const ModuleError& error) {
        throw ModuleError(fmt::format("{} (with token 0x{:X} at {})", error.what(), token, value));
      }
      for (size_t element : changed(baseline, session.last_frame())) {
        if (std::find(restless.begin(), restless.end(), element) == restless.end()) moved.insert(element);
      }
    }
    session.set_token(token, resting);
    session.run_frames(options.frames_per_value);
    baseline = session.last_frame();  // a gauge with a memory may not come back to where it was
    tokens.push_back({token, {moved.begin(), moved.end()}});
  }
  return tokens;
}

}  // namespace bench
