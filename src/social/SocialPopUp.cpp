/*
 * Turns a bit mask into highlighted tab backgrounds, a title and freshly made tab screens. The
 * five tab buttons all end in setHighlight, which drops the old controllers, walks the tab table
 * and passes each named bit to openTab. Server data comes back by two routes, the inbox request's
 * completion callback and the social-data notification, and both refresh just the controllers that
 * exist at that moment. The observers are registered in initWithDict, so init alone gives a popup
 * that does not react to notifications. The done button leaves through closeSocialPopup, which
 * empties the tabs and stops observing before the panel closes.
 */
#include "social/SocialPopUp.h"

#include "BITracker/TrackerWrapper.h"
#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/UserModel.h"
#include "server/texts/UITextManager.h"
#include "shell/IQuestArrows.h"
#include "shell/ViewManager.h"
#include "social/AllNeighborsView.h"
#include "social/GiftViewController.h"
#include "social/ISocialManagerHost.h"
#include "social/InviteViewController.h"
#include "social/LeaderBoardViewController.h"
#include "social/MessageViewController.h"
#include "social/NeighborViewController.h"
#include "social/SocialActions.h"
#include "social/SocialManager.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

#include <algorithm>

namespace tessaly {

namespace {

// A quest's request that the neighbours tab be pointed at.
bool neighborTabArrowFlag()
{
    // With no IQuestArrows installed there is nobody to hold a request, so the answer is false.
    auto arrows = IQuestArrows::installed();
    return arrows && arrows->neighbourTabArrowWanted();
}

void setNeighborTabArrowFlag(bool wanted)
{
    if (auto arrows = IQuestArrows::installed())
        arrows->setNeighbourTabArrowWanted(wanted);
}

void refreshBottomBarCount()
{
    if (auto host = ISocialManagerHost::installed())
        host->updateMessageCountInBottomHud();
}

} // namespace

// Row order matters when a mask names several tabs, because setHighlight walks the rows from top
// to bottom and each one overwrites the title. Mask 9 (messages 1 + gifts 8) opens both screens
// and leaves the gifts title, key "1". The title key is parsed with std::stoi, which throws on
// text that does not start with a number.
const std::vector<SocialPopUp::Tab>& SocialPopUp::tabs()
{
    static const std::vector<Tab> table {
        { kMessagesTab, "2", "SocialPopUp:Message" },
        { kNeighboursTab, "3", "SocialPopUp:Neighbour" },
        { kInviteTab, "4", "SocialPopUp:Invite" },
        { kGiftsTab, "1", "SocialPopUp:Gift" },
        { kLeaderboardTab, "5", "SocialPopUp:Leaderboard" },
    };
    return table;
}

void SocialPopUp::setShowNeighborTabArrow(bool show)
{
    setNeighborTabArrowFlag(show);
}

bool SocialPopUp::showNeighborTabArrow()
{
    return neighborTabArrowFlag();
}

// These bindings are made by name, so the strings must keep the layout's spelling, "NieghbourBase"
// included. An outlet that was not filled stays null, which is why the code below tests the
// buttons, images and title label before using them.
SocialPopUp::SocialPopUp()
{
    outlet("doneButton", doneButton);
    outlet("topBar", topBar);
    outlet("bottomBar", bottomBar);
    outlet("imageView", imageView);
    outlet("messageTabButton", messageTabButton);
    outlet("neighbourTabButton", neighbourTabButton);
    outlet("inviteTabButton", inviteTabButton);
    outlet("giftTabButton", giftTabButton);
    outlet("leaderBoardTabButton", leaderBoardTabButton);
    outlet("btnMessageBase", btnMessageBase);
    outlet("btnNeighbourBase", btnNeighbourBase);
    outlet("btnInvitesBase", btnInvitesBase);
    outlet("btnGiftBase", btnGiftBase);
    outlet("btnLeaderBoardBase", btnLeaderBoardBase);
    outlet("MessageBase", MessageBase);
    outlet("NieghbourBase", NieghbourBase);
    outlet("InviteBase", InviteBase);
    outlet("GiftBase", GiftBase);
    outlet("LeaderBoardBase", LeaderBoardBase);
    outlet("socialTabName", socialTabName);
    action("messageButtonPressed:", [this](Control&) { messageButtonPressed(); });
    action("neighboursButtonPressed:", [this](Control&) { neighboursButtonPressed(); });
    action("inviteButtonPressed:", [this](Control&) { inviteButtonPressed(); });
    action("giftButtonPressed:", [this](Control&) { giftButtonPressed(); });
    action("leaderBoardButtonPressed:", [this](Control&) { leaderBoardButtonPressed(); });
    action("doneButtonPressed:", [this](Control&) { doneButtonPressed(); });
}

// The observer callbacks capture a bare this, so they are dropped first, before the controllers
// they would touch are taken apart.
SocialPopUp::~SocialPopUp()
{
    stopObserving();
    releaseViewControllers();
}

bool SocialPopUp::init()
{
    BasePanel::init();
    if (!loadLayout(kClassName))
        return false;
    // The full-screen frame has to be in place before a tab opens or the arrow is shown, since
    // openTab and tabsOffset both compute from the view's width.
    view()->setFrame({ 0, 0, ViewManager::screenWidthPoints(), ViewManager::screenHeightPoints() });
    viewDidLoad();
    // The tab buttons use the same text keys as the titleKey column of tabs(), so a button and the
    // title of its tab read alike; change both together. Key 6 belongs to the done button, which
    // has no tab.
    const std::pair<Button*, int> titles[]
        = { { messageTabButton.get(), 2 }, { neighbourTabButton.get(), 3 }, { inviteTabButton.get(), 4 },
              { giftTabButton.get(), 1 }, { leaderBoardTabButton.get(), 5 }, { doneButton.get(), 6 } };
    for (const auto& [button, key] : titles)
        if (button)
            button->setTitle(panelText(key, kTextPanel));
    ViewManager::setCustomFontAndShadow(*view());
    closePopup = false;
    return true;
}

bool SocialPopUp::initWithDict(const Value& data)
{
    if (!init())
        return false;
    // Observing starts only after init has succeeded, so a popup whose layout failed to load is
    // never called back.
    auto& center = NotificationCenter::defaultCenter();
    m_observers.push_back(center.observe(SocialManager::kUpdateSocialData, nullptr,
        [this](const Notification& n) { refreashSocialPopupWithData(n.userInfo); }));
    m_observers.push_back(center.observe(
        SocialManager::kFacebookLogin, nullptr, [this](const Notification&) { facebookLoginComplete(); }));
    // Null data opens no tab. For {"index": 2, "closePopup": true} the neighbours tab opens and
    // the popup closes itself once the Facebook login completes; without "index" the mask is
    // kNoTab and every tab is unlit.
    if (!data.isNullish()) {
        const Value* index = data.find(kIndexKey);
        setHighlight(index ? intValueOf(*index) : kNoTab);
        closePopup = false;
        if (const Value* close = data.find(kClosePopupKey); close && boolValueOf(*close))
            closePopup = true;
    }
    // Every device offers the leaderboard tab: the small phone too, where it is the only way to
    // the boards.
    ViewManager::setCustomFontAndShadow(*view());
    if (neighborTabArrowFlag())
        showQuestArrow();
    return true;
}

void SocialPopUp::viewDidLoad()
{
    if (imageView)
        imageView->setImage(Image::namedUncached(kBackgroundImage));
}

void SocialPopUp::viewDidUnload()
{
    if (imageView)
        imageView->setImage(nullptr);
}

void SocialPopUp::showQuestArrow()
{
    auto views = viewManager();
    if (views && views->isoLayer()) {
        // A tag lookup can return the view it was asked on, so the comparison keeps the layer
        // itself from being removed when it carries the tag.
        if (View* old = views->isoLayer()->viewWithTag(kIsoArrowTag); old && old != views->isoLayer().get())
            old->removeFromSuperview();
    }
    // The centre of the arrow above the neighbours tab; direction 2 points down at it.
    Point at = ProgramSettings::isPadDevice() ? Point { 480, 665 } : Point { 498, 625 };
    at.x += tabsOffset();
    if (auto arrows = IQuestArrows::installed())
        arrows->animateArrowBy(at, kQuestArrowDirection, kQuestArrowRepeats, view().get(), kQuestArrowTag);
    setNeighborTabArrowFlag(false);
}

double SocialPopUp::tabsOffset()
{
    // A view 1136 points wide gives (1136 - 1024) / 2 = 56, which moves the phone arrow from x 498
    // to 554. At 960 points the result would be -32, and the clamp makes it 0.
    return std::max(0.0, (view()->frame().size.width - kLayoutWidth) / 2);
}

// Expects a single bit: a combined mask such as 3 matches no case and gives null. The pointer is
// borrowed from the outlet and is also null when the layout did not fill it, so callers must
// check.
ImageView* SocialPopUp::backgroundOf(int bit) const
{
    switch (bit) {
    case kMessagesTab: return btnMessageBase.get();
    case kNeighboursTab: return btnNeighbourBase.get();
    case kInviteTab: return btnInvitesBase.get();
    case kGiftsTab: return btnGiftBase.get();
    case kLeaderboardTab: return btnLeaderBoardBase.get();
    default: return nullptr;
    }
}

// Choosing the tab that is already open rebuilds its screen, because the controllers are released
// before the mask is looked at. kNoTab unlights every tab and opens nothing, but the title label
// keeps its last text. Bits outside the table are ignored.
void SocialPopUp::setHighlight(int mask)
{
    auto keep = shared_from_this();
    releaseViewControllers();
    for (const Tab& tab : tabs()) {
        ImageView* background = backgroundOf(tab.bit);
        if (!(mask & tab.bit)) {
            if (background)
                background->setHighlighted(false);
            continue;
        }
        if (background)
            background->setHighlighted(true);
        if (socialTabName)
            socialTabName->setText(panelText(std::stoi(tab.titleKey), kTextPanel));
        openTab(tab.bit);
        TrackerWrapper::sharedInstance().trackPageview(tab.page, false);
        // The request goes out after openTab, so the message controller already exists when the
        // reply arrives. The reply is recognised in executionCompletedWithActionId by
        // kInboxReloadId, and the cast turns the shared pointer back into this class so that it
        // can serve as the delegate.
        if (tab.bit == kMessagesTab) {
            auto delegate = std::dynamic_pointer_cast<SocialPopUp>(keep);
            server().actions()->execute<RequestsGetAction>(
                kInboxReloadId, delegate, { .filter = RequestsFilter::Every });
        }
    }
}

// Relies on setHighlight having released the previous controllers. Assigning over a live one would
// skip the step that takes its screen off the popup.
void SocialPopUp::openTab(int bit)
{
    std::shared_ptr<View> screen;
    switch (bit) {
    case kMessagesTab:
        ViewManager::setCustomFontAndShadow(*view());
        messageViewController = std::make_shared<MessageViewController>(viewManager());
        screen = messageViewController->view();
        break;
    case kNeighboursTab:
        neighborViewController = std::make_shared<NeighborViewController>(viewManager());
        screen = neighborViewController->view();
        break;
    case kInviteTab:
        inviteViewController = std::make_shared<InviteViewController>(viewManager());
        screen = inviteViewController->view();
        break;
    case kGiftsTab:
        giftViewController = std::make_shared<GiftViewController>(viewManager());
        screen = giftViewController->view();
        break;
    case kLeaderboardTab:
        leaderBoardController = std::make_shared<LeaderBoardViewController>(viewManager());
        screen = leaderBoardController->view();
        break;
    default: return;
    }
    // Most tab screens are laid out in the iPad's 1024 points: off the iPad they stand in the middle
    // of the wider popup, under its title and above its tabs.
    if (screen) {
        // Only x is changed; y and the size stay as the screen's layout set them. A 1024-point
        // screen in a 1136-point popup lands at x 56, and one as wide as the popup or wider at 0.
        Rect frame = screen->frame();
        frame.origin.x = std::max(0.0, (view()->frame().size.width - frame.size.width) / 2);
        screen->setFrame(frame);
        view()->addSubview(screen);
    }
    // The tables are filled once from what is already known, then again when the inbox reply comes
    // in.
    if (bit == kMessagesTab && messageViewController)
        messageViewController->refreshTables();
}

void SocialPopUp::releaseViewControllers()
{
    // The screen is a subview of the popup, so it must be removed explicitly; resetting the
    // controller alone would not do that. Empty pointers are skipped, which lets setHighlight and
    // the destructor both call this at any time.
    auto drop = [](auto& controller) {
        if (!controller)
            return;
        if (controller->view())
            controller->view()->removeFromSuperview();
        controller.reset();
    };
    drop(messageViewController);
    drop(leaderBoardController);
    drop(giftViewController);
    drop(neighborViewController);
    drop(inviteViewController);
}

// Pressing this tab is what the quest arrow asks for, so the arrow goes before the tab opens. The
// other tab buttons leave it hanging.
void SocialPopUp::neighboursButtonPressed()
{
    auto views = viewManager();
    if (views && views->popupLayer()) {
        View* layer = views->popupLayer().get();
        if (View* arrow = layer->viewWithTag(kQuestArrowTag); arrow && arrow != layer)
            arrow->removeFromSuperview();
    }
    // The arrow hangs in the popup's own view too.
    if (View* arrow = view()->viewWithTag(kQuestArrowTag); arrow && arrow != view().get())
        arrow->removeFromSuperview();
    setHighlight(kNeighboursTab);
}

void SocialPopUp::refreashSocialPopupWithData(const Value& userInfo)
{
    auto keep = shared_from_this();
    // Each refresh depends on its controller being alive, so a tab that is not open costs nothing.
    // Null userInfo skips the message tables but not the neighbour lists or the bottom bar, and a
    // missing action id is passed on as 0.
    if (neighborViewController)
        neighborViewController->updateSearchArray("");
    if (giftViewController && giftViewController->allNeighborsView)
        giftViewController->allNeighborsView->getAllNeighborsArray(AllNeighborsView::kGiftMode);
    if (messageViewController && !userInfo.isNullish()) {
        const Value* id = userInfo.find(kActionIdKey);
        messageViewController->refreshTables(id ? intValueOf(*id) : 0);
    }
    refreshBottomBarCount();
}

// Only a popup opened with "closePopup" set leaves on login. It calls close directly, so the inbox
// request and the energy offer of the done button do not take place here.
void SocialPopUp::facebookLoginComplete()
{
    if (closePopup)
        close();
}

void SocialPopUp::executionCompletedWithActionId(int actionId, const Value&)
{
    // The player may have left the messages tab before the reply came; the controller is then null
    // and the reply is ignored.
    if (actionId == kInboxReloadId && messageViewController)
        messageViewController->refreshTables();
}

void SocialPopUp::touchesBegan(const TouchList& touches)
{
    view()->endEditing(true);
    BasePanel::touchesBegan(touches);
}

void SocialPopUp::doneButtonPressed()
{
    // Closing can give up the last outside reference to the popup, and viewManager() is still
    // needed afterwards, so this reference must outlive the whole method.
    auto keep = shared_from_this();
    playSound(sounds::kWindowClosed);
    refreshBottomBarCount();
    closeSocialPopup();
    auto game = server().model<GameModel>();
    // The flag is set on the first close whatever the energy is, so later closes never make the
    // offer. An energy of 9 brings up the popup, 10 does not.
    if (game && !game->firstSocialLoad) {
        game->firstSocialLoad = true;
        auto user = server().user();
        auto views = viewManager();
        if (views && user && user->energy() < kEnoughEnergy)
            views->showPopup(names::kNotEnoughEnergyPopUp, nullptr);
    }
}

void SocialPopUp::closeSocialPopup()
{
    auto keep = shared_from_this();
    setHighlight(kNoTab);
    if (auto social = SocialManager::existingInstance(); social && social->m_isRequestProccessed)
        social->sendRequestGetAction();
    stopObserving();
    // Read before close, which may detach the view. The curl animates changes made between begin
    // and commit, so close has to stay between them; without a superview, or off the iPad, the
    // popup closes plainly.
    View* superview = view()->superview();
    if (ProgramSettings::isPadDevice() && superview) {
        View::beginAnimations(kClassName);
        View::setAnimationDuration(kCurlDuration);
        View::setAnimationTransition(ViewAnimationTransition::CurlUp, superview, true);
        close();
        View::commitAnimations();
    } else {
        close();
    }
}

void SocialPopUp::stopObserving()
{
    m_observers.clear();
}

// No mask is stored: it is rebuilt from the lit backgrounds, so messages and gifts together give 1
// | 8 = 9. A tab whose background is missing counts as unlit.
int SocialPopUp::highlightedMask() const
{
    int mask = 0;
    for (const Tab& tab : tabs())
        if (ImageView* background = backgroundOf(tab.bit); background && background->isHighlighted())
            mask |= tab.bit;
    return mask;
}

const std::string& SocialPopUp::tabTitle() const
{
    // The method returns a reference, so the empty answer needs storage that outlives the call.
    static const std::string none;
    return socialTabName ? socialTabName->text() : none;
}

} // namespace tessaly
