/*
 * Decodes shop amounts from a keyed reply, keeping "not sent" apart from a sent 0 for each count.
 */
#include "server/vo/ShopVO.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

const RecordFieldTable<ShopVO>& ShopVO::fields()
{
    using S = ShopVO;
    // SentInteger gives null for a missing or refused figure, which clears the optional; a plain
    // Integer row would store 0 there. The unlocked_items row skips this helper because its value
    // is kept as sent.
    auto count = [](const char* key, std::optional<std::int32_t> S::*member) {
        return recordField<S>(key, member, ReadKind::SentInteger);
    };
    static const RecordFieldTable<S> table = {
        count("xp", &S::xp),
        count("ingame_cash", &S::ingame_cash),
        count("real_cash", &S::real_cash),
        count("max_energy", &S::max_energy),
        count("energy", &S::energy),
        count("reputation", &S::reputation),
        count("thermometer", &S::thermometer),
        count("goggles", &S::goggles),
        count("flash", &S::flash),
        recordField<S>("unlocked_items", &S::m_unlockItems, ReadKind::Object),
    };
    return table;
}

ShopVO::ShopVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
}

} // namespace tessaly
