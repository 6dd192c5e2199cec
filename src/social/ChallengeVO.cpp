/*
 * Maps the wire keys of a challenge to its members in one table that serves both directions: the
 * constructor decodes through it, and entry writes the members back under the same keys. A new
 * field therefore needs only a member and a table row to be read and copied.
 */
#include "social/ChallengeVO.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

const RecordFieldTable<ChallengeVO>& ChallengeVO::fields()
{
    using C = ChallengeVO;
    static const RecordFieldTable<C> table = {
        recordField<C>("play_id", &C::playID, ReadKind::Text),
        recordField<C>("avatar_id", &C::avatarID, ReadKind::Integer),
        recordField<C>("score", &C::score, ReadKind::Integer),
        recordField<C>("mission_name", &C::missionName, ReadKind::Text),
        recordField<C>("uid", &C::uid, ReadKind::Text),
        recordField<C>("mission_id", &C::missionID, ReadKind::Integer),
        recordField<C>("scene_id", &C::sceneID, ReadKind::Integer),
        recordField<C>("challenge_id", &C::challengeID, ReadKind::Integer),
    };
    return table;
}

ChallengeVO::ChallengeVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
}

Value ChallengeVO::entry() const
{
    Value out = Value::dictionary();
    for (const auto& field : fields())
        out.set(field.key, field.value(*this));
    // These repeat values already set under the record's own keys: a challengeID of 12 stands
    // under both "challenge_id" and "request_id".
    out.set("mission_title", fieldValue(missionName));
    out.set("mission_score", Value::integer(score));
    out.set("request_id", Value::integer(challengeID));
    out.set("sender",
        Value::dictionary({ { "uid", fieldValue(uid) }, { "play_id", fieldValue(playID) },
            { "profile_pic_id", Value::integer(avatarID) } }));
    return out;
}

} // namespace tessaly
