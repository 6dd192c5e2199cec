/*
 * Runs the page that lists community players to invite, takes a play ID typed by hand, and limits
 * invitations per time window. The limit lives in two user defaults shared by the methods here:
 * the count of invitations and the time the window began. A completed play ID request raises the
 * count and posts a notification; the page's own observer then reckons the window again, switches
 * between the list and the play ID view, and reloads the tiles. The page must be owned by a shared
 * pointer before init runs, which create takes care of.
 */
#include "social/FreeInviteViewController.h"

#include "audio/SoundNames.h"
#include "foundation/DeviceInfo.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/player/UserModel.h"
#include "server/vo/GameRulesVO.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "social/ChangePlayIDPopup.h"
#include "social/FreeInviteTile.h"
#include "social/FriendModel.h"
#include "social/SocialActions.h"
#include "social/SocialManager.h"
#include "social/SocialPopups.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"
#include "ui/TableView.h"

#include <fmt/format.h>

namespace tessaly {

namespace {

constexpr const char* kFreeInviteTexts = "FreeInvitesView";

std::string freeInviteText(int key)
{
    return BasePanel::panelText(key, kFreeInviteTexts);
}

// Gives null while there is no game model; callers then fall back to zero limits or hide the
// controls concerned.
std::shared_ptr<GameRulesVO> freeInviteRules(ServerSession& server)
{
    auto game = server.model<GameModel>();
    return game ? game->gameRules : nullptr;
}

// Silent when the view manager is gone or has no sound hook set.
void playClick(const std::weak_ptr<ViewManager>& manager)
{
    if (auto views = manager.lock(); views && views->hooks().playSound)
        views->hooks().playSound(sounds::kButtonClickYes);
}

} // namespace

FreeInviteViewController::FreeInviteViewController(std::weak_ptr<ViewManager> views)
    : m_views(std::move(views))
{
    outlet("headerText", headerText);
    outlet("view", view);
    outlet("playIDInputTextField", playIDInputTextField);
    outlet("addPlayIDText", addPlayIDText);
    outlet("addPlayIDButton", addPlayIDButton);
    outlet("playerPlayIDText", playerPlayIDText);
    outlet("changePlayIDButton", changePlayIDButton);
    outlet("onlyPlayID", onlyPlayID);
    outlet("playerPlayIDTextLarge", playerPlayIDTextLarge);
    outlet("changePlayIDButtonLarge", changePlayIDButtonLarge);
    outlet("playIDFreeInviteView", playIDFreeInviteView);
    outlet("comeBackText", comeBackText);
    outlet("m_taptoinvite", m_taptoinvite);
    action("changePlayID:", [this](Control&) { changePlayID(); });
    action("sendPlayIDInvite:", [this](Control&) { sendPlayIDInvite(); });
}

// Two steps are needed because init calls shared_from_this, which works only once a shared pointer
// owns the page, so not in the constructor.
std::shared_ptr<FreeInviteViewController> FreeInviteViewController::create(std::weak_ptr<ViewManager> views)
{
    auto page = std::shared_ptr<FreeInviteViewController>(new FreeInviteViewController(std::move(views)));
    if (!page->init())
        return nullptr;
    return page;
}

FreeInviteViewController::~FreeInviteViewController()
{
    // The observers are registered under this pointer, so one call removes them together.
    NotificationCenter::defaultCenter().removeObserver(this);
}

bool FreeInviteViewController::init()
{
    auto loaded = LayoutLoader::load(kLayoutName, *this);
    if (!loaded || !view) {
        TRACE_LINE(kTraceErr, "the free-invite page has no layout: {}", loaded ? "no view" : loaded.error());
        return false;
    }
    const bool pad = DeviceInfo::current()->isPad();
    setTileViews(m_views);
    if (!initializeTableView(*view, pad ? 5 : 3, pad ? 64 : 100, 430, pad ? 100 : 150, FreeInviteTile::kClassName))
        return false;
    // Only the origin changes; the size given by initializeTableView stays. The table has to exist
    // first.
    Rect frame = tableView()->frame();
    frame.origin = { 0, 75 };
    tableView()->setFrame(frame);
    ViewManager::setCustomFontAndShadow(*view);

    auto& centre = NotificationCenter::defaultCenter();
    // The observers hold the page weakly. A shared pointer in them would let the notification
    // centre keep the page alive, and the destructor that removes them would not run.
    std::weak_ptr<FreeInviteViewController> weak
        = std::static_pointer_cast<FreeInviteViewController>(shared_from_this());
    if (auto user = server().user())
        centre.addObserver(
            user->getNotificationNameFromProperties("playID#"), nullptr, this, [weak](const Notification&) {
                if (auto self = weak.lock())
                    self->updatePlayID();
            });
    centre.addObserver(SocialManager::kUpdateFreeInvite, nullptr, this, [weak](const Notification&) {
        if (auto self = weak.lock())
            self->updateOrAddFreeInviteView();
    });
    playIDInputTextField->setDelegate(std::weak_ptr<TextFieldDelegate>(weak.lock()));

    updatePlayID();
    // The countdown's placeholder stands only until the window is reckoned, at once below.
    comeBackText->setText(freeInviteText(4));
    updateDailyFreeInviteTime();
    updateOrAddFreeInviteView();
    addPlayIDButton->setEnabled(false);
    const bool lowResolutionPhone = !pad && DeviceInfo::current()->screenScale() < 2.0;
    headerText->setText(freeInviteText(lowResolutionPhone ? 1 : 2));
    m_taptoinvite->setText(freeInviteText(3));
    changePlayIDButton->setTitle(freeInviteText(6));
    changePlayIDButtonLarge->setTitle(freeInviteText(6));
    addPlayIDButton->setTitle(freeInviteText(7));
    addPlayIDText->setText(freeInviteText(9));
    playIDInputTextField->setPlaceholder(freeInviteText(17));
    auto rules = freeInviteRules(server());
    // Missing rules count as "not allowed": the field, its label and its button are then hidden.
    if (!rules || !rules->showInviteById) {
        addPlayIDText->setHidden(true);
        playIDInputTextField->setHidden(true);
        addPlayIDButton->setHidden(true);
    }
    return true;
}

void FreeInviteViewController::updatePlayID()
{
    auto user = server().user();
    const std::string text
        = fmt::format("{} {}", freeInviteText(8), user && user->playID() ? *user->playID() : std::string());
    playerPlayIDText->setText(text);
    playerPlayIDTextLarge->setText(text);
}

// Restarts the window when it has run out and writes the time left into the label. Without a
// stored start there is nothing to count down, so the label gets text 10. Missing rules give a
// window of 0 hours.
void FreeInviteViewController::updateDailyFreeInviteTime()
{
    auto defaults = UserDefaults::standardUserDefaults();
    auto rules = freeInviteRules(server());
    const std::int64_t windowHours = rules ? rules->hr_next_free_invite_reset : 0;
    const auto start = defaults->dateForKey(SocialManager::kDailyInviteTime);
    if (!start) {
        comeBackText->setText(freeInviteText(10));
        defaults->synchronize();
        return;
    }
    const double now = RunLoop::main().now();
    std::int64_t elapsed = std::int64_t(now - *start);
    // The window ends only after its full length: with 24 hours, 86400 elapsed seconds still
    // belong to the old window and 86401 start a new one with a count of 0.
    if (elapsed > windowHours * 3600) {
        defaults->setDate(now, SocialManager::kDailyInviteTime);
        defaults->setInteger(0, SocialManager::kDailyInviteCount);
        elapsed = 0;
    }
    // Both values round down. With a 24 hour window and 5000 seconds elapsed, hours are 81400 /
    // 3600 = 22 and minutes are (1440 - 83) % 60 = 37. The branches below leave out a part that is
    // zero, and use text 10 when both are.
    const std::int64_t hours = (windowHours * 3600 - elapsed) / 3600;
    const std::int64_t minutes = (windowHours * 60 - elapsed / 60) % 60;
    if (hours >= 1 && minutes >= 1)
        comeBackText->setText(fmt::format("{} {} {} {} {} {}", freeInviteText(11), hours, freeInviteText(12), minutes,
            freeInviteText(13), freeInviteText(14)));
    else if (hours >= 1)
        comeBackText->setText(
            fmt::format("{} {} {} {}", freeInviteText(11), hours, freeInviteText(12), freeInviteText(14)));
    else if (minutes >= 1)
        comeBackText->setText(
            fmt::format("{} {} {} {}", freeInviteText(11), minutes, freeInviteText(13), freeInviteText(14)));
    else
        comeBackText->setText(freeInviteText(10));
    defaults->synchronize();
}

void FreeInviteViewController::updateOrAddFreeInviteView()
{
    playClick(m_views);
    auto defaults = UserDefaults::standardUserDefaults();
    // While no invitation has been counted, each refresh moves the start to now, so the window
    // does not run down before the first one.
    if (defaults->integerForKey(SocialManager::kDailyInviteCount) == 0) {
        defaults->setDate(RunLoop::main().now(), SocialManager::kDailyInviteTime);
        defaults->synchronize();
    }
    // Must come before the count is read below, since it sets the count back to 0 when the window
    // has run out.
    updateDailyFreeInviteTime();
    auto rules = freeInviteRules(server());
    // With 5 allowed, a count of 4 still shows the list and a count of 5 shows only the play ID
    // view. Without rules the allowance is 0, so the list stays hidden.
    const bool invitesLeft
        = defaults->integerForKey(SocialManager::kDailyInviteCount) < (rules ? rules->num_invites_allowed_per_day : 0);
    onlyPlayID->setHidden(invitesLeft);
    playIDFreeInviteView->setHidden(!invitesLeft);
    getFreeInviteData();
}

void FreeInviteViewController::getFreeInviteData()
{
    std::vector<Value> items;
    // Null records are left out, so each tile built here gets a real one.
    for (const auto& record : FriendModel::sharedInstance()->communityList())
        if (record)
            items.push_back(FreeInviteTile::dataFor(record));
    setTiles(std::move(items));
    tableView()->reloadData();
}

void FreeInviteViewController::changePlayID()
{
    playClick(m_views);
    if (auto views = m_views.lock())
        views->showPopup(ChangePlayIDPopup::kClassName, views->popupLayer().get());
}

// The request takes the text before the field is cleared. The page passes itself weakly as
// delegate, so a pending request does not hold it; the invitation is counted when the answer
// comes, not here.
void FreeInviteViewController::sendPlayIDInvite()
{
    if (playIDInputTextField->text().empty())
        return;
    server().actions()->execute<SocialRequestSendWithPlayID>(kPlayIdInviteActionId,
        std::weak_ptr<ActionManagerDelegate>(std::static_pointer_cast<FreeInviteViewController>(shared_from_this())),
        { .playId = playIDInputTextField->text() });
    addPlayIDButton->setEnabled(false);
    playIDInputTextField->setText("");
    playIDInputTextField->resignFirstResponder(true);
}

// Shifts the view relative to where it is now, so every move up needs exactly one move down.
// Beginning and ending the editing make that pair; an extra call would leave the view displaced by
// kMovedUpBy.
void FreeInviteViewController::setViewMovedUp(bool up)
{
    Rect frame = view->frame();
    frame.origin.y += up ? -kMovedUpBy : kMovedUpBy;
    View::animate(0.3, [target = view, frame] { target->setFrame(frame); });
}

void FreeInviteViewController::textFieldDidBeginEditing(TextField&)
{
    addPlayIDButton->setEnabled(false);
    setViewMovedUp(true);
}

// Runs before the change is applied, so the new length is worked out: 3 characters with all 3
// replaced by nothing gives 0 and disables the button. The min keeps the unsigned subtraction from
// wrapping when the range is longer than the text. The edit itself is always accepted.
bool FreeInviteViewController::shouldChangeCharactersInRange(
    TextField& field, TextRange range, const std::string& replacement)
{
    const std::size_t current = TextField::characterCount(field.text());
    addPlayIDButton->setEnabled(
        current - std::min(range.length, current) + TextField::characterCount(replacement) != 0);
    return true;
}

void FreeInviteViewController::textFieldDidEndEditing(TextField& field)
{
    // Stricter than the check while typing: a text of spaces only enables the button during
    // editing but disables it here.
    const bool blank = field.text().find_first_not_of(" \t\r\n") == std::string::npos;
    addPlayIDButton->setEnabled(!blank);
    setViewMovedUp(false);
}

bool FreeInviteViewController::textFieldShouldReturn(TextField& field)
{
    field.resignFirstResponder();
    return false;
}

void FreeInviteViewController::executionCompletedWithActionId(int actionId, const Value&)
{
    if (actionId != kPlayIdInviteActionId)
        return;
    auto defaults = UserDefaults::standardUserDefaults();
    // The new count is stored before the notification is posted, because the observer reads it to
    // decide whether invitations are left and whether the window start may still move.
    defaults->setInteger(
        defaults->integerForKey(SocialManager::kDailyInviteCount) + 1, SocialManager::kDailyInviteCount);
    defaults->synchronize();
    NotificationCenter::defaultCenter().post(SocialManager::kUpdateFreeInvite);
    SocialPopups::showSuccessNeighbourRequest();
}

bool FreeInvitesPanel::init()
{
    BasePanel::init();
    // The panel borrows the page's view but must keep the page itself in m_page: the button
    // actions point to the page, and its observers end with it.
    m_page = FreeInviteViewController::create(viewManager());
    if (!m_page)
        return false;
    setView(m_page->view);
    centreViewOnScreen();
    return true;
}

ServerSession& FreeInviteViewController::server() const
{
    return ViewManager::serverOf(m_views);
}

} // namespace tessaly
