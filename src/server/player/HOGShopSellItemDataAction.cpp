/*
 * Sells one building through a server call and hands the reply's totals to the player model.
 * execute() checks that both parameters are there before sending, and the reply handlers then
 * finish the action through success or fail. The reply's figures are checked before the model is
 * touched.
 */
#include "server/player/HOGShopSellItemDataAction.h"

#include "foundation/ConsoleLog.h"
#include "server/Logger/TraceLog.h"
#include "server/player/ReplyFigures.h"
#include "server/player/UserModel.h"
#include "server/vo/ShopVO.h"

#include <fmt/format.h>

namespace tessaly {

HOGShopSellItemDataAction::HOGShopSellItemDataAction(const Args& args)
{
    m_actionParameter = Value::dictionary({ { "kind", wireText(args.kind) }, { "itemId", args.itemId } });
}

void HOGShopSellItemDataAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "self={}", fmt::ptr(this));
    // find is asked only of a dictionary; an action built without arguments may hold none and then
    // ends in the missing-parameter branch below.
    const Value* kind = m_actionParameter.isKeyed() ? m_actionParameter.find("kind") : nullptr;
    const Value* itemId = m_actionParameter.isKeyed() ? m_actionParameter.find("itemId") : nullptr;
    if (!kind || !itemId || kind->isNullish() || itemId->isNullish()) {
        TRACE(kTraceErr, "a sale needs both kind and itemId");
        fail(Value::dictionary({ { "error", "shop.sellItem needs kind and itemId" } })); // may free this action
        return;
    }
    sendServiceCall(kCommand, Value::array({ *kind, *itemId }));
}

void HOGShopSellItemDataAction::serviceCallSuccess(const Value& reply)
{
    TRACE_SCOPE(kTraceInfo, "self={}", fmt::ptr(this));
    auto shop = recordFrom<ShopVO>(reply["dataVO"]);
    auto player = UserModel::shared();
    if (shop && player) {
        // Has to precede the update: the allowed level step is counted from the experience held
        // before the sale.
        if (auto why = ReplyFigureRules::refusedForPlayer(ReplyFigures::of(*shop))) {
            TRACE(kTraceErr, "the sale's reply is refused: {}", *why);
            serviceCallFailure(reply);
            return;
        }
        player->updateUserModelWithShopVO(*shop);
    }
    // Also reached when the reply has no readable shop record; the sale then succeeds with the
    // player's figures unchanged.
    success(reply);
}

bool HOGShopSellItemDataAction::serviceCallFailure(const Value& reply)
{
    ConsoleLog::error("callback working ... failure " + reply["errorVO"].describe());
    fail(reply);
    return false;
}

} // namespace tessaly
