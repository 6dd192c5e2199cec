/*
 * Runs the two cross-promotion calls: one fetches the offers into the game model, the other
 * reports a tapped offer. Both send their command from execute(); the fetch also handles its own
 * reply, storing the offers before it reports success.
 */
#include "store/XPromoGetOffersAction.h"

#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"

namespace tessaly {

void XPromoGetOffersAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "");
    sendServiceCall(kCommand, Value::array());
}

void XPromoGetOffersAction::serviceCallSuccess(const Value& reply)
{
    const Value& payload = reply["payload"];
    Value offers = Value::array();
    if (payload.isArray()) {
        // Entries that are not keyed records are dropped, the others keep their order.
        for (const Value& offer : payload.items())
            if (offer.isKeyed())
                offers.append(offer);
    }
    // The stored list is replaced even when the new one is empty, so offers from an earlier load
    // do not linger.
    if (auto game = server().model<GameModel>())
        game->x_promo_offers = offers;
    success(Value());
}

bool XPromoGetOffersAction::serviceCallFailure(const Value& reply)
{
    TRACE_LINE(kTraceErr, "cross-promotion offers could not be loaded");
    return fail(reply);
}

XPromoClickedAction::XPromoClickedAction(const Args& args)
{
    // Kept under the key that execute() reads the id back from.
    m_actionParameter = Value::dictionary({ { kGameIdParameter, Value::integer(args.gameId) } });
}

void XPromoClickedAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "");
    const Value& parameters = actionParameter();
    const Value gameId = parameters.isKeyed() ? parameters[kGameIdParameter] : Value();
    sendServiceCall(kCommand, Value::array({ Value::integer(longLongValueOf(gameId)) }));
}

} // namespace tessaly
