/*
 * Decodes a scene item through a table that ties record keys to members, then derives the object
 * name from the decoded name.
 */
#include "hog/scene/ItemVO.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

namespace {
constexpr std::string_view kAnimatedItemPrefix = "anim";
}

// Built once, at the first call. objectName has no row because it is computed, not read.
const RecordFieldTable<ItemVO>& ItemVO::fields()
{
    using I = ItemVO;
    static const RecordFieldTable<I> table = {
        recordField<I>("siid", &I::siid, ReadKind::Text),
        recordField<I>("iid", &I::iid, ReadKind::Text),
        recordField<I>("name", &I::name, ReadKind::Text),
        recordField<I>("slot", &I::slot, ReadKind::Text),
        recordField<I>("kind", &I::kind, ReadKind::Integer),
        recordField<I>("special_code", &I::special_code, ReadKind::Integer),
        recordField<I>("difficulty", &I::difficulty, ReadKind::Integer),
        recordField<I>("tag", &I::tag, ReadKind::Text),
        recordField<I>("hide_item", &I::hide_item, ReadKind::Bool),
        recordField<I>("hidden", &I::hidden, ReadKind::Bool),
    };
    return table;
}

ItemVO::ItemVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
    // Must follow the decoding, which sets name. Changing name later does not update objectName.
    objectName = getObjectNameFromItemVOName(name.value_or(""));
}

std::string ItemVO::getObjectNameFromItemVOName(std::string_view name)
{
    const std::size_t first = name.find('_');
    const std::string_view head = name.substr(0, first);
    // The whole part is compared: "anim_lamp_2" gives "lamp", but "animal_3" gives "animal".
    if (head != kAnimatedItemPrefix)
        return std::string(head);
    // Has to come before first + 1, which would wrap npos to 0 and return "anim" itself.
    if (first == std::string_view::npos)
        return {};
    const std::string_view rest = name.substr(first + 1);
    return std::string(rest.substr(0, rest.find('_')));
}

} // namespace tessaly
