// Small shared pieces of the offense counting rules.
#pragma once

namespace OffenseRules {

// The code of an offense that has no countable charge, and of a place that
// has no line.
constexpr int kNoCode = 9999;

constexpr bool InRange(int code, int low, int high) { return code >= low && code <= high; }

}  // namespace OffenseRules
