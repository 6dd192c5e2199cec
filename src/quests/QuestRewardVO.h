#pragma once

#include "foundation/Value.h"
#include "server/vo/RecordFields.h"

#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

class KeyedDecoder;

// The kinds of a quest reward, as "reward_type" sends them (decimal text), for the game and the
// local server alike: silver keeps no item definition, a building brings its definition, a scene
// names the mission it unlocks, the others are amounts. The server sends gold as "0" or "8".
enum class QuestRewardType { Gold, Silver, Reputation, Building, Experience, Scene, Energy, TimeCrystals, GoldToo };

// Each kind's code on the wire and the key of its name among the reward popup's texts.
struct QuestRewardCode {
    QuestRewardType type;
    std::string_view code;
    int nameKey;
};

inline constexpr QuestRewardCode kQuestRewardCodes[] = {
    { QuestRewardType::Gold, "0", 15 },
    { QuestRewardType::Silver, "1", 16 },
    { QuestRewardType::Reputation, "2", 17 },
    { QuestRewardType::Building, "3", 10 },
    { QuestRewardType::Experience, "4", 11 },
    { QuestRewardType::Scene, "5", 12 },
    { QuestRewardType::Energy, "6", 13 },
    { QuestRewardType::TimeCrystals, "7", 14 },
    { QuestRewardType::GoldToo, "8", 15 },
};

// The code a kind is sent as.
constexpr std::string_view questRewardCode(QuestRewardType type)
{
    for (const auto& entry : kQuestRewardCodes)
        if (entry.type == type)
            return entry.code;
    return {};
}

// The kind a code names; none for a code the table lacks.
constexpr std::optional<QuestRewardType> questRewardType(std::string_view code)
{
    for (const auto& entry : kQuestRewardCodes)
        if (entry.code == code)
            return entry.type;
    return std::nullopt;
}

// One reward of a quest. A silver reward never keeps an item definition, even when the server
// sends one.
class QuestRewardVO : public Record {
public:
    QuestRewardVO() = default;
    explicit QuestRewardVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<QuestRewardVO>& fields();

    std::optional<std::string> reward_type;
    std::optional<std::string> reward_value;
    std::optional<std::string> qrid; // key in its quest
    std::optional<std::string> qid;
    Value reward_definition; // the item's definition as sent; null for silver
};

} // namespace tessaly
