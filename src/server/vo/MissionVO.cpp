/*
 * Decodes a mission from a keyed reply, then answers for its scene and its place in the chapter.
 * The constructor runs the rows of the shared table, which leave the scene as a raw value.
 * sceneRecord() turns that value into a SceneVO on request, and sortsBefore() converts sort_order
 * to a number only when comparing.
 */
#include "server/vo/MissionVO.h"

#include "amf/KeyedDecoder.h"
#include "foundation/StringUtils.h"
#include "server/vo/RecordFields.h"
#include "server/vo/SceneVO.h"

namespace tessaly {

const RecordFieldTable<MissionVO>& MissionVO::fields()
{
    using M = MissionVO;
    // Shortens the text rows; a null or missing key leaves such a member without a value, not as
    // "".
    auto text = [](const char* key, std::optional<std::string> M::*member) {
        return recordField<M>(key, member, ReadKind::Text);
    };
    static const RecordFieldTable<M> table = {
        text("_title", &M::_title),
        text("_desc", &M::_desc),
        text("_marker", &M::_marker),
        text("name", &M::name),
        text("mid", &M::mid),
        text("parent_stid", &M::parent_stid),
        recordField<M>("count", &M::count, ReadKind::ObjectInteger),
        text("created_at", &M::created_at),
        text("updated_at", &M::updated_at),
        text("completed_at", &M::completed_at),
        text("highlighted_scene", &M::highlighted_scene),
        text("disposition", &M::disposition),
        text("percent_completed", &M::percent_completed),
        text("energy_cost", &M::energy_cost),
        text("unlock_cost", &M::unlock_cost),
        text("reward_xp", &M::reward_xp),
        text("sort_order", &M::sort_order),
        text("reward_base_score", &M::reward_base_score),
        text("hidden_items_limit", &M::hidden_items_limit),
        recordField<M>("reputation", &M::reputation, ReadKind::MissionReputation),
        text("days_left", &M::days_left),
        text("num_hints_used", &M::num_hints_used),
        recordField<M>("total_score", &M::total_score, ReadKind::ObjectInteger),
        recordField<M>("scene", &M::scene, ReadKind::Object),
        text("bgmusic", &M::bgMusic),
        text("reward_decoration_id", &M::m_reward_decoration_id),
        recordField<M>("num_quest_req", &M::m_numQuestRequired, ReadKind::Integer),
        recordField<M>("crystal_cost", &M::m_crystalCost, ReadKind::Integer),
    };
    return table;
}

MissionVO::MissionVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
}

// A scene sent untyped is decoded afresh on each call and not stored, so two calls give two
// separate records.
std::shared_ptr<SceneVO> MissionVO::sceneRecord() const
{
    return singleRecordOf<SceneVO>(scene, "a mission's scene");
}

// A missing sort_order compares as empty text, so two missions without one tie. The strict <
// matters to a sort: equal values must answer false both ways.
bool MissionVO::sortsBefore(const MissionVO& a, const MissionVO& b)
{
    return intValue(a.sort_order.value_or("")) < intValue(b.sort_order.value_or(""));
}

} // namespace tessaly
