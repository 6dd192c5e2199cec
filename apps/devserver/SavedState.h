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

// The one rule for every amount the server adds to or multiplies (silver, gold, experience,
// energy, tools, reputation, materials, likes, rewards of every kind): the result is capped to
// what checkSavedState accepts, 0 to kMaxAmount, so whatever the server writes its next start
// reads. A change past the bound is capped, never wrapped; a purchase of gold, which the player
// paid for, is refused instead where it would not fit (PlayerState::creditGold).
std::int64_t amountSum(std::int64_t held, std::int64_t change);
// `count * each` for a change, capped as amountSum caps (and at 0 below).
std::int64_t amountTimes(std::int64_t count, std::int64_t each);
// Kept while callers move to amountSum.
inline std::int64_t saturatedSum(std::int64_t a, std::int64_t b)
{
    return amountSum(a, b);
}

} // namespace tessaly::devserver
