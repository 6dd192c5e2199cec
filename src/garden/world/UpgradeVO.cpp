/*
 * Fills the reply from a keyed decoder in two steps: plain fields go through the shared table,
 * then the two nested records are read by hand.
 */
#include "garden/world/UpgradeVO.h"

#include "amf/KeyedDecoder.h"
#include "server/vo/MissionVO.h"
#include "server/vo/MuseumDecorationVO.h"

namespace tessaly {

const RecordFieldTable<UpgradeVO>& UpgradeVO::fields()
{
    using U = UpgradeVO;
    static const RecordFieldTable<U> table = {
        recordField<U>("to_stage", &U::toStage, ReadKind::ObjectInteger),
        recordField<U>("reputation", &U::reputation, ReadKind::Text),
        recordField<U>("max_energy", &U::maxEnergy, ReadKind::Text),
        recordField<U>("real_cash", &U::realCash, ReadKind::Text),
    };
    return table;
}

UpgradeVO::UpgradeVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
    // Without the key the stage is cleared whatever the table read left there, so a missing stage
    // stays distinct from a sent 0.
    if (!decoder.containsValueForKey("to_stage"))
        toStage.reset();
    museumDecoration = recordFrom<MuseumDecorationVO>(decoder.decodeObject("md_vo"));
    nextMission = recordFrom<MissionVO>(decoder.decodeObject("next_mission"));
}

} // namespace tessaly
