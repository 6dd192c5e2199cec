/*
 * Works out where the player stands in the daily bonus round and draws one tile per day for it.
 * Loading the view runs dailyBonusInit, which turns the user's streak and login times into
 * bonusStreak and dailyBonusReadyToBeCollected; initialize then derives the statuses from those
 * two fields, rebuilds the tiles and paints each one. Reward amounts come from the newspaper's
 * daily bonus list. Arrays here count days from 0, while view tags, outlet names and
 * collectDailyBonusTile count them from 1.
 */
#include "store/DailyBonusController.h"

#include "foundation/ApplicationHome.h"
#include "foundation/CheckedNumber.h"
#include "foundation/FileUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/player/UserModel.h"
#include "server/texts/UITextManager.h"
#include "services/AppRatingPrompt.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "store/DailyBonusRatingPrompt.h"
#include "store/DailyBonusTile.h"
#include "store/DailyBonusVO.h"
#include "store/NewsPaperManager.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "window/Application.h"

#include <cstdlib>
#include <utility>

namespace tessaly {

namespace {

std::string bonusUiText(const char* key)
{
    // A text missing from the tables shows as its key rather than as a blank.
    return UITextManager::getUITextByKey(key, DailyBonusController::kTextClass).value_or(key);
}

std::string bonusReplaced(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a replacement that contains the token is not
    // replaced again. The token must not be empty; both callers pass a fixed %name% marker.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

template <class T> void bonusShow(const std::shared_ptr<T>& view, bool shown)
{
    if (view)
        view->setHidden(!shown);
}

} // namespace

DailyBonusController::DailyBonusController(NewsPaperStripContext context)
    : ViewController(kLayoutName)
    , m_context(std::move(context))
{
    // Outlet dailyBonus1 fills slot 0, and so on up to kDays.
    for (int i = 0; i < kDays; ++i)
        outlet("dailyBonus" + std::to_string(i + 1), dailyBonus[std::size_t(i)]);
}

DailyBonusController::~DailyBonusController()
{
    // A scheduled blink keeps its tile alive: stop every one before the tiles go.
    for (const auto& tile : dailyBonusTiles)
        if (tile)
            tile->stopButtonAni();
}

void DailyBonusController::viewDidLoad()
{
    // The tiles are not in the view yet at this point; dailyBonusInit adds them.
    ViewManager::setCustomFontAndShadow(*view());
    dailyBonusInit();
}

// Returns the streak to display and whether a bonus can be collected now. A finished round stays
// finished until the next day, then restarts at 0; a streak of 0 is ready whatever the times. In
// between, exactly kNextDaySeconds after the stamp is still too early, while exactly
// kMissedDaySeconds already counts as a missed day and puts the streak back to 1.
DailyBonusController::Readiness DailyBonusController::readiness(
    std::int32_t streak, std::int32_t stamp, std::int32_t lastLogin)
{
    // Compared as the server's 32-bit seconds.
    const std::int64_t t = stamp;
    // Held in 64 bits so that adding the day lengths to a late 32-bit stamp cannot overflow.
    const std::int64_t L = lastLogin;
    if (streak == kDays)
        return L > t + kNextDaySeconds ? Readiness { 0, true } : Readiness { streak, false };
    if (streak == 0)
        return { 0, true };
    if (L > t + kNextDaySeconds)
        return { L >= t + kMissedDaySeconds ? 1 : streak, true };
    return { streak, false };
}

// Gives one status per day, first day first. With streak 2 and ready, days one and two are
// completed, day three can be collected, day four is for tomorrow and the mystery gift is locked;
// not ready, day three becomes tomorrow's and day four counts days left. Streak 0 ignores the
// ready flag, and the default row shows the whole round as completed.
DailyBonusController::Statuses DailyBonusController::statusesFor(int streak, bool ready)
{
    constexpr int C = STATUS_COMPLETED, R = STATUS_READY_TO_BE_COLLECTED, T = STATUS_COLLECT_TOMORROW,
                  D = STATUS_DAYS_LEFT, ML = STATUS_MYSTERY_LOCKED, MU = STATUS_MYSTERY_UNLOCKED,
                  MC = STATUS_MYSTERY_LOCKED_COLLECT;
    switch (streak) {
    case 0: return { R, T, D, D, ML };
    case 1: return ready ? Statuses { C, R, T, D, ML } : Statuses { C, T, D, D, ML };
    case 2: return ready ? Statuses { C, C, R, T, ML } : Statuses { C, C, T, D, ML };
    case 3: return ready ? Statuses { C, C, C, R, ML } : Statuses { C, C, C, T, ML };
    case 4: return ready ? Statuses { C, C, C, C, MC } : Statuses { C, C, C, C, ML };
    default: return { C, C, C, C, MU };
    }
}

void DailyBonusController::dailyBonusInit()
{
    // With no user the strip starts as a new round, with day one collectable.
    auto user = ViewManager::serverOf(m_context.views).user();
    const Readiness r = user ? readiness(user->comeBackCount(), user->dailyBonusStamp(), user->lastLoginDate())
                             : Readiness { 0, true };
    TRACE_SCOPE(kTraceInfo, "streak={} ready={}", r.streak, r.ready);
    bonusStreak = r.streak;
    dailyBonusReadyToBeCollected = r.ready;
    initialize();
}

void DailyBonusController::initialize()
{
    statuses = statusesFor(bonusStreak, dailyBonusReadyToBeCollected);
    // This is the streak after readiness has adjusted it, so a player whose finished round has
    // just restarted at 0 is not asked.
    if (isRatingDue(bonusStreak))
        showRatingPrompt();
    // The tiles must exist before updateTileStatus, which returns without effect for an index that
    // has no tile.
    initDailyBonusTiles();
    for (int k = 0; k < kDays; ++k)
        updateTileStatus(statuses[std::size_t(k)], k);
}

// Drops the tiles but not their views, which stay in the day containers until removeSubViewWithTag
// takes them out.
void DailyBonusController::clearSubviewOfBonusTiles()
{
    for (const auto& tile : dailyBonusTiles)
        if (tile)
            tile->stopButtonAni();
    dailyBonusTiles.clear();
}

void DailyBonusController::removeSubViewWithTag(int tag, View* superView)
{
    if (!superView)
        return;
    if (View* old = superView->viewWithTag(tag))
        old->removeFromSuperview();
}

void DailyBonusController::initDailyBonusTiles()
{
    clearSubviewOfBonusTiles();
    // Each tile view was tagged with its day when added, so the old one is found by that tag even
    // though its tile has left the list.
    for (int i = 1; i <= kDays; ++i)
        removeSubViewWithTag(i, dailyBonus[std::size_t(i - 1)].get());
    for (int i = 1; i <= kDays; ++i) {
        auto tile = DailyBonusTile::initWithData(Value(), m_context.views);
        // A null tile is stored too, so that position in the list keeps matching the day.
        dailyBonusTiles.push_back(tile);
        if (!tile)
            continue;
        tile->view->setTag(i);
        tile->view->setAccessibilityIdentifier("dailyBonus.tile" + std::to_string(i));
        if (tile->getBonusButton)
            tile->getBonusButton->setAccessibilityIdentifier("dailyBonus.collect" + std::to_string(i));
        if (const auto& container = dailyBonus[std::size_t(i - 1)])
            container->addSubview(tile->view);
    }
}

std::string DailyBonusController::daysText(int left) const
{
    // One day left reads as "tomorrow"; 3 left puts "3" in place of %dayLeft%.
    if (left == 1)
        return bonusUiText("tomorrow");
    return bonusReplaced(bonusUiText("days_left"), "%dayLeft%", std::to_string(left));
}

// Repaints one tile from scratch: everything a status may show is hidden first, the switch picks
// texts and flags, and the end applies them. An unknown status leaves the tile with at most its
// day text.
void DailyBonusController::updateTileStatus(int status, int index)
{
    if (index < 0 || std::size_t(index) >= dailyBonusTiles.size() || !dailyBonusTiles[std::size_t(index)])
        return;
    DailyBonusTile& tile = *dailyBonusTiles[std::size_t(index)];
    bonusShow(tile.checkIcon, false);
    bonusShow(tile.silverIcon, false);
    bonusShow(tile.giftIcon, false);
    bonusShow(tile.bonusTitleText, false);
    bonusShow(tile.bonusText, false);
    bonusShow(tile.getBonusButton, false);
    if (tile.getBonusButton)
        tile.getBonusButton->setEnabled(false);

    // A day the newspaper did not list pays nothing that the strip could show.
    std::int64_t amount = 0;
    const auto& days = NewsPaperManager::sharedInstance()->dailyBonusDict();
    // The list is keyed by the day as text, so index 0 looks up "1". A reward that is not a
    // non-negative 32-bit number counts as 0.
    if (auto found = days.find(std::to_string(index + 1)); found != days.end() && found->second)
        amount = figureOfText(found->second->rewardValue.value_or(""), NumberRange::nonNegative32()).value_or(0);
    // Stored for mystery days as well, although their body text names the gift instead of the
    // amount.
    tile.amountText = ViewManager::getCommaSeparatedString(amount);

    if (tile.dayText) {
        tile.dayText->setText(bonusReplaced(bonusUiText("day_id"), "%dayCount%", std::to_string(index + 1)));
        tile.dayText->setHidden(!m_context.isPad);
    }
    const int left = daysUntil(index, bonusStreak, dailyBonusReadyToBeCollected);
    std::string title;
    std::string body = tile.amountText;
    // These defaults suit an ordinary silver day, so each case sets only what differs. A button
    // can be shown yet disabled, as for tomorrow's bonus.
    bool check = false, silver = true, gift = false, button = false, enabled = false;
    switch (status) {
    case STATUS_COMPLETED:
        title = bonusUiText("completed");
        check = true;
        break;
    case STATUS_READY_TO_BE_COLLECTED:
        title = bonusUiText("collect");
        button = enabled = true;
        break;
    case STATUS_COLLECT_TOMORROW:
        title = bonusUiText("tomorrow");
        button = true;
        break;
    case STATUS_DAYS_LEFT:
        title = daysText(left);
        button = true;
        break;
    case STATUS_MYSTERY_LOCKED:
        title = daysText(left);
        body = bonusUiText("mystery_gift");
        silver = false;
        gift = button = true;
        break;
    case STATUS_MYSTERY_UNLOCKED:
        title = bonusUiText("completed");
        body = bonusUiText("mystery_gift");
        silver = false;
        gift = check = true;
        break;
    case STATUS_MYSTERY_LOCKED_COLLECT:
        title = bonusUiText("collect");
        body = bonusUiText("mystery_gift");
        silver = false;
        gift = button = enabled = true;
        break;
    default: return;
    }
    if (tile.bonusTitleText) {
        tile.bonusTitleText->setText(title);
        tile.bonusTitleText->setHidden(false);
    }
    if (tile.bonusText) {
        tile.bonusText->setText(body);
        tile.bonusText->setHidden(false);
        if (gift && m_context.isPad)
            tile.bonusText->setFont(Font(ViewManager::kGameFont, kMysteryFontSize));
    }
    bonusShow(tile.checkIcon, check);
    bonusShow(tile.silverIcon, silver);
    bonusShow(tile.giftIcon, gift);
    bonusShow(tile.getBonusButton, button);
    if (tile.getBonusButton) {
        tile.getBonusButton->setEnabled(enabled);
        tile.getBonusButton->setTitle(bonusUiText("collect"));
    }
    // Only a collectable tile blinks.
    if (enabled)
        tile.startButtonAni();
}

// Marks the tile of a day, counted from 1, as collected; false means that no such tile exists. The
// last day, the mystery gift, does not open the collected popup here.
bool DailyBonusController::collectDailyBonusTile(int day)
{
    if (day < 1 || std::size_t(day) > dailyBonusTiles.size() || !dailyBonusTiles[std::size_t(day - 1)])
        return false;
    // This shared copy keeps the tile alive through both calls, even if the list is rebuilt
    // meanwhile.
    auto tile = dailyBonusTiles[std::size_t(day - 1)];
    tile->setStatusTOColleted();
    if (day < kDays)
        tile->showDailyBonusCollectedPopUp();
    return true;
}

bool DailyBonusController::isRatingDue(int streak)
{
    // A returning player who has used the game for the rules' days and launches, and has not
    // answered for good.
    return streak != 0 && !DailyBonusRatingPrompt::isAnswered()
        && AppRatingPrompt::sharedPrompt()->usageThresholdsMet();
}

void DailyBonusController::showRatingPrompt()
{
    DailyBonusRatingPrompt::shared()->ask(m_context.isPad);
}

} // namespace tessaly
