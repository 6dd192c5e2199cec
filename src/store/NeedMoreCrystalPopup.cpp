/*
 * Sells crystals in tiers and opens the way to ask friends for them. Opening hides every tier's
 * parts, then shows and titles those that have a row in GameModel's cost table. A tap passes the
 * tier's index to sendTCBuyCall, which reads the same table again, checks the player's gold and
 * sends the purchase under an overlay. Success and failure both come back by action id and take
 * the overlay away.
 */
#include "store/NeedMoreCrystalPopup.h"

#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/WireKinds.h"
#include "server/actionInterface/ActionManager.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/player/HOGShopBuyItemDataAction.h"
#include "server/player/UserModel.h"
#include "server/texts/UITextManager.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/UserNonPlaceableVO.h"
#include "shell/ViewManager.h"
#include "store/CostVO.h"
#include "store/IOfferHost.h"
#include "store/OfferSupport.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <algorithm>

namespace tessaly {

namespace {

using S = OfferSupport;

// The order is that of the label tags: key i goes to the label with tag kFirstLabelTag + i, so
// "title" is 101 and "rightsubheader" is 106.
constexpr const char* kLabelKeys[]
    = { "title", "subtitle", "leftheader", "leftsubheader", "rightheader", "rightsubheader" };

// A tier's title in the edition's words ("tierTitle": the quantity's "%d", then the cost's), or
// the English one when the text store has none. The store's text is used only with exactly those
// two "%d" and no other "%", and filled here, never handed to a printf.
std::string tierTitle(const CrystalCostVO& row)
{
    std::string format = UITextManager::getUITextByKey("tierTitle", NeedMoreCrystalPopup::kTexts).value_or("");
    auto at = format.find("%d");
    // Searches past the first "%d", and carries npos on when there was none, so one test below
    // covers both.
    auto next = at == std::string::npos ? at : format.find("%d", at + 2);
    if (next == std::string::npos || std::count(format.begin(), format.end(), '%') != 2) {
        format = "%d Crystals for %d";
        at = format.find("%d");
        next = format.find("%d", at + 2);
    }
    // Joins the pieces around the two markers. For 5 crystals at 10, the English line has its
    // markers at 0 and 16, so the middle is the 14 characters " Crystals for " and the result is
    // "5 Crystals for 10".
    return format.substr(0, at) + std::to_string(row.quantity) + format.substr(at + 2, next - at - 2)
        + std::to_string(row.cost) + format.substr(next + 2);
}

// The crystal material's definition: the held one's, else the first definition of its kind.
std::shared_ptr<DecorationVO> crystalDefinition(ServerSession& server)
{
    auto game = server.model<GameModel>();
    if (!game)
        return nullptr;
    // A held crystal with a did decides the answer alone: if that did finds no definition, the
    // search by kind below is not tried.
    if (auto holding = game->getTimeCrystalMaterial(); holding && holding->did)
        return game->getDecorationWithDid(static_cast<std::int32_t>(longLongValueOf(Value(*holding->did))));
    const auto* kind = game->getDecorationDefinitionWithKind(wireText(DecorationKind::TimeCrystal));
    if (!kind || kind->empty() || !kind->front() || !kind->front()->did)
        return nullptr;
    return game->getDecorationWithDid(static_cast<std::int32_t>(longLongValueOf(Value(*kind->front()->did))));
}

} // namespace

NeedMoreCrystalPopup::NeedMoreCrystalPopup()
    : BasePanel(kLayoutName)
{
    setPanelName(kLayoutName);
    for (std::size_t i = 0; i < kTiers; ++i) {
        // Layout names count from 1 and tiers from 0: i = 0 binds "btnTier1". The handler captures
        // i by value, so the third button sends tier 2.
        const std::string n = std::to_string(i + 1);
        outlet("btnTier" + n, btnTier[i]);
        outlet("tier" + n + "Crystal", tierCrystal[i]);
        outlet("tier" + n + "Gold", tierGold[i]);
        action("btnTier" + n + "Pressed:", [this, i](Control&) { sendTCBuyCall(static_cast<int>(i)); });
    }
    outlet("btnRequestFriends", btnRequestFriends);
    action("btnRequestFriendsPressed:", [this](Control&) { btnRequestFriendsPressed(); });
    action("btnClosePressed:", [this](Control&) { btnClosePressed(); });
}

// Fills the popup once from the models as they stand at opening. It returns false when the layout
// does not load, before any part is touched.
bool NeedMoreCrystalPopup::initWithDict(const Value& data)
{
    TRACE_SCOPE(kTraceInfo, "");
    BasePanel::initWithDict(data);
    if (!loadLayout(kLayoutName))
        return false;
    centreViewOnScreen();
    // Everything is hidden first, so a tier without a row stays out of sight: with two rows the
    // third tier is never shown.
    for (std::size_t i = 0; i < kTiers; ++i)
        for (View* part : { static_cast<View*>(btnTier[i].get()), static_cast<View*>(tierCrystal[i].get()),
                 static_cast<View*>(tierGold[i].get()) })
            if (part)
                part->setHidden(true);
    // The button stays visible but cannot be pressed when there are no missions to ask or all
    // their crystal chapters have expired.
    auto missions = server().model<HOGModel>();
    if (btnRequestFriends && (!missions || missions->isAllTCChaptersExpired()))
        btnRequestFriends->setEnabled(false);
    for (int i = 0; i < 6; ++i)
        if (auto* label = dynamic_cast<Label*>(view()->viewWithTag(kFirstLabelTag + i)))
            label->setText(S::uiText(kLabelKeys[i], kTexts));
    auto game = server().model<GameModel>();
    const std::vector<CrystalCostVO> rows = CrystalCostVO::rowsOf(game ? game->m_timeCrystalCost : Value());
    // Rows past the third have no place on the popup.
    for (std::size_t i = 0; i < kTiers && i < rows.size(); ++i) {
        for (View* part : { static_cast<View*>(btnTier[i].get()), static_cast<View*>(tierCrystal[i].get()),
                 static_cast<View*>(tierGold[i].get()) })
            if (part)
                part->setHidden(false);
        // A currency that is neither gold nor silver keeps the layout's icon.
        if (tierGold[i] && rows[i].currency == CrystalCostVO::kGold)
            tierGold[i]->setImage(Image::namedUncached("icon_gold.png"));
        else if (tierGold[i] && rows[i].currency == CrystalCostVO::kSilver)
            tierGold[i]->setImage(Image::namedUncached("icon_silver.png"));
        if (btnTier[i]) {
            // Both states get the same title, so the text does not change while the button is held
            // down.
            btnTier[i]->setTitle(tierTitle(rows[i]), ControlStateNormal);
            btnTier[i]->setTitle(tierTitle(rows[i]), ControlStateHighlighted);
        }
    }
    ViewManager::setCustomFontAndShadow(*view());
    if (!S::pad())
        S::applyPhoneTransform(*view());
    return true;
}

// Takes a tier counted from 0. The buttons and other callers share the checks here, so a negative
// tier or one past the table sends nothing.
void NeedMoreCrystalPopup::sendTCBuyCall(int tier)
{
    TRACE_SCOPE(kTraceInfo, "");
    auto game = server().model<GameModel>();
    // Read afresh instead of being kept from opening, so the cost checked and the item sent are
    // the table's current ones.
    const std::vector<CrystalCostVO> rows = CrystalCostVO::rowsOf(game ? game->m_timeCrystalCost : Value());
    if (tier < 0 || static_cast<std::size_t>(tier) >= rows.size())
        return;
    const CrystalCostVO& row = rows[static_cast<std::size_t>(tier)];
    // Every tier is paid from the gold, whatever icon stands beside its price.
    auto player = server().model<UserModel>();
    // A missing player model counts as too little gold. A balance equal to the cost is enough: 10
    // gold buys a tier costing 10.
    if (!player || player->realCash() < row.cost) {
        S::showGoldShortage(viewManager());
        return;
    }
    auto self = std::dynamic_pointer_cast<NeedMoreCrystalPopup>(shared_from_this());
    server().actions()->execute<HOGShopBuyItemDataAction>(kActionId, std::weak_ptr<ActionManagerDelegate>(self),
        { .kind = PurchaseKind::Pack, .itemId = std::to_string(row.itemId), .quantity = "1" });
    // Covers the screen while the purchase is on its way; both completion handlers take it off by
    // the same tag.
    S::addOverlay(viewManager(), kOverlayTag);
}

// The gift popup opens before the crystal is looked up, so without a definition the player still
// gets the popup, with nothing chosen in it.
void NeedMoreCrystalPopup::btnRequestFriendsPressed()
{
    TRACE_SCOPE(kTraceInfo, "");
    auto host = IOfferHost::installed();
    if (!host)
        return;
    host->showMaterialGiftPopup();
    auto material = crystalDefinition(server());
    if (!material)
        return;
    // Once the neighbour list has been requested the material is selected directly; before that it
    // is only marked for selection.
    if (host->isNeighborlistForMaterialRequested())
        host->selectMaterial(material);
    else
        host->preselectMaterial(material);
}

void NeedMoreCrystalPopup::btnClosePressed()
{
    TRACE_SCOPE(kTraceInfo, "");
    close();
}

// The id is compared so that another action's answer does not lift the overlay of a purchase still
// running.
void NeedMoreCrystalPopup::executionCompletedWithActionId(int actionId, const Value&)
{
    if (actionId == kActionId)
        S::removeOverlay(viewManager(), kOverlayTag);
}

bool NeedMoreCrystalPopup::executionFailedWithActionId(int actionId, const Value&)
{
    // A failed purchase changes nothing the player needs to be told about: the popup stays.
    if (actionId == kActionId)
        S::removeOverlay(viewManager(), kOverlayTag);
    return true;
}

} // namespace tessaly
