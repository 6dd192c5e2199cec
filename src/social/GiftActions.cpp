/*
 * Sends the two gift calls to the game server and passes the outcome to whoever ran the action.
 * SendGiftAction packs the neighbours and the gift into one parameter dictionary, which execute
 * reads back to build the call. Both failure handlers trace the reply before they call fail, since
 * the action may not outlive that call.
 */
#include "social/GiftActions.h"

#include "amf/KeyedDecoder.h"
#include "server/Logger/TraceLog.h"
#include "social/GiftVO.h"

namespace tessaly {

void GetAllGiftsAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    sendServiceCall(kCommand, Value::array());
}

bool GetAllGiftsAction::serviceCallFailure(const Value& reply)
{
    TRACE_LINE(kTraceErr, "callback working ... failure {}", reply.describe());
    fail(reply); // may free this action
    return false;
}

SendGiftAction::SendGiftAction(Args args)
{
    m_actionParameter
        = Value::dictionary({ { kNeighbours, std::move(args.neighbours) }, { kGift, std::move(args.gift) } });
}

void SendGiftAction::execute()
{
    TRACE_LINE(kTraceInfo, "SendGiftActionAction ... execute");
    const Value& gift = m_actionParameter[kGift];
    // The gift may be a GiftVO record, which encodes itself, or a keyed dictionary, which is first
    // decoded into one. Anything else is sent unchanged.
    Value encoded = gift;
    if (auto record = gift.recordAs<GiftVO>())
        encoded = record->encoded();
    else if (gift.isKeyed())
        encoded = GiftVO(KeyedDecoder(gift)).encoded();
    sendServiceCall(kCommand, Value::array({ m_actionParameter[kNeighbours], std::move(encoded) }));
}

void SendGiftAction::serviceCallSuccess(const Value& reply)
{
    TRACE_LINE(kTraceInfo, "SendGiftActionAction ... success");
    success(reply); // may free this action
}

bool SendGiftAction::serviceCallFailure(const Value& reply)
{
    TRACE_LINE(kTraceWarn, "SendGiftActionAction ... fail: {}", reply.describe());
    fail(reply); // may free this action
    return false;
}

} // namespace tessaly
