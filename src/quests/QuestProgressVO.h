#pragma once

#include "quests/QuestVO.h"
#include "server/vo/RecordFields.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tessaly {

class KeyedDecoder;
class UserNonPlaceableVO;

// What a server call did to the player and the quests (a reply's "questVOs"). The counters are
// -1 when the reply left them null or empty: the player's value stays as it is.
class QuestProgressVO : public Record {
public:
    QuestProgressVO() = default;
    explicit QuestProgressVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<QuestProgressVO>& fields();

    std::int32_t xp = -1;
    std::int32_t ingame_cash = -1;
    std::int32_t energy = -1;
    std::int32_t qid = 0;
    std::int32_t last_energy_regen_date = -1;
    // "new_quests": none when it was null or not an array.
    std::optional<std::vector<std::shared_ptr<QuestVO>>> newQuests;
    std::shared_ptr<UserNonPlaceableVO> timeCrystal;
};

} // namespace tessaly
