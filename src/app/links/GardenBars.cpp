/*
 * Passes requests from the rest of the game to the shared top and bottom bar controllers, and
 * gathers the views that belong in front of the garden. The class keeps no state: each call asks
 * the shared controllers and the view manager afresh. Bars have to be attached to the garden
 * layer, which may be newer than they are, so showGardenBars and bottomHudView also repair the
 * parent of the views they handle. The order of the list from hudViews is the stacking order, from
 * back to front.
 */
#include "app/links/GardenBars.h"

#include "garden/hud/IBuildingDrawer.h"
#include "garden/hud/ISOBottomHudController.h"
#include "garden/hud/ISOTopHudController.h"
#include "hog/scene/HOGManager.h"
#include "quests/CharacterConversationController.h"
#include "quests/QuestUIManager.h"
#include "quests/QuestUIViewController.h"
#include "server/Logger/TraceLog.h"
#include "shell/ViewManager.h"
#include "social/InviteTileManager.h"
#include "social/LiveInviteTileController.h"
#include "ui/Button.h"
#include "ui/View.h"

namespace tessaly {

void GardenBars::updateISOTopHud()
{
    ISOTopHudController::sharedInstance()->updateISOTopHud();
}

void GardenBars::updateReputation()
{
    ISOTopHudController::sharedInstance()->updateReputation();
}

void GardenBars::updateReputationGainWithAddedValue()
{
    ISOTopHudController::sharedInstance()->updateReputationGainWithAddedValue();
}

void GardenBars::updateMessageCountInBottomHud()
{
    ISOBottomHudController::getSharedInstance()->updateMessageCountInBottomHud();
}

void GardenBars::showBottomHud()
{
    ISOBottomHudController::getSharedInstance()->showBottomHud();
}

void GardenBars::hideBottomHud()
{
    ISOBottomHudController::getSharedInstance()->hideBottomHud();
}

// Attaches the top bar if needed, unhides it, shows the bottom bar, and only then restores the
// stacking. Without a garden layer nothing is shown.
void GardenBars::showGardenBars()
{
    auto views = ViewManager::sharedInstance();
    const auto& garden = views->isoLayer();
    if (!garden)
        return;
    auto top = ISOTopHudController::sharedInstance()->view();
    // The bar may still hang on another layer or on none. When it is already in place it is not
    // added again; bringHUDsToFront settles the order either way.
    if (top->superview() != garden.get())
        garden->addSubview(top);
    top->setHidden(false);
    showBottomHud();
    views->bringHUDsToFront();
}

void GardenBars::initiateEnergyLocalNotification()
{
    ISOTopHudController::sharedInstance()->initiateEnergyLocalNotification();
}

std::shared_ptr<View> GardenBars::topHudView()
{
    return ISOTopHudController::sharedInstance()->view();
}

// More than a getter: it also moves the two button groups onto the current garden layer. They are
// siblings of the returned view there, so a caller that adds only that view still gets them.
std::shared_ptr<View> GardenBars::bottomHudView()
{
    auto bottom = ISOBottomHudController::getSharedInstance();
    // A bar made before this garden layer existed puts its button groups there now.
    if (const auto& garden = ViewManager::sharedInstance()->isoLayer())
        for (const auto& group : { bottom->leftButtonsView, bottom->rightButtonView })
            if (group && group->superview() != garden.get())
                garden->addSubview(group);
    return bottom->view;
}

// The pointers are borrowed from the controllers, so the list is for immediate use and not for
// keeping. A later entry stands in front of an earlier one, which is why new kinds of view must be
// inserted at the right place.
std::vector<View*> GardenBars::hudViews()
{
    std::vector<View*> views;
    auto top = ISOTopHudController::sharedInstance();
    // Only a view that is already loaded is listed. The dialogue below follows the same rule, and
    // must also lie on the garden layer.
    if (top->isViewLoaded())
        views.push_back(top->view().get());
    auto bottom = ISOBottomHudController::getSharedInstance();
    // The button groups are listed next to the bar because they are separate views on the garden
    // layer. Those not made yet are skipped.
    for (const auto& view : { bottom->view, bottom->leftButtonsView, bottom->rightButtonView })
        if (view)
            views.push_back(view.get());
    // A quest's dialogue in the garden stands in front of the bars.
    if (auto dialogue = CharacterConversationController::getInstanceIfMade(); dialogue && dialogue->isViewLoaded()
        && dialogue->view()->superview() == ViewManager::sharedInstance()->isoLayer().get())
        views.push_back(dialogue->view().get());
    // The quest icons stand in front of the bars, with their banners and check marks.
    if (auto hud = QuestUIManager::existingInstance())
        for (const auto& icon : hud->questViewControllerArray)
            for (View* part : { static_cast<View*>(icon->iconButton.get()), static_cast<View*>(icon->tapMeButton.get()),
                     static_cast<View*>(icon->checkImageView.get()) })
                if (part && part->superview())
                    views.push_back(part);
    // The live invite tile stands in front of the bars.
    if (auto tiles = InviteTileManager::existingInstance(); tiles && tiles->liveTile() && tiles->liveTile()->view)
        views.push_back(tiles->liveTile()->view.get());
    // The open building drawer covers the garden: the garden's bubbles shown after it opened
    // (a construction's tap-to-finish) stay under it.
    if (auto hog = HOGManager::existingInstance(); hog && hog->buildingDrawer() && hog->buildingDrawer()->view())
        views.push_back(hog->buildingDrawer()->view().get());
    // With the top bar loaded, all three bottom views made and a building drawer open, but no
    // dialogue, icons or tile, the list has five entries and the drawer is last.
    return views;
}

} // namespace tessaly
