/*
 * Turns a purchase into one server call and brings the reply into the player and game models. The
 * constructor packs its arguments into the parameter dictionary, execute() unpacks them over the
 * members' defaults and sends the call, and one of the two reply handlers ends the action. On
 * success the figures are checked first, then the partner report, the models and the caller follow
 * in that order. A refused reply takes the failure path before anything of it is applied.
 */
#include "server/player/HOGShopBuyItemDataAction.h"

#include "foundation/ConsoleLog.h"
#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/GameServices.h"
#include "server/modelInterface/IPartnerReporter.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/ReplyFigures.h"
#include "server/player/UserModel.h"
#include "server/vo/ShopVO.h"
#include "server/vo/UserNonPlaceableVO.h"
#include "server/vo/UserUnlockedItemsVO.h"

#include <fmt/format.h>

namespace tessaly {

HOGShopBuyItemDataAction::HOGShopBuyItemDataAction(const Args& args)
{
    // The keys the action reads back in execute(), so a purchase made by name and one made with
    // its fields send the same arguments.
    Value parameters = Value::dictionary();
    // A field left empty gets no key at all, so readParameters later finds nothing and the
    // member's default stands.
    if (args.kind)
        parameters.set("kind", Value(wireText(*args.kind)));
    const std::pair<const char*, const std::optional<std::string>*> texts[]
        = { { "itemId", &args.itemId }, { "qty", &args.quantity }, { "loc_x", &args.locX }, { "loc_y", &args.locY },
              { "source", &args.source }, { "sourceMission", &args.sourceMission } };
    for (const auto& [key, field] : texts)
        if (*field)
            parameters.set(key, Value(**field));
    if (args.spending)
        parameters.set("consumeType", Value(wireText(*args.spending)));
    if (args.ybl)
        parameters.set("ybl", Value(*args.ybl));
    m_actionParameter = std::move(parameters);
}

void HOGShopBuyItemDataAction::readParameters(const Value& parameters)
{
    // One table ties each wire key to its member. The names differ in places ("qty" fills
    // quantity, "consumeType" fills type), so a new parameter has to be added here as well as in
    // the constructor.
    const std::pair<const char*, Value*> fields[]
        = { { "kind", &kind }, { "itemId", &itemId }, { "qty", &quantity }, { "loc_x", &locX }, { "loc_y", &locY },
              { "source", &source }, { "sourceMission", &sourceMission }, { "consumeType", &type }, { "ybl", &ybl } };
    for (const auto& [key, field] : fields) {
        // Presence of the key decides, not its content: a null sent under a key replaces the
        // default too. Parameters that are no dictionary leave every member as it was.
        if (const Value* given = parameters.isKeyed() ? parameters.find(key) : nullptr)
            *field = *given;
    }
}

Value HOGShopBuyItemDataAction::argumentsFor(const Value& parameters)
{
    // A throwaway action supplies the defaults, so they are written down only once, in the class.
    // A dictionary with just itemId "42" gives the building kind, "42", "1", "-1", "-1", "store"
    // and an empty mission.
    HOGShopBuyItemDataAction action;
    action.readParameters(parameters);
    return Value::array(
        { action.kind, action.itemId, action.quantity, action.locX, action.locY, action.source, action.sourceMission });
}

void HOGShopBuyItemDataAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "self={}", fmt::ptr(this));
    readParameters(m_actionParameter);
    const std::pair<const char*, const Value*> logged[]
        = { { "kind", &kind }, { "itemId", &itemId }, { "quantity", &quantity }, { "locX", &locX }, { "locY", &locY },
              { "source", &source }, { "sourceMission", &sourceMission }, { "type", &type }, { "ybl", &ybl } };
    for (const auto& [name, value] : logged)
        TRACE(kTraceInfo, "{}==>{}", name, stringValueOf(*value));
    // The arguments are positional, so their order must stay the same as in argumentsFor. The kind
    // of spending and the gold spent are not sent; they wait in the members for the partner
    // report.
    sendServiceCall(kCommand, Value::array({ kind, itemId, quantity, locX, locY, source, sourceMission }));
}

void HOGShopBuyItemDataAction::serviceCallSuccess(const Value& reply)
{
    TRACE_SCOPE(kTraceInfo, "self={}", fmt::ptr(this));
    auto player = UserModel::shared();
    auto shop = recordFrom<ShopVO>(reply["dataVO"]);
    if (shop && player) {
        // The check measures the level step from the experience the player holds now, so it has to
        // run before updateUserModelWithShopVO overwrites that.
        if (auto why = ReplyFigureRules::refusedForPlayer(ReplyFigures::of(*shop))) {
            TRACE(kTraceErr, "the purchase's reply is refused: {}", *why);
            serviceCallFailure(reply); // may free this action
            return;
        }
    }
    if (stringValueOf(ybl) != "0") {
        // The level before this purchase's experience is applied.
        const std::string level = std::to_string(player ? player->level() : 0);
        if (const auto& partner = GameServices::current().partner)
            partner->userConsume(stringValueOf(type), stringValueOf(ybl), stringValueOf(itemId), level, "0");
        else
            TRACE(kTraceWarn, "no partner reporter: the purchase is not reported");
    }
    TRACE(kTraceInfo, "HOGShopBuyItemDataAction successes");
    auto game = ModelManager::getModelManagerInstance()->getModelAs<GameModel>(GameModel::kClassName);
    if (shop) {
        if (player)
            player->updateUserModelWithShopVO(*shop);
        // The new list replaces the game's whole array; a reply without unlocked items leaves the
        // old one in place.
        if (!shop->m_unlockItems.isNullish() && game)
            game->unlockedItemsArray = recordsOf<UserUnlockedItemsVO>(shop->m_unlockItems);
    }
    // The inventory comes from the payload rather than the shop record, so it is applied even when
    // "dataVO" could not be read.
    const Value* inventory = reply["payload"].isKeyed() ? reply["payload"].find("nonplaceable_inventory") : nullptr;
    if (inventory && !inventory->isNullish() && game)
        game->updateNonplaceableInventory(recordsOf<UserNonPlaceableVO>(*inventory));
    // Comes last because the caller may read the models at once, and because no member may be
    // touched after it.
    success(reply); // may free this action
}

bool HOGShopBuyItemDataAction::serviceCallFailure(const Value& reply)
{
    ConsoleLog::error("callback working ... failure " + reply["errorVO"].describe());
    // The notification names this action as its sender, so it is posted before fail, which may
    // free the action.
    NotificationCenter::defaultCenter().post(kHideMonetizationActivity, this);
    return fail(reply);
}

} // namespace tessaly
