/*
 * Reads an owned building from a keyed reply and writes it back through encodeWithCoder().
 * Decoding follows the table in fields(), while encoding lists its keys by hand, so a new field
 * that must go back needs a line in both places. An mdid sent as the number 7 or the text "7" is
 * stored as 7 and goes back as the text "7".
 */
#include "server/vo/MuseumDecorationVO.h"

#include "amf/KeyedDecoder.h"
#include "amf/KeyedEncoder.h"
#include "foundation/StringUtils.h"

namespace tessaly {

const RecordFieldTable<MuseumDecorationVO>& MuseumDecorationVO::fields()
{
    using M = MuseumDecorationVO;
    using B = BaseBuildingSimulationDataModel;
    // The position lives in the base class: loc_x fills m_x, but loc_y fills m_z.
    // encodeWithCoder() repeats this pairing, and changing one side alone would send back a wrong
    // position.
    static const RecordFieldTable<M> table = {
        recordField<M>("mdid", &M::mdid, ReadKind::Integer),
        recordField<M>("created_time", &M::created_time, ReadKind::ObjectInteger),
        recordField<M>("did", &M::did, ReadKind::Object),
        recordField<M>("loc_x", &B::m_x, ReadKind::ObjectInteger),
        recordField<M>("loc_y", &B::m_z, ReadKind::ObjectInteger),
        recordField<M>("in_use", &M::in_use, ReadKind::Integer),
        recordField<M>("b_rotation", &M::b_rotation, ReadKind::ObjectInteger),
        recordField<M>("cur_stage", &M::cur_stage, ReadKind::ObjectInteger),
        recordField<M>("time_to_upgrade", &M::time_to_upgrade, ReadKind::Integer),
        recordField<M>("source_id", &M::source_id, ReadKind::Object),
        recordField<M>("source_kind", &M::source_kind, ReadKind::Object),
        recordField<M>("wonder_helps", &M::wonder_helps, ReadKind::Object),
        recordField<M>("uid", &M::uid, ReadKind::Object),
        recordField<M>("upgrade_stage", &M::upgrade_stage, ReadKind::ObjectInteger),
    };
    return table;
}

MuseumDecorationVO::MuseumDecorationVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
}

// A figure that was missing or refused when read is 0 by now, and goes back as 0 instead of as an
// absent key.
void MuseumDecorationVO::encodeWithCoder(KeyedEncoder& coder) const
{
    coder.encodeString(std::to_string(mdid), "mdid");
    coder.encodeObject(did, "did");
    coder.encodeString(std::to_string(created_time), "created_time");
    coder.encodeString(std::to_string(m_x), "loc_x");
    coder.encodeString(std::to_string(m_z), "loc_y");
    coder.encodeString(std::to_string(in_use), "in_use");
    coder.encodeString(std::to_string(b_rotation), "b_rotation");
    coder.encodeString(std::to_string(cur_stage), "cur_stage");
    coder.encodeInt(time_to_upgrade, "time_to_upgrade");
    coder.encodeObject(source_id, "source_id");
    coder.encodeObject(source_kind, "source_kind");
    coder.encodeObject(wonder_helps, "wonder_helps");
    coder.encodeObject(uid, "uid");
}

// The member did keeps its sent type for encoding; the conversion to text is made here, on the
// returned copy only.
std::string MuseumDecorationVO::didText() const
{
    return stringValueOf(did);
}

} // namespace tessaly
