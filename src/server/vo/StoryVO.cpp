/*
 * Decodes a chapter and keeps its missions as one plain value that the other methods work on.
 * Sorting changes that value in place, so missionRecords() returns the new order only when it is
 * called after the sort.
 */
#include "server/vo/StoryVO.h"

#include "amf/KeyedDecoder.h"
#include "server/vo/MissionVO.h"

#include <algorithm>

namespace tessaly {

const RecordFieldTable<StoryVO>& StoryVO::fields()
{
    using S = StoryVO;
    static const RecordFieldTable<S> table = {
        recordField<S>("stid", &S::stid, ReadKind::ObjectInteger),
        recordField<S>("unlock_level", &S::unlock_level, ReadKind::ObjectInteger),
        recordField<S>("disposition", &S::disposition, ReadKind::ObjectInteger),
        recordField<S>("highlighted_mission", &S::highlighted_mission, ReadKind::Text),
        recordField<S>("display_order", &S::display_order, ReadKind::ObjectInteger),
        recordField<S>("missions", &S::missions, ReadKind::Object),
        recordField<S>("_title", &S::_title, ReadKind::Text),
        recordField<S>("_desc", &S::_desc, ReadKind::Text),
        recordField<S>("preview_image_path", &S::preview_image_path, ReadKind::Text),
        recordField<S>("_marker", &S::_marker, ReadKind::Text),
        recordField<S>("name", &S::name, ReadKind::Text),
        recordField<S>("kind", &S::kind, ReadKind::Text),
    };
    return table;
}

StoryVO::StoryVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
}

std::vector<std::shared_ptr<MissionVO>> StoryVO::missionRecords() const
{
    return recordsOf<MissionVO>(missions);
}

void StoryVO::sortMissionsBySortOrder()
{
    // A null or absent list has nothing to sort, and mutableItems() is reached only for a real
    // array.
    if (!missions.isArray())
        return;
    // The stable sort is what keeps missions with equal sort_order, and the elements that are no
    // missions, in reply order.
    std::stable_sort(
        missions.mutableItems().begin(), missions.mutableItems().end(), [](const Value& a, const Value& b) {
            // A mission sent untyped sorts as the mission it reads as.
            auto asMission = [](const Value& v) {
                // The typed record made here serves the comparison only; the element in the array
                // stays untyped.
                return isUntypedRecord(v) ? std::make_shared<MissionVO>(KeyedDecoder(v)) : v.recordAs<MissionVO>();
            };
            auto left = asMission(a);
            auto right = asMission(b);
            // With two non-missions this yields false both ways, so they count as equal: null, B,
            // null, A becomes A, B, null, null if A sorts before B.
            if (!left || !right)
                return left && !right; // missions first, anything else after them
            return MissionVO::sortsBefore(*left, *right);
        });
}

} // namespace tessaly
