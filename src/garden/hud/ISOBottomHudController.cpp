/*
 * Loads the garden's bottom bar from its layout, places it for iPad or wide screens, and turns
 * taps into calls on the host, the view manager or the notification center. The constructor
 * registers the layout's names, and build() must follow before the views are used. The bar has two
 * layouts, home and visiting, and the back button's hidden flag is the only record of which one
 * stands. The view manager and host are held weakly and locked at each use, so a tap after either
 * has gone skips the part that needs it.
 */
#include "garden/hud/ISOBottomHudController.h"
#include "garden/hud/GardenSession.h"

#include "foundation/ConsoleLog.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "garden/hud/IGardenBarsHost.h"
#include "server/Logger/TraceLog.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"

#include <mutex>
#include <string>

namespace tessaly {

namespace {

// Where the bar and its two button groups stand, on the iPad's 1024-wide garden and elsewhere.
constexpr double kBarTop = 728;
// Origins in the garden layer's coordinates, since build() adds both groups there and not to the
// bar. On the iPad they start 50 points above the bar's top (728 - 678).
constexpr Point kPadLeftButtons { 0, 678 };
constexpr Point kWideLeftButtons { 0, 610 };
constexpr Point kPadRightButtons { 840, 678 };
constexpr Point kWideRightButtons { 915, 610 };

// A phone shows the 1152-point garden at 0.417 of its size: there the left group's buttons are
// larger than the iPad's (80 points, a fingertip on the phone's screen), the build button where
// the tutorial's step on it points.
constexpr Size kWideLeftGroup { 390, 118 };
// Neighbours stand 8 points apart (57 + 80 + 8 = 145), and both sizes end at the same bottom, 33 +
// 80 = 45 + 68 = 113, inside the group's 118. The last button ends at 309 + 68 = 377 of 390, so a
// wider button needs a wider group.
const Rect kWideAdventure { 57, 33, 80, 80 };
const Rect kWideBuild { 145, 33, 80, 80 };
const Rect kWideInventory { 233, 45, 68, 68 };
const Rect kWideCollection { 309, 45, 68, 68 };
// Takes the build button's place beside the back arrow; the two are not shown together.
const Rect kWideBackLabel { 145, 57, 200, 30 };

void moveTo(const std::shared_ptr<View>& view, Point origin)
{
    // Changes the origin only, so the size from the layout stays; a piece missing from the layout
    // is skipped.
    if (view)
        view->setFrame(Rect { origin, view->frame().size });
}

void showIf(const std::shared_ptr<View>& view, bool shown)
{
    if (view)
        view->setHidden(!shown);
}

bool barsOnPad(const std::shared_ptr<IGardenBarsHost>& host)
{
    // Without a host the iPad layout is used.
    return !host || host->iPad();
}

} // namespace

std::shared_ptr<ISOBottomHudController> ISOBottomHudController::getSharedInstance()
{
    return GardenSession::bottomBar();
}

ISOBottomHudController::ISOBottomHudController(std::weak_ptr<ViewManager> views, std::weak_ptr<IGardenBarsHost> host)
    : m_views(std::move(views))
    , m_host(std::move(host))
{
    // The names must match those in the layout file, and the trailing colon in some action names
    // belongs to the name. The members stay null until build() loads the layout.
    outlet("view", view);
    outlet("rightButtonView", rightButtonView);
    outlet("leftButtonsView", leftButtonsView);
    outlet("buttonAdventure", buttonAdventure);
    outlet("buttonBuild", buttonBuild);
    outlet("buttonSocial", buttonSocial);
    outlet("buttonNews", buttonNews);
    outlet("buttonCollection", buttonCollection);
    outlet("buttonInventory", buttonInventory);
    outlet("buttonBack", buttonBack);
    outlet("buttonMessage", buttonMessage);
    outlet("imageViewAdventure", imageViewAdventure);
    outlet("imageViewBuild", imageViewBuild);
    outlet("imageViewSocial", imageViewSocial);
    outlet("imageViewNews", imageViewNews);
    outlet("imageViewCollection", imageViewCollection);
    outlet("imageViewInventory", imageViewInventory);
    outlet("imageViewMessage", imageViewMessage);
    outlet("imageViewNumMessages", imageViewNumMessages);
    outlet("numMessagesLabel", numMessagesLabel);
    outlet("backLabel", backLabel);
    // The handlers hold a plain this, so they may run only while the controller lives.
    action("buttonAdventureTapped", [this](Control&) { buttonAdventureTapped(); });
    action("buttonBuildingTapped", [this](Control&) { buttonBuildingTapped(); });
    action("buttonInventoryTapped", [this](Control&) { buttonInventoryTapped(); });
    action("buttonSocialTapped", [this](Control&) { buttonSocialTapped(); });
    action("buttonMessageTapped", [this](Control&) { buttonMessageTapped(); });
    action("buttonNewsPaperTapped", [this](Control&) { buttonNewsPaperTapped(); });
    action("buttonShareTapped:", [this](Control&) { buttonShareTapped(); });
    action("buttonBackPressed:", [this](Control& sender) { buttonBackPressed(&sender); });
}

ISOBottomHudController::~ISOBottomHudController() = default;

void ISOBottomHudController::layOutLeftButtonsForPhone()
{
    // Only the size changes here; build() has already set the origin. build() also makes sure the
    // group is not null.
    leftButtonsView->setFrame({ leftButtonsView->frame().origin, kWideLeftGroup });
    // Each picture shares its button's frame, so the tap area covers what is drawn. The back
    // button can reuse the adventure frame because the home buttons are hidden while it shows.
    const std::pair<std::shared_ptr<View>, Rect> frames[]
        = { { imageViewAdventure, kWideAdventure }, { buttonAdventure, kWideAdventure }, { buttonBack, kWideAdventure },
              { imageViewBuild, kWideBuild }, { buttonBuild, kWideBuild }, { imageViewInventory, kWideInventory },
              { buttonInventory, kWideInventory }, { imageViewCollection, kWideCollection },
              { buttonCollection, kWideCollection }, { backLabel, kWideBackLabel } };
    for (const auto& [view, frame] : frames)
        if (view)
            view->setFrame(frame);
}

void ISOBottomHudController::build()
{
    // Fills the registered outlets; everything below relies on it having run.
    auto loaded = LayoutLoader::load(kLayoutName, *this);
    if (!loaded || !view || !leftButtonsView || !rightButtonView) {
        // error() is read only when loading failed; a layout that loaded without its main views
        // gets its own message. Each missing one is replaced by an empty view, because the code
        // below dereferences all three unchecked. The smaller pieces may stay null, as their uses
        // test for it.
        ConsoleLog::error(
            loaded ? std::string("the layout ISOBottomHud lacks its bar or button groups") : loaded.error());
        for (auto* slot : { &view, &leftButtonsView, &rightButtonView })
            if (!*slot)
                *slot = std::make_shared<View>(Rect {});
    }
    const bool pad = barsOnPad(m_host.lock());
    // The strip spans the screen (1152 points off the iPad).
    const double width = pad ? view->frame().size.width : ViewManager::kWideScreenWidth;
    view->setFrame({ { 0, kBarTop }, { width, view->frame().size.height } });
    // Hiding the back button and its caption starts the bar in the home layout, which is also what
    // isVisitingLayout() reads.
    showIf(buttonBack, false);
    showIf(backLabel, false);
    moveTo(leftButtonsView, pad ? kPadLeftButtons : kWideLeftButtons);
    if (!pad)
        layOutLeftButtonsForPhone();
    moveTo(rightButtonView, pad ? kPadRightButtons : kWideRightButtons);
    // Without a view manager or garden layer the groups are still set up but have no parent.
    if (const auto& garden = views() ? views()->isoLayer() : nullptr) {
        garden->addSubview(leftButtonsView);
        garden->addSubview(rightButtonView);
    }
    ViewManager::setCustomFontAndShadow(*rightButtonView);
    ViewManager::setCustomFontAndShadow(*view);
    ViewManager::setCustomFontAndShadow(*leftButtonsView);
    updateMessageCountInBottomHud();
    lastRowVisitedAtBuildDrawer = 0;
    // The tab buildingTapped() opens the drawer on, so the first visit after a build starts on tab
    // 1.
    lastTabVisited = 1;
    // The arrow fills the back button; its words are the caption beside it (a title squeezed in
    // beside the arrow would be cut on a phone).
    if (backLabel)
        backLabel->setText(BasePanel::panelText(1, kLayoutName));
}

bool ISOBottomHudController::isVisitingLayout() const
{
    // A layout without a back button counts as home.
    return buttonBack && !buttonBack->isHidden();
}

void ISOBottomHudController::updateMessageCountInBottomHud()
{
    auto host = m_host.lock();
    // No host counts as no messages, so the badge is hidden.
    const int count = host ? host->getMessagesCount() : 0;
    if (count <= 0) {
        showIf(imageViewNumMessages, false);
        showIf(numMessagesLabel, false);
        return;
    }
    // The wider picture starts at two digits: a count of 9 takes kBadgeImage, 10 takes
    // kWideBadgeImage.
    if (imageViewNumMessages)
        imageViewNumMessages->setImage(Image::namedUncached(count < 10 ? kBadgeImage : kWideBadgeImage));
    if (numMessagesLabel)
        numMessagesLabel->setText(std::to_string(count));
    // In a neighbour's garden the badge is still refreshed but kept hidden, so the number is ready
    // when it next shows.
    const bool visiting = host && host->gardenOwnershipState() == IGardenBarsHost::kNeighbourGarden;
    showIf(imageViewNumMessages, !visiting);
    showIf(numMessagesLabel, !visiting);
}

void ISOBottomHudController::showBottomHud()
{
    // Refreshing first gives the badge its current count before the groups appear. Only the three
    // containers are switched, so the buttons inside keep the home or visiting layout they had.
    updateMessageCountInBottomHud();
    showIf(view, true);
    showIf(leftButtonsView, true);
    showIf(rightButtonView, true);
}

void ISOBottomHudController::hideBottomHud()
{
    // The groups are children of the garden layer, not of the bar, so hiding the bar alone would
    // leave them on screen.
    showIf(view, false);
    showIf(leftButtonsView, false);
    showIf(rightButtonView, false);
}

void ISOBottomHudController::setHomeButtonsShown(bool shown)
{
    // The casts give buttons and pictures one element type, which the braced list needs; null
    // pieces pass through and showIf() skips them. The message badge is left out because it
    // depends on the count as well, so callers handle it themselves.
    for (const auto& v : { std::static_pointer_cast<View>(buttonAdventure), std::static_pointer_cast<View>(buttonBuild),
             std::static_pointer_cast<View>(buttonCollection), std::static_pointer_cast<View>(buttonInventory),
             std::static_pointer_cast<View>(buttonNews), std::static_pointer_cast<View>(buttonSocial),
             std::static_pointer_cast<View>(buttonMessage), std::static_pointer_cast<View>(imageViewAdventure),
             std::static_pointer_cast<View>(imageViewBuild), std::static_pointer_cast<View>(imageViewCollection),
             std::static_pointer_cast<View>(imageViewInventory), std::static_pointer_cast<View>(imageViewNews),
             std::static_pointer_cast<View>(imageViewSocial), std::static_pointer_cast<View>(imageViewMessage) })
        showIf(v, shown);
    showIf(buttonBack, !shown);
    showIf(backLabel, !shown);
}

void ISOBottomHudController::showBackButton(std::weak_ptr<ISOBottomHudDelegate> delegate)
{
    // Replaces any earlier delegate. It is held weakly, so the caller must keep it alive to hear
    // of the press.
    eventDelegate = std::move(delegate);
    setHomeButtonsShown(false);
    // setHomeButtonsShown() does not touch the badge, which would otherwise float over the hidden
    // message button.
    showIf(imageViewNumMessages, false);
    showIf(numMessagesLabel, false);
}

void ISOBottomHudController::buttonBackPressed(Control* sender)
{
    // Still in the neighbour's garden: the badge stays hidden until the next refresh at home.
    updateMessageCountInBottomHud();
    // The home layout is back before the delegate hears of the press, so a delegate that shows the
    // back button again has the last word.
    setHomeButtonsShown(true);
    if (auto delegate = eventDelegate.lock())
        delegate->handleEvents(sender);
}

// ---- The buttons

void ISOBottomHudController::buttonAdventureTapped()
{
    // The local hides the method of the same name within its own initialiser, hence this->.
    // Holding the result keeps the view manager alive through the call.
    auto views = this->views();
    // The overlay goes up at once and the panel starts 0.1 seconds later from the main run loop.
    if (const auto& garden = views ? views->isoLayer() : nullptr)
        views->addOverlayViewWithRect(garden->frame(), *garden, kScenesOverlayTag);
    (void)RunLoop::main().performAfterDelay(kDelayedTapSeconds, [weakHost = m_host] {
        // Only the host is captured, so the panel opens even if the bar has gone by then.
        if (auto host = weakHost.lock())
            host->startSelectPanel();
    });
}

void ISOBottomHudController::buttonBuildingTapped()
{
    auto views = this->views();
    if (const auto& garden = views ? views->isoLayer() : nullptr)
        views->addOverlayViewWithRect(garden->frame(), *garden, kDrawerOverlayTag);
    // The delayed half needs the bar itself, for lastTabVisited and the overlay. A weak reference
    // lets the bar go in the meantime, and the tap then does nothing more.
    std::weak_ptr<ISOBottomHudController> weak = weak_from_this();
    (void)RunLoop::main().performAfterDelay(kDelayedTapSeconds, [weak] {
        if (auto self = weak.lock())
            self->buildingTapped();
    });
}

void ISOBottomHudController::buildingTapped()
{
    auto host = m_host.lock();
    // The drawer is launched before the tutorial step is posted, so observers of that step run
    // after the launch call has returned.
    if (host) {
        host->playSound(sounds::kTabFlip1);
        host->launchBuldingPanel(lastTabVisited);
        if (host->isTutorialMode())
            NotificationCenter::defaultCenter().post(names::kTutorialStepNotification, nullptr,
                Value::dictionary({ { names::kTutorialStepKey, kDrawerTutorialStep }, { names::kStepModeKey, 1 } }));
    }
    // Stands outside the host check, so the overlay buttonBuildingTapped() added comes off even
    // when no drawer could open. The comparison with the garden keeps the layer itself from being
    // removed should the search answer with it.
    if (const auto& garden = views() ? views()->isoLayer() : nullptr)
        if (View* overlay = garden->viewWithTag(kDrawerOverlayTag); overlay && overlay != garden.get())
            overlay->removeFromSuperview();
    // Off the iPad the garden is zoomed to 2.0 once the drawer has been launched.
    if (host && !host->iPad())
        host->zoom(kPhoneDrawerZoom);
}

void ISOBottomHudController::buttonInventoryTapped()
{
    // Opens the drawer at once, with no overlay or delay, and leaves lastTabVisited alone, so this
    // tap does not itself change the build button's tab.
    if (auto host = m_host.lock()) {
        host->playSound(sounds::kTabFlip1);
        host->launchBuldingPanel(kInventoryTab);
    }
}

void ISOBottomHudController::buttonSocialTapped()
{
    // Invitations and messages share one popup; "index" picks the tab, 4 here and 1 for messages.
    if (auto views = this->views())
        views->showSocialPopup(Value::dictionary({ { "index", kSocialInviteTab } }));
}

void ISOBottomHudController::buttonMessageTapped()
{
    if (auto views = this->views())
        views->showSocialPopup(Value::dictionary({ { "index", kSocialMessagesTab } }));
}

void ISOBottomHudController::buttonNewsPaperTapped()
{
    // Needs neither host nor view manager: whoever observes the notification opens the newspaper.
    NotificationCenter::defaultCenter().post(names::kLaunchNewspaper);
}

void ISOBottomHudController::buttonShareTapped()
{
    // The local reference keeps the manager alive while its popup layer is passed as a raw
    // pointer.
    if (auto views = this->views())
        views->showPopup(names::kShareAppPopUp, views->popupLayer().get(), Value());
}

} // namespace tessaly
