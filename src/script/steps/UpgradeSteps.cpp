/*
 * Opens the building upgrade popup, buys its missing materials, sends the upgrade and reports what
 * the popup shows. Two steps share runUpgrade but have separate checks: "force-upgrade" finds a
 * placed building by its did and asks the edit mode's host to open the popup, and "upgrade"
 * presses buttons in a popup that is already open. After a press the step waits for the matching
 * overlay to go, so the next step in the script meets a settled popup. The popup is looked up
 * again for each use, since an answer may close it.
 */
#include "script/steps/UpgradeSteps.h"

#include "app/GameViewController.h"
#include "foundation/StringUtils.h"
#include "garden/hud/UpgradeBuildingPopUp.h"
#include "garden/hud/UpgradeRequirementTile.h"
#include "garden/world/IGardenEditHost.h"
#include "garden/world/ModeManager.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingController.h"
#include "script/ScriptContext.h"
#include "script/ScriptPlayer.h"
#include "script/ScriptStepRegistry.h"
#include "script/StepWords.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "server/vo/UpgradeRequirementVO.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly {

namespace {

// Null when there is no view manager, when the popup is closed or when the open one is of another
// type.
std::shared_ptr<UpgradeBuildingPopUp> openUpgradePopup()
{
    auto views = ViewManager::sharedInstance();
    return views
        ? std::dynamic_pointer_cast<UpgradeBuildingPopUp>(views->getPopupIfOpen(UpgradeBuildingPopUp::kClassName))
        : nullptr;
}

// Tells whether a waiting overlay lies on the popup layer. A search by tag can return the view it
// starts from, so a match on the layer itself is not taken for an overlay.
bool overlayShown(int tag)
{
    auto views = ViewManager::sharedInstance();
    if (!views || !views->popupLayer())
        return false;
    View* overlay = views->popupLayer()->viewWithTag(tag);
    return overlay && overlay != views->popupLayer().get();
}

// Null counts as not visible, and hidden parents are not looked at.
bool visible(const std::shared_ptr<View>& view)
{
    return view && !view->isHidden();
}

// The popup is open and every tile has been filled (tiles fill as their row is first shown).
bool popupFilled()
{
    auto popup = openUpgradePopup();
    if (!popup)
        return false;
    // An empty count text is the mark of a tile not yet filled. With no tiles at all the loop has
    // nothing to object to, and an open popup counts as filled.
    for (const auto& tile : popup->tilesArray) {
        if (!tile->countLabel || tile->countLabel->text().empty())
            return false;
    }
    return true;
}

// "controls" names the tile's visible controls in the fixed order complete, buySilver, buyGold,
// ask, so scripts can compare the list directly. A control that is hidden or missing is simply not
// named.
Value tileState(const UpgradeRequirementTile& tile)
{
    Value controls = Value::array();
    const std::pair<const char*, std::shared_ptr<View>> named[] = { { "complete", tile.completeLabel },
        { "buySilver", tile.buySilverButton }, { "buyGold", tile.buyGoldButton }, { "ask", tile.m_askFriendsButton } };
    for (const auto& [name, view] : named) {
        if (visible(view))
            controls.append(Value(name));
    }
    const auto& row = tile.m_requirement;
    // Missing parts become plain values instead of failing: no requirement row gives a null
    // material and a need of 0. "fill" is the progress bar's width with its fraction cut off, so
    // 57.9 reads 57.
    return Value::dictionary({
        { "material", row && row->material ? Value(*row->material) : Value() },
        { "title", Value(tile.title ? tile.title->text() : std::string()) },
        { "held", Value::integer(tile.m_materialAvailableCount) },
        { "need", Value::integer(row && row->count ? intValueOf(Value(*row->count)) : 0) },
        { "cost", Value::integer(tile.m_purchaseCost) },
        { "count", Value(tile.countLabel ? tile.countLabel->text() : std::string()) },
        { "fill", Value::integer(tile.progressFill ? std::int64_t(tile.progressFill->frame().size.width) : 0) },
        { "controls", controls },
    });
}

// While the popup is closed the state has just "open" and "overlay"; the other keys come only with
// an open popup, so a script should look at "open" first.
Value upgradeState()
{
    auto popup = openUpgradePopup();
    if (!popup)
        return Value::dictionary(
            { { "open", false }, { "overlay", overlayShown(UpgradeBuildingPopUp::kUpgradeOverlayTag) } });
    Value rows = Value::array();
    // Rows keep the order of the popup's tiles, so the entry at index 0 is the one that "upgrade
    // buy 1" addresses.
    for (const auto& tile : popup->tilesArray)
        rows.append(tileState(*tile));
    // The instant button wins if both are visible, the same preference that "upgrade send" uses,
    // so this names the button that step would press.
    const char* button = visible(popup->m_upgradeInstantlyButton) ? "upgradeInstant"
        : visible(popup->m_upgradeButton)                         ? "upgrade"
                                                                  : "none";
    return Value::dictionary({
        { "open", true },
        { "mdid", Value::integer(popup->currentBuilding ? popup->currentBuilding->mdid : 0) },
        { "stage", Value::integer(popup->currentLevel) },
        { "title", Value(popup->titleLabel->text()) },
        { "rows", rows },
        { "amount", Value::integer(popup->m_purchaseAmount) },
        { "button", Value(button) },
        { "instantLabel", Value(popup->m_upgradeInstantlyLabel->text()) },
        { "xpGain", Value(popup->m_xpGainLabel->text()) },
        { "reputationGain", Value(popup->m_reputationGainLabel->text()) },
    });
}

// The first placed piece (lowest mdid) of `did` and its definition, as the garden holds them.
std::pair<std::shared_ptr<MuseumDecorationVO>, std::shared_ptr<DecorationVO>> firstPlaced(const std::string& did)
{
    // With no world the pair stays empty, which the caller sees as no such building.
    World* world = GameViewController::sharedInstance()->collaborators().world;
    std::pair<std::shared_ptr<MuseumDecorationVO>, std::shared_ptr<DecorationVO>> found;
    if (!world)
        return found;
    // Buildings whose record or definition is of another type are passed over, as are those of a
    // different did.
    for (const auto& building : world->buildingControllers()) {
        auto record = std::dynamic_pointer_cast<MuseumDecorationVO>(building->simulationData());
        auto definition = std::dynamic_pointer_cast<DecorationVO>(building->staticData());
        if (!record || !definition || record->didText() != did)
            continue;
        // Keeping the lowest mdid makes the choice independent of the world's order: pieces 12, 7
        // and 9 of one did give 7 however they are listed.
        if (!found.first || record->mdid < found.first->mdid)
            found = { record, definition };
    }
    return found;
}

// Opening a building's popup by its did is force-upgrade's: a finger taps the building in edit
// mode and the popover's upgrade button.
Status checkForceUpgrade(const ScriptCommand& c)
{
    return c.args.size() == 1 && StepWords::number(c.args[0]) ? Status() : Status::failure("names a did");
}

Status checkUpgrade(const ScriptCommand& c)
{
    // A bare did gets its own message, pointing to the step that accepts it, before the general
    // usage failure below.
    if (c.args.size() == 1 && StepWords::number(c.args[0]))
        return Status::failure("opening the popup by did is force-upgrade DID; a finger taps the building in edit "
                               "mode and its upgrade button");
    if (c.args.size() == 1 && c.args[0] == "send")
        return Status();
    // Only the form of ROW is judged here; whether the popup has such a row is left to runUpgrade.
    if (c.args.size() == 3 && c.args[0] == "buy" && StepWords::number(c.args[1])
        && (c.args[2] == "silver" || c.args[2] == "gold"))
        return Status();
    return Status::failure("buy ROW silver|gold, or send");
}

// Any first word other than "send" and "buy" is taken as a did. That path is reached from
// force-upgrade alone, because checkUpgrade refuses a bare number.
Status runUpgrade(ScriptContext& context, const ScriptCommand& c)
{
    if (c.args[0] == "send") {
        auto popup = openUpgradePopup();
        if (!popup)
            return Status::failure("no upgrade popup is open");
        // Falls back to the ordinary button when the instant one is hidden; the test below then
        // fails the step if that one is hidden too.
        auto button
            = visible(popup->m_upgradeInstantlyButton) ? popup->m_upgradeInstantlyButton : popup->m_upgradeButton;
        if (!visible(button))
            return Status::failure("the upgrade popup shows no upgrade button");
        if (Status tapped = context.tapView(button.get(), "the upgrade button"); !tapped)
            return tapped;
        // Answered: the popup closes on success and drops its overlay on a failure.
        return context.waitUntil(
            [] { return !openUpgradePopup() || !overlayShown(UpgradeBuildingPopUp::kUpgradeOverlayTag); },
            context.defaultWaitSeconds, "the upgrade's answer");
    }
    if (c.args[0] == "buy") {
        auto popup = openUpgradePopup();
        // Rows count from 1: ROW 1 is tilesArray[0], and 0 is refused before the subtraction below
        // could wrap.
        const std::size_t row = std::size_t(*StepWords::number(c.args[1]));
        if (!popup || row < 1 || row > popup->tilesArray.size())
            return Status::failure("no upgrade popup row " + c.args[1]);
        auto tile = popup->tilesArray[row - 1];
        auto button = c.args[2] == "gold" ? tile->buyGoldButton : tile->buySilverButton;
        // A tile hides the purchases it does not offer, so a hidden button is reported by row and
        // currency instead of being tapped.
        if (!visible(button))
            return Status::failure("row " + c.args[1] + " offers no " + c.args[2] + " purchase");
        if (Status tapped = context.tapView(button.get(), "row " + c.args[1] + "'s " + c.args[2] + " button"); !tapped)
            return tapped;
        // Needs both the purchase overlay gone and every tile filled. popupFilled is false for a
        // closed popup, so unlike the wait after "send", this one is not met by the popup closing.
        return context.waitUntil(
            [] { return !overlayShown(UpgradeRequirementTile::kPurchaseOverlayTag) && popupFilled(); },
            context.defaultWaitSeconds, "the purchase's answer");
    }
    auto [record, definition] = firstPlaced(c.args[0]);
    if (!record)
        return Status::failure("no placed building has did " + c.args[0]);
    auto modes = ModeManager::sharedInstance();
    if (!modes)
        return Status::failure("the garden's edit mode does not exist yet");
    // The edit popover's own way in: its host hands the piece to the material manager.
    modes->host().showUpgradeBuildingPopUp(record, definition);
    // The definition's is_upgradable is read as the number of the last stage, and as 0 when unset.
    // With 3 and a cur_stage of 3 the step reports the last stage and succeeds without waiting for
    // a popup; at cur_stage 2 it goes on to the wait.
    const int last = definition->is_upgradable ? int(intValueOf(Value(*definition->is_upgradable))) : 0;
    if (last >= 1 && last == record->cur_stage) {
        context.out() << "upgrade: mdid " << record->mdid << " is at its last stage\n";
        return Status();
    }
    // Waits for filled tiles and not just for an open popup, so an "upgrade buy" that follows
    // finds its rows ready.
    return context.waitUntil(popupFilled, context.defaultWaitSeconds, "the upgrade popup");
}

} // namespace

// Both steps run the same function, and only their checks keep the forms apart: a word added to
// one check must also have a branch in runUpgrade, or it would be looked up as a did.
void UpgradeSteps::attach(ScriptPlayer& player)
{
    player.registry().add("upgrade", { "upgrade buy ROW silver|gold | send", checkUpgrade, runUpgrade });
    player.registry().add("force-upgrade", { "force-upgrade DID", checkForceUpgrade, runUpgrade });
    player.context().setStateProvider(kStateName, upgradeState);
}

} // namespace tessaly
