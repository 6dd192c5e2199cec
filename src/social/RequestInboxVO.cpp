#include "social/RequestInboxVO.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

const RecordFieldTable<RequestInboxVO>& RequestInboxVO::fields()
{
    using R = RequestInboxVO;
    static const RecordFieldTable<R> table = {
        recordField<R>("request_id", &R::request_id, ReadKind::Integer),
        recordField<R>("request_type", &R::request_type, ReadKind::Integer),
        recordField<R>("gift_type", &R::gift_type, ReadKind::Integer),
        recordField<R>("gift_id", &R::gift_id, ReadKind::Integer),
        recordField<R>("gift_key", &R::gift_key, ReadKind::Integer),
        recordField<R>("canReturnFavor", &R::canReturnFavor, ReadKind::Bool),
        recordField<R>("create_date", &R::create_date, ReadKind::Text),
        recordField<R>("create_date_timstamp", &R::create_date_timstamp, ReadKind::Text),
        recordField<R>("mission_id", &R::mission_id, ReadKind::Integer),
        recordField<R>("mission_title", &R::mission_title, ReadKind::Text),
        recordField<R>("mission_score", &R::mission_score, ReadKind::Integer),
        recordField<R>("material_id", &R::material_id, ReadKind::Integer),
        recordField<R>("thumb_url", &R::thumb_url, ReadKind::Text),
        recordField<R>("message", &R::message, ReadKind::Text),
        recordField<R>("fragment_key", &R::fragment_key, ReadKind::Text),
        recordField<R>("wonder_key", &R::wonder_key, ReadKind::Text),
        recordField<R>("status", &R::status, ReadKind::Integer),
        recordField<R>("wonder_complete", &R::wonder_complete, ReadKind::Bool),
        recordField<R>("amountRewarded", &R::amountRewarded, ReadKind::Integer),
        recordField<R>("sender", &R::sender, ReadKind::Object),
    };
    return table;
}

RequestInboxVO::RequestInboxVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
    inProgess = kNotAnswered;
}

Value RequestInboxVO::entry() const
{
    Value out = Value::dictionary();
    for (const auto& field : fields())
        out.set(field.key, field.value(*this));
    out.set(kInProgressKey, Value::integer(inProgess));
    return out;
}

} // namespace tessaly
