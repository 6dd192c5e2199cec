/*
 * Decodes a save reply's record into typed figures and adds up the gold in its reward list. The
 * constructor reads the two flags itself, lets the table from fields() fill most members by key,
 * then reads the time and the crystal reward apart. goldEarned() looks only at the decoded
 * `reward`, so it depends on nothing but a finished decode.
 */
#include "hog/play/ProgressStatusVO.h"

#include "amf/KeyedDecoder.h"
#include "foundation/CheckedNumber.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace tessaly {

namespace {

// A flag sent as a number, a boolean or decimal text: only its low byte counts; what is no
// whole figure is NO.
bool lowByteFlag(const KeyedDecoder& decoder, const char* key)
{
    // The mask works on the whole figure: 257 is 0x101 and reads as YES, 256 is 0x100 and reads as
    // NO, and -1 reads as YES.
    const auto n = checkedInteger(decoder.decodeObject(key));
    return n && (*n & 0xFF) != 0;
}

} // namespace

const RecordFieldTable<ProgressStatusVO>& ProgressStatusVO::fields()
{
    using S = ProgressStatusVO;
    // Built on the first call and shared by every later decode. A new member needs its row here,
    // or a read of its own in the constructor, or it keeps its default.
    static const RecordFieldTable<S> table = {
        recordField<S>("base_score", &S::base_score, ReadKind::ConvertedInteger),
        recordField<S>("time_bonus", &S::time_bonus, ReadKind::Integer),
        recordField<S>("chain_bonus", &S::chain_bonus, ReadKind::Integer),
        recordField<S>("hint_bonus", &S::hint_bonus, ReadKind::Integer),
        recordField<S>("xp_earned", &S::xp_earned, ReadKind::ConvertedInteger),
        recordField<S>("cash_reward", &S::cash_reward, ReadKind::Integer),
        recordField<S>("num_hints_used", &S::num_hints_used, ReadKind::ConvertedInteger),
        recordField<S>("num_chain_combos", &S::num_chain_combos, ReadKind::Integer),
        recordField<S>("num_items_found", &S::num_items_found, ReadKind::Integer),
        recordField<S>("reward", &S::reward, ReadKind::Object),
        recordField<S>("xp", &S::xp, ReadKind::ConvertedInteger),
        recordField<S>("energy", &S::energy, ReadKind::ConvertedInteger),
        recordField<S>("ingame_cash", &S::ingame_cash, ReadKind::ConvertedInteger),
        recordField<S>("real_cash", &S::real_cash, ReadKind::ConvertedInteger),
        recordField<S>("total_score", &S::total_score, ReadKind::ConvertedInteger),
        recordField<S>("decoration_definitions", &S::decoration_definitions, ReadKind::Object),
    };
    return table;
}

std::int32_t ProgressStatusVO::goldEarned() const
{
    if (!reward.isArray())
        return 0;
    // Summed in 64 bits because each entry alone may fill 32: two entries of 2147483647 make
    // 4294967294, which the clamp at the end brings back to 2147483647.
    std::int64_t gold = 0;
    for (const Value& entry : reward.items()) {
        if (!entry.isKeyed())
            continue;
        // An entry with a missing key, another type or an unusable amount is passed over by
        // itself; the entries after it still count.
        const Value* type = entry.find("type");
        const Value* amount = entry.find("amount");
        if (!type || !type->isString() || type->asString() != "real_cash" || !amount)
            continue;
        // A figure of gold: no fraction, nothing below 0 or beyond 32 bits counts.
        if (const auto figure = checkedInteger(*amount, NumberRange::nonNegative32()))
            gold += *figure;
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(gold, 0, INT32_MAX));
}

ProgressStatusVO::ProgressStatusVO(const KeyedDecoder& decoder)
{
    // The flags follow the low-byte rule and have no row in the table, so they are set here.
    status = lowByteFlag(decoder, "status");
    is_scene_complete = lowByteFlag(decoder, "is_scene_complete");
    decodeFields(*this, decoder, fields());
    time_taken = decoder.decodeDouble("time_taken");
    Value crystal = decoder.decodeObject("time_crystal_reward");
    // A nullish value is not stored, so a null member is the one sign that no crystal was paid.
    if (!crystal.isNullish())
        m_timeCrystalReward = std::move(crystal);
}

} // namespace tessaly
