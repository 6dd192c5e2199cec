/*
 * Turns gift data from the server into records and gifts back into values for sending. Decoding is
 * driven by the field tables: each decoder constructor passes its class's table to decodeFields,
 * which fills the members. Encoding is written out by hand, one set call per member, so a new gift
 * field has to be added to the table and to encoded() alike.
 */
#include "social/GiftVO.h"

#include "amf/KeyedDecoder.h"

#include <memory>

namespace tessaly {

const RecordFieldTable<GiftVO>& GiftVO::fields()
{
    using G = GiftVO;
    // Built on the first call and shared by later ones, so decoding a long list of gifts sets it
    // up once.
    static const RecordFieldTable<G> table = {
        recordField<G>("title", &G::title, ReadKind::Text),
        recordField<G>("gift_id", &G::gift_id, ReadKind::Integer),
        recordField<G>("gift_type", &G::gift_type, ReadKind::Integer),
        recordField<G>("gift_unlock_level", &G::gift_unlock_level, ReadKind::Integer),
        recordField<G>("gift_key", &G::gift_key, ReadKind::Text),
        recordField<G>("hash", &G::hash, ReadKind::Text),
        recordField<G>("image_url", &G::image_url, ReadKind::Text),
        recordField<G>("sender_user_id", &G::sender_user_id, ReadKind::Text),
        recordField<G>("sender_image_url", &G::sender_image_url, ReadKind::Text),
    };
    return table;
}

GiftVO::GiftVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
}

Value GiftVO::encoded() const
{
    // Only a member without a value becomes the placeholder; an empty string is sent as an empty
    // string.
    auto text = [](const std::optional<std::string>& member) { return Value(member.value_or(kMissingText)); };
    Dictionary members;
    members.set("title", text(title));
    members.set("gift_id", Value::integer(gift_id));
    members.set("gift_type", Value::integer(gift_type));
    members.set("gift_unlock_level", Value::integer(gift_unlock_level));
    members.set("gift_key", text(gift_key));
    members.set("hash", text(hash));
    members.set("image_url", text(image_url));
    members.set("sender_user_id", text(sender_user_id));
    members.set("sender_image_url", text(sender_image_url));
    return Value::object(kClassName, std::move(members));
}

Value GiftVO::wrapped() const
{
    Value out = encoded();
    // The attached record is a copy, so later changes to this gift do not reach a value already
    // handed out.
    out.setRecord(std::make_shared<GiftVO>(*this));
    return out;
}

const RecordFieldTable<GiftsVO>& GiftsVO::fields()
{
    using G = GiftsVO;
    static const RecordFieldTable<G> table = {
        recordField<G>(kLockedKey, &G::locked_gifts, ReadKind::Object),
        recordField<G>(kUnlockedKey, &G::unLocked_gifts, ReadKind::Object),
    };
    return table;
}

GiftsVO::GiftsVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
}

} // namespace tessaly
