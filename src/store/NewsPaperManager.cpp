/*
 * Loads the newspaper's data and filters what may be shown from it. loadNewsPaperData keeps the
 * start-up report and sends the request. The reply returns through executionCompletedWithActionId,
 * which fills the two dictionaries, or through executionFailedWithActionId, which arms a retry for
 * the next return to the foreground. Whichever reply comes first ends the start-up phase, and
 * m_startupDone keeps later ones from reporting again. launchNewsPaper runs from the observer made
 * in the constructor and opens nothing until a load has succeeded.
 */
#include "store/NewsPaperManager.h"
#include "server/ServerSession.h"
#include "store/StoreSession.h"

#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/player/UserModel.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MissionVO.h"
#include "shell/ViewManager.h"
#include "store/DailyBonusVO.h"
#include "store/FeaturedItemVO.h"
#include "store/NewsPaperController.h"
#include "store/OfferSupport.h"
#include "ui/View.h"

#include <mutex>
#include <vector>

namespace tessaly {

namespace {

// An absent number counts as 0, so the checks below treat a missing cost the same as no cost.
std::int64_t newsPaperInteger(const std::optional<std::string>& text)
{
    return text ? longLongValueOf(Value(*text)) : 0;
}

} // namespace

std::shared_ptr<NewsPaperManager> NewsPaperManager::sharedInstance()
{
    return StoreSession::answer([](StoreSession& store) { return store.newsPaperManager(); });
}

std::shared_ptr<NewsPaperManager> NewsPaperManager::sharedInstanceIfMade()
{
    return StoreSession::answer([](StoreSession& store) { return store.newsPaperManagerIfMade(); });
}

NewsPaperManager::NewsPaperManager(std::weak_ptr<ServerSession> server, std::weak_ptr<ViewManager> views)
    : m_server(std::move(server))
    , m_views(std::move(views))
{
    TRACE_SCOPE(kTraceInfo, "");
    // An owned token: the observer goes with the manager.
    m_launchObserver = NotificationCenter::defaultCenter().observe(
        names::kLaunchNewspaper, nullptr, [this](const Notification&) { launchNewsPaper(); });
}

NewsPaperManager::~NewsPaperManager() = default;

void NewsPaperManager::loadNewsPaperData(StartupDone done)
{
    TRACE_SCOPE(kTraceInfo, "");
    // Stored before the request goes out, because both reply handlers report through it.
    m_startupReport = std::move(done);
    sendLoad();
    // The newspaper opens over the ready garden unless the tutorial or an unfinished scene comes
    // first: its pictures decode while the start-up waits for the replies, and the ready garden
    // drops them when it did not open it.
    NewsPaperController::preparePictures();
}

void NewsPaperManager::sendLoad()
{
    // Set before execute, so a reply that arrives inside the call clears the flag last and it does
    // not stay stuck on.
    m_loading = true;
    ++m_loadsSent;
    // shared_from_this needs a manager already owned by a shared_ptr, so no load can be sent from
    // the constructor.
    ServerSession::of(m_server).actions()->execute<GetNewsPaperDataAction>(
        kLoadActionId, std::weak_ptr<ActionManagerDelegate>(shared_from_this()));
}

void NewsPaperManager::executionCompletedWithActionId(int actionId, const Value& object)
{
    TRACE_SCOPE(kTraceInfo, "actionId={}", actionId);
    if (actionId != kLoadActionId)
        return;
    m_loading = false;
    m_loaded = true;
    // A reply to a retry finds the flag already set and only refreshes the data, since the
    // start-up moved on long before.
    if (!m_startupDone) {
        m_startupDone = true;
        StartupDone::reportOnce(m_startupReport);
    } else {
        TRACE_LINE(kTraceInfo, "newspaper loaded on return to the foreground");
    }
    const Value& data = object["dataVO"];
    initializeDailyBonusData(data["daily_bonus"]);
    if (const Value* featured = data.find("featured_items"))
        initializeFeaturedItemData(*featured);
}

bool NewsPaperManager::executionFailedWithActionId(int actionId, const Value& object)
{
    TRACE_SCOPE(kTraceWarn, "actionId={} error={}", actionId, object["errorVO"].describe());
    if (actionId != kLoadActionId)
        return false;
    m_loading = false;
    m_retryDue = true;
    // Observed once, however many loads fail. The observer stays after a success too, and
    // retryAfterForeground then returns early.
    if (!m_foregroundObserver.isActive())
        m_foregroundObserver
            = NotificationCenter::defaultCenter().observe(IMainViewController::kUserDataUpdatedInEnteringForeground,
                nullptr, [this](const Notification&) { retryAfterForeground(); });
    if (!m_startupDone) {
        // The game runs without its newspaper: the start-up moves on, and the data is asked for
        // again at the next return to the foreground.
        m_startupDone = true;
        TRACE_LINE(kTraceWarn, "the newspaper could not be loaded: the game starts without it");
        StartupDone::reportOnce(m_startupReport);
    } else {
        TRACE_LINE(kTraceWarn, "the newspaper failed again: asked at the next return to the foreground");
    }
    // Claimed: a missing newspaper never ends the game.
    return true;
}

void NewsPaperManager::retryAfterForeground()
{
    // Nothing is sent unless a failure is outstanding, no request is under way and no load has
    // succeeded.
    if (!m_retryDue || m_loading || m_loaded)
        return;
    // Spent before sending: a second failure sets it again, so each failure leads to at most one
    // new request. Two failures in a row therefore end with m_loadsSent at 2 and the flag set for
    // a third try.
    m_retryDue = false;
    TRACE_LINE(kTraceInfo, "the newspaper is asked for again");
    sendLoad();
}

void NewsPaperManager::initializeDailyBonusData(const Value& dailyBonus)
{
    TRACE_SCOPE(kTraceInfo, "");
    if (!dailyBonus.isKeyed())
        return;
    const std::size_t count = dailyBonus.size();
    // Days are looked up by the keys "1" to the entry count, so three entries mean the lookups
    // "1", "2" and "3".
    for (std::size_t i = 1; i <= count; ++i) {
        const Value* entry = dailyBonus.find(std::to_string(i));
        auto record = entry ? recordFrom<DailyBonusVO>(*entry) : nullptr;
        if (!record) {
            // Never stored as an empty day: the strip shows no reward for it.
            TRACE_LINE(kTraceWarn, "daily bonus: no day record under \"{}\"", i);
            continue;
        }
        // Filed under the record's own dayId rather than the key it came with. If two records
        // share a dayId, the later one stays.
        m_dailyBonusDict[std::to_string(record->dayId)] = record;
    }
}

// Sorts the entries by type: 2 is a decoration, 1 a mission, and other types are skipped. What
// passes its check is filed by type and then by ID, using the server's own strings as keys, so
// type "1" with ID "12" lands in m_featuredItemsDict["1"]["12"].
void NewsPaperManager::initializeFeaturedItemData(const Value& featuredItems)
{
    TRACE_SCOPE(kTraceInfo, "");
    if (!featuredItems.isKeyed())
        return;
    std::vector<std::shared_ptr<DecorationVO>> decorations;
    for (const auto& [key, entry] : featuredItems.entries()) {
        auto item = recordFrom<FeaturedItemVO>(entry);
        if (!item) {
            TRACE_LINE(kTraceWarn, "featured item \"{}\" is no record", key);
            continue;
        }
        const std::int64_t type = longLongValueOf(item->itemType ? Value(*item->itemType) : Value());
        bool passes = false;
        if (type == 2) {
            auto decoration = item->decoration();
            if (decoration) {
                // Collected before the check, so the game model also learns of decorations that
                // the newspaper does not feature.
                decorations.push_back(decoration);
                passes = validateFeaturedItem(*decoration);
            }
        } else if (type == 1) {
            auto mission = item->mission();
            passes = mission && validateMissionTile(*mission);
        } else {
            continue;
        }
        // The type and ID become dictionary keys below and are dereferenced there, so both must be
        // present.
        if (!passes || !item->itemType || !item->itemID)
            continue;
        m_featuredItemsDict[*item->itemType][*item->itemID] = item;
    }
    if (!decorations.empty()) {
        if (auto game = ServerSession::of(m_server).model<GameModel>())
            game->setDecorationDictionary(decorations);
    }
}

// Accepts only decorations bought with gold alone and open from the start. With a non-zero scaled
// gold price and no other costs, unlock level 1 passes and level 2 fails.
bool NewsPaperManager::validateFeaturedItem(const DecorationVO& decoration) const
{
    auto user = ServerSession::of(m_server).model<UserModel>();
    const auto gold = static_cast<std::int32_t>(newsPaperInteger(decoration.real_cash_cost));
    if (!user || user->getScaledRealCash(gold) == 0) {
        TRACE_LINE(kTraceInfo, "validateFeaturedItem: false (no gold price)");
        return false;
    }
    if (newsPaperInteger(decoration.ingame_cash_cost) != 0 || newsPaperInteger(decoration.unlock_cost) != 0
        || newsPaperInteger(decoration.unlock_level) >= 2) {
        TRACE_LINE(kTraceInfo, "validateFeaturedItem: false");
        return false;
    }
    return true;
}

// Accepts a premium mission the player has not unlocked yet. Premium means a reputation of 0 and
// an unlock cost of at least 1; without a game model the unlocked state is unknown and the mission
// is refused.
bool NewsPaperManager::validateMissionTile(const MissionVO& mission) const
{
    const bool isPremium = mission.reputation == 0 && newsPaperInteger(mission.unlock_cost) >= 1;
    auto game = ServerSession::of(m_server).model<GameModel>();
    const auto mid = static_cast<std::int32_t>(newsPaperInteger(mission.mid));
    if (!isPremium || !game || game->isMissionUnlocked(mid)) {
        TRACE_LINE(kTraceInfo, "validateMissionTile: false isPremium:{}", isPremium ? 1 : 0);
        return false;
    }
    return true;
}

void NewsPaperManager::removeMission(const MissionVO& mission)
{
    TRACE_SCOPE(kTraceInfo, "");
    auto scenes = m_featuredItemsDict.find(std::string(FeaturedItemVO::kSceneType));
    if (scenes == m_featuredItemsDict.end())
        return;
    // The keys are gathered first because erasing from the map while the loop stands on that
    // element would invalidate its iterator.
    std::vector<std::string> keys;
    for (const auto& [id, item] : scenes->second) {
        auto featured = item ? item->mission() : nullptr;
        if (featured && featured->name == mission.name)
            keys.push_back(id);
    }
    for (const auto& key : keys)
        scenes->second.erase(key);
}

void NewsPaperManager::launchNewsPaper()
{
    TRACE_SCOPE(kTraceInfo, "");
    if (!m_loaded) {
        TRACE_LINE(kTraceWarn, "no newspaper: its data has not been loaded");
        return;
    }
    auto views = m_views.lock();
    if (!views)
        return;
    // The view manager replaces a newspaper that is already open. On the iPad the page curls down
    // over the whole screen.
    View* root = views->popupLayer() ? views->popupLayer()->superview() : nullptr;
    // Decided once and tested again after showPopup, so that every animation block begun is also
    // committed. The popup has to be shown between the two for the page curl to cover its arrival.
    const bool curl = OfferSupport::pad() && root;
    if (curl) {
        View::beginAnimations(UserInfoAction::kNewspaperPopup);
        View::setAnimationDuration(kCurlSeconds);
        View::setAnimationTransition(ViewAnimationTransition::CurlDown, root, false);
    }
    views->showPopup(UserInfoAction::kNewspaperPopup, views->popupLayer().get());
    if (curl)
        View::commitAnimations();
}

void NewsPaperManager::clearNewsPaper(const NewsPaperController* popup)
{
    // When a new newspaper has replaced the old one, the pointers differ and the new registration
    // survives the old popup's late call.
    if (m_newsPaper.lock().get() == popup)
        m_newsPaper.reset();
}

} // namespace tessaly
