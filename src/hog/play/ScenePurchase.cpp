/*
 * Buys a locked mission with gold on behalf of a lock popup. start() checks the purse, covers the
 * popup layer and sends the shop call, whose reply goes to the given delegate. Nothing in start()
 * takes the overlay away or records the unlock: that is left to removeOverlay(), called with the
 * same tag, and recordUnlock().
 */
#include "hog/play/ScenePurchase.h"

#include "hog/play/SceneSelectHelpers.h"
#include "server/ServerSession.h"
#include "server/WireKinds.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/player/HOGShopBuyItemDataAction.h"
#include "server/player/UserModel.h"
#include "server/vo/MissionVO.h"
#include "server/vo/UserUnlockedItemsVO.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "ui/View.h"

namespace tessaly {

using H = SceneSelectHelpers;

bool ScenePurchase::start(const BasePanel& from, const MissionVO& mission,
    std::weak_ptr<ActionManagerDelegate> delegate, int overlayTag, const std::string& source, bool withSourceMission)
{
    auto views = from.viewManager();
    // Without a view manager the answer is also false, but no shortage popup appears.
    if (!views)
        return false;
    auto player = from.server().model<UserModel>();
    const int price = H::toInt(mission.unlock_cost);
    // Gold equal to the price is enough: at a price of 5, a purse of 5 passes and one of 4 brings
    // up the popup. A missing player is treated like a short purse.
    if (!player || player->realCash() < price) {
        views->show<NotEnoughGoldSilverPopUp>({ .type = NotEnoughGoldSilverPopUp::kGoldType });
        return false;
    }
    // The overlay goes up before the call is sent, so it is already in place whenever the reply
    // comes.
    if (const auto& layer = views->popupLayer())
        views->addOverlayViewWithRect(layer->frame(), *layer, overlayTag);
    from.server().actions()->execute<HOGShopBuyItemDataAction>(kActionId, std::move(delegate),
        { .kind = PurchaseKind::MissionUnlock,
            .itemId = mission.mid.value_or(""),
            .quantity = "1",
            .source = source,
            .sourceMission = withSourceMission ? std::optional(mission.name.value_or("")) : std::nullopt,
            .spending = SpendingKind::Scene,
            .ybl = std::to_string(price) });
    return true;
}

void ScenePurchase::removeOverlay(const BasePanel& from, int overlayTag)
{
    auto views = from.viewManager();
    const auto& layer = views ? views->popupLayer() : nullptr;
    // Looks the tag up afresh on each pass until none is left, so overlays stacked under one tag
    // all go. With no views or no layer the loop does not start.
    while (View* overlay = layer ? layer->viewWithTag(overlayTag) : nullptr)
        overlay->removeFromSuperview();
}

void ScenePurchase::recordUnlock(const BasePanel& from, const MissionVO& mission)
{
    // Adds the mission to the local game model only; no call is sent from here.
    if (auto game = from.server().model<GameModel>())
        game->addUnlockItem(UserUnlockedItemsVO::kTypeMission, H::toInt(mission.mid));
}

} // namespace tessaly
