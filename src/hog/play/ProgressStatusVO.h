#pragma once

#include "server/vo/RecordFields.h"

#include <cstdint>

namespace tessaly {

class KeyedDecoder;

// The save reply's "dataVO": the server's scoring of the play and the player's new totals
// (xp, energy, ingame_cash, real_cash; -1 when the reply left one out).
class ProgressStatusVO : public Record {
public:
    static constexpr const char* kClassName = "ProgressStatusVO";

    ProgressStatusVO() = default;
    explicit ProgressStatusVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<ProgressStatusVO>& fields();

    // The gold the play won: the "real_cash" entries of `reward`.
    std::int32_t goldEarned() const;

    bool status = false;
    bool is_scene_complete = false;
    std::int32_t base_score = -1;
    std::int32_t time_bonus = 0;
    std::int32_t chain_bonus = 0;
    std::int32_t hint_bonus = 0;
    std::int32_t xp_earned = -1;
    std::int32_t cash_reward = 0;
    double time_taken = 0;
    std::int32_t num_hints_used = -1;
    std::int32_t num_chain_combos = 0;
    std::int32_t num_items_found = 0;
    // What the play won beyond silver and experience: [{"type", "amount"}, ...].
    Value reward;
    std::int32_t xp = -1;
    std::int32_t energy = -1;
    std::int32_t ingame_cash = -1;
    std::int32_t real_cash = -1;
    std::int32_t total_score = -1;
    Value decoration_definitions;
    // The time crystal the play paid out; null when none.
    Value m_timeCrystalReward;
};

} // namespace tessaly
