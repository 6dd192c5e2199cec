#pragma once

#include "foundation/Result.h"
#include "foundation/Value.h"

#include <cstdint>
#include <string_view>

namespace tessaly::devserver {

// The largest silver, gold, experience or other count the server keeps: the client holds them
// in 32-bit integers.
inline constexpr std::int64_t kMaxAmount = 2'147'483'647;

// Checks a state read from --state before any of it is taken: {"player", "social", "store"},
// each an object whose members have the types the server writes, and the player's amounts
// (silver, gold, energy, experience, level, tutorial stage and the other counts of the user
// record) whole numbers, as text or numbers, within their ranges. A failure names the member
// ("player.user.real_cash") and what it should be.
Status checkSavedState(const Value& saved);

// `a + b` clamped to the int64 range instead of wrapping.
std::int64_t saturatedSum(std::int64_t a, std::int64_t b);

} // namespace tessaly::devserver
