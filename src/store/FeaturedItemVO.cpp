/*
 * Decodes a featured item through one table of wire names and fields, then turns its untyped
 * definition into a scene or decoration record only when a reader asks.
 */
#include "store/FeaturedItemVO.h"

#include "amf/KeyedDecoder.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MissionVO.h"

namespace tessaly {

const RecordFieldTable<FeaturedItemVO>& FeaturedItemVO::fields()
{
    using F = FeaturedItemVO;
    static const RecordFieldTable<F> table = {
        recordField<F>("priority", &F::priority, ReadKind::ObjectInteger),
        recordField<F>("itemType", &F::itemType, ReadKind::Text),
        recordField<F>("itemID", &F::itemID, ReadKind::Text),
        recordField<F>("itemDefinition", &F::itemDefinition, ReadKind::Object),
    };
    return table;
}

FeaturedItemVO::FeaturedItemVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
}

std::shared_ptr<MissionVO> FeaturedItemVO::mission() const
{
    // itemType is not consulted, so the caller picks the fitting accessor. A definition that
    // yields no record leaves the pointer empty and is tried again on the next call.
    if (!m_mission)
        m_mission = recordFrom<MissionVO>(itemDefinition);
    return m_mission;
}

std::shared_ptr<DecorationVO> FeaturedItemVO::decoration() const
{
    if (!m_decoration)
        m_decoration = recordFrom<DecorationVO>(itemDefinition);
    return m_decoration;
}

} // namespace tessaly
