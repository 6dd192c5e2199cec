#pragma once

#include "server/vo/RecordFields.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tessaly {

class KeyedDecoder;
class SceneVO;

// A playable scene entry of a chapter: costs, rewards, scoring, reputation requirement, scene.
class MissionVO : public Record {
public:
    static constexpr const char* kClassName = "MissionVO";

    MissionVO() = default;
    explicit MissionVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<MissionVO>& fields();

    // The scene it plays; none when "scene" did not carry a SceneVO.
    std::shared_ptr<SceneVO> sceneRecord() const;

    // The order of missions within a chapter: by the integer value of sort_order ("9" before
    // "10"). Answers whether `a` goes before `b`; use with a stable sort to keep equal values in
    // reply order.
    static bool sortsBefore(const MissionVO& a, const MissionVO& b);

    std::optional<std::string> _title, _desc, _marker; // carried
    std::optional<std::string> name;
    std::optional<std::string> mid; // readers use its integer value
    std::optional<std::string> parent_stid; // the chapter holding it
    std::int32_t count = 0;
    std::optional<std::string> created_at, updated_at, completed_at; // carried
    std::optional<std::string> highlighted_scene, disposition, percent_completed; // carried
    std::optional<std::string> energy_cost;
    std::optional<std::string> unlock_cost; // gold to unlock early; on a mission without reputation: premium
    std::optional<std::string> reward_xp; // carried
    std::optional<std::string> sort_order; // position in its chapter
    std::optional<std::string> reward_base_score;
    std::optional<std::string> hidden_items_limit;
    std::int32_t reputation = 0; // reputation needed to play it
    std::optional<std::string> days_left, num_hints_used; // carried
    std::int32_t total_score = 0;
    Value scene; // a SceneVO
    std::optional<std::string> bgMusic;
    std::optional<std::string> m_reward_decoration_id;
    std::int32_t m_numQuestRequired = 0; // quests to unlock a time-crystal mission
    std::int32_t m_crystalCost = 0; // above 0: a time-crystal scene
};

} // namespace tessaly
