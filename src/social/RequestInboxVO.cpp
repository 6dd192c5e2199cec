/*
 * Reads one inbox request from the server's reply and turns it into the dictionary that the inbox
 * lists keep. The table in fields() drives the decoding, the shared key list and the order of the
 * values in an entry, so the three stay in step when a field is added. keptSender() makes the
 * sender's copy that a caller can pass to entry() in place of the one in the reply.
 */
#include "social/RequestInboxVO.h"

#include "amf/KeyedDecoder.h"
#include "server/vo/BaseUserVO.h"
#include "social/CommunityUserVO.h"

#include <string_view>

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
        recordField<R>(kSenderKey, &R::sender, ReadKind::Object),
    };
    return table;
}

RequestInboxVO::RequestInboxVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
    // This state is not in the field table, so the server cannot set it: a decoded request starts
    // unanswered.
    inProgess = kNotAnswered;
}

const std::shared_ptr<const Dictionary::Names>& RequestInboxVO::entryNames()
{
    // Built once, on first use, in table order with "inProgess" last; entry() relies on exactly
    // that order.
    static const std::shared_ptr<const Dictionary::Names> names = [] {
        std::vector<std::string> keys;
        for (const auto& field : fields())
            keys.emplace_back(field.key);
        keys.emplace_back(kInProgressKey);
        return std::make_shared<const Dictionary::Names>(std::move(keys));
    }();
    return names;
}

Value RequestInboxVO::entry() const
{
    return entry(sender);
}

Value RequestInboxVO::entry(const Value& keptSender) const
{
    // Values are stored by position, not looked up by key. The table has 20 fields, so they fill
    // positions 0 to 19, the sender at 19, and the loop leaves `at` at 20, the place of
    // "inProgess".
    Dictionary out(entryNames());
    std::size_t at = 0;
    for (const auto& field : fields()) {
        // The string_view makes this a comparison of text rather than of pointers.
        out.valueAt(at) = field.key == std::string_view(kSenderKey) ? keptSender : field.value(*this);
        ++at;
    }
    out.valueAt(at) = Value::integer(inProgess);
    return Value(std::move(out));
}

Value RequestInboxVO::keptSender(const Value& sender, std::map<std::string, Value>& kept)
{
    auto user = sender.recordAs<BaseUserVO>();
    if (!user)
        return sender.isNullish() ? Value() : sender.deepCopy();
    const std::string uid = user->userId.value_or("");
    // A sender without an id is not looked up or stored, as two such senders would otherwise share
    // one record. With an id, the first copy wins: three gifts from user "7" all get the record
    // made for the first.
    if (auto found = kept.find(uid); !uid.empty() && found != kept.end())
        return found->second;
    std::shared_ptr<BaseUserVO> copy;
    // The derived type is tested first, because copying a CommunityUserVO as a BaseUserVO would
    // cut off its own members.
    if (auto community = std::dynamic_pointer_cast<CommunityUserVO>(user))
        copy = std::make_shared<CommunityUserVO>(*community);
    else
        copy = std::make_shared<BaseUserVO>(*user);
    // Copying the record alone could leave this value tied to the reply's blocks, so it is copied
    // deeply.
    copy->secondary_networks = user->secondary_networks.deepCopy();
    Value out = Value::object(sender.className(), Dictionary(), std::move(copy));
    if (!uid.empty())
        kept.emplace(uid, out);
    return out;
}

} // namespace tessaly
