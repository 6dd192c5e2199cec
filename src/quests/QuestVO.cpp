/*
 * Builds a quest from a keyed decoder: one static table drives the plain members, then the two
 * lists are read apart from it, so that a list the server left out stays distinct from one it
 * sent.
 */
#include "quests/QuestVO.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

namespace {

// The records of a list member; none when the member is absent, null or no list.
template <class T>
std::optional<std::vector<std::shared_ptr<T>>> questListOf(const KeyedDecoder& decoder, const char* key)
{
    const Value list = decoder.decodeObject(key);
    // An empty list passes this test; only a value that is no list becomes nullopt.
    if (!list.isArray() && !list.isVector())
        return std::nullopt;
    return recordsOf<T>(list);
}

} // namespace

const RecordFieldTable<QuestVO>& QuestVO::fields()
{
    using Q = QuestVO;
    // Made on the first call and shared by later ones. A plain member without a row here keeps its
    // default when decoded.
    static const RecordFieldTable<Q> table = {
        recordField<Q>("qid", &Q::qid, ReadKind::Text),
        recordField<Q>("name", &Q::name, ReadKind::Text),
        recordField<Q>("icon_url1", &Q::icon_url1, ReadKind::Text),
        recordField<Q>("icon_url2", &Q::icon_url2, ReadKind::Text),
        recordField<Q>("priority", &Q::priority, ReadKind::Text),
        recordField<Q>("start_time", &Q::start_time, ReadKind::Integer),
        recordField<Q>("redoable", &Q::redoable, ReadKind::Text),
        recordField<Q>("quest_type", &Q::quest_type, ReadKind::Text),
        recordField<Q>("mode", &Q::mode, ReadKind::Text),
        recordField<Q>("stid", &Q::stid, ReadKind::Text),
        recordField<Q>("auto_complete", &Q::auto_complete, ReadKind::Text),
        recordField<Q>("count", &Q::count, ReadKind::Integer),
    };
    return table;
}

QuestVO::QuestVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
    action_vos = questListOf<ActionVO>(decoder, "action_vos");
    reward_vos = questListOf<QuestRewardVO>(decoder, "reward_vos");
}

} // namespace tessaly
