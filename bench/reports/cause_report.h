// What an element follows, as `describe --json` and the live page tell it:
// each token it was found to follow with its value now, in the catalogue's
// unit and, where the instrument shows it in another, in the instrument's.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/token_dependence.h"

namespace bench::reports {

// {"token", "name", "value", "unit", "symbol", "instrument"}: name, unit and
// symbol null for a token the catalogue does not know; instrument null where
// the instrument reads the token in the catalogue's unit, else {"unit",
// "symbol", "value", "factor", "shift"}, its value (value + shift) * factor.
nlohmann::ordered_json token_reading_report(uint32_t token, double value);

// Each element's cause, in chain order: {"index" (from 1), "follows" (token
// readings, in the module's lookup order), "changes_alone"}.
nlohmann::ordered_json causes_report(const std::vector<host::ElementCause>& causes,
                                     const std::function<double(uint32_t)>& value_of);

// For people: "oil_pressure 10656 lb/ft² (73.95 psi)", or "no token" for an
// element that follows none.
std::string cause_text(const host::ElementCause& cause, const std::function<double(uint32_t)>& value_of);

}  // namespace bench::reports
