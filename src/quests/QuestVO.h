#pragma once

#include "quests/ActionVO.h"
#include "quests/QuestRewardVO.h"
#include "server/vo/RecordFields.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class KeyedDecoder;

// One quest as the server describes it: its objectives and rewards. Text (digits) fields hold
// their decimal text whatever kind the server sent.
class QuestVO : public Record {
public:
    using Actions = std::vector<std::shared_ptr<ActionVO>>;
    using Rewards = std::vector<std::shared_ptr<QuestRewardVO>>;

    QuestVO() = default;
    explicit QuestVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<QuestVO>& fields();

    std::optional<std::string> qid; // key in the quest manager; integer value 0: ignored
    std::optional<std::string> name; // prefix of the quest's text keys and dialogue files
    std::optional<std::string> icon_url1;
    std::optional<std::string> icon_url2;
    std::optional<std::string> priority; // lower first, compared as text
    std::int32_t start_time = 0; // 1 or more: collected through the server
    std::optional<std::string> redoable;
    std::optional<std::string> quest_type; // "1": a story quest
    std::optional<std::string> mode;
    std::optional<std::string> stid;
    std::optional<std::string> auto_complete; // "1": collected when complete
    std::int32_t count = 0; // times completed; above 0 is complete
    // Absent or null: none sent (an update then keeps the quest's own).
    std::optional<Actions> action_vos;
    std::optional<Rewards> reward_vos;
};

} // namespace tessaly
