/*
 * Fills a reply record from a decoder in two steps: the plain fields through a shared table of
 * key, member and read kind, then the nested mission by its own conversion.
 */
#include "garden/world/MuseumResultUpdateVO.h"

#include "amf/KeyedDecoder.h"
#include "server/vo/MissionVO.h"

namespace tessaly {

const RecordFieldTable<MuseumResultUpdateVO>& MuseumResultUpdateVO::fields()
{
    using M = MuseumResultUpdateVO;
    // Built once on first use. Keys and members can differ in name, as with "max_energy" and
    // maxEnergy.
    static const RecordFieldTable<M> table = {
        recordField<M>("reputation", &M::reputation, ReadKind::ObjectInteger),
        recordField<M>("max_energy", &M::maxEnergy, ReadKind::ObjectInteger),
        recordField<M>("energy", &M::energy, ReadKind::ObjectInteger),
        recordField<M>("time_elapsed_for_energy_regen", &M::timeElapsedForEnergy, ReadKind::ObjectInteger),
        recordField<M>("repositioned", &M::repositioned, ReadKind::Object),
        recordField<M>("removed", &M::removed, ReadKind::Bool),
    };
    return table;
}

MuseumResultUpdateVO::MuseumResultUpdateVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
    nextMission = recordFrom<MissionVO>(decoder.decodeObject("next_mission"));
}

} // namespace tessaly
