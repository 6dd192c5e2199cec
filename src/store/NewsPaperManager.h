#pragma once

#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "server/boot/StartupDone.h"
#include "server/player/UserInfoAction.h"
#include "shell/IMainViewController.h"
#include "shell/SharedNames.h"
#include "store/GetNewsPaperDataAction.h"

#include <map>
#include <memory>
#include <string>

namespace tessaly {

class DailyBonusVO;
class DecorationVO;
class FeaturedItemVO;
class MissionVO;
class NewsPaperController;
class ServerSession;
class ViewManager;

// The newspaper's data: fetched from the game server once during start-up, it keeps the five
// daily-bonus days and the featured items that pass their checks, and opens the newspaper popup
// on "LAUNCH_NEWSPAPER". It reaches the server through the shared action manager, the player and
// game models through the model manager, and the popup through the shared view manager.
//
// A failed start-up load lets the game start without a newspaper: the phase ends with empty data
// and the load is asked again at each return to the foreground until one succeeds; until then no
// newspaper opens.
class NewsPaperManager : public ActionManagerDelegate, public std::enable_shared_from_this<NewsPaperManager> {
public:
    static constexpr const char* kCloseNewspaper = "CLOSE_NEWSPAPER";
    static constexpr int kLoadActionId = 2001;
    static constexpr double kCurlSeconds = 1.0;

    using DailyBonusDict = std::map<std::string, std::shared_ptr<DailyBonusVO>>;
    using FeaturedItems = std::map<std::string, std::shared_ptr<FeaturedItemVO>>;
    using FeaturedItemsDict = std::map<std::string, FeaturedItems>;

    static std::shared_ptr<NewsPaperManager> sharedInstance();
    // The shared manager when one was made (never makes one).
    static std::shared_ptr<NewsPaperManager> sharedInstanceIfMade();

    // The newspaper loads through the game's server session and opens on the view manager.
    NewsPaperManager(std::weak_ptr<ServerSession> server, std::weak_ptr<ViewManager> views);
    ~NewsPaperManager() override;

    // Start-up job 16: asks the server for the newspaper's data.
    void loadNewsPaperData(StartupDone done = {});
    // Opens the newspaper popup (replacing an open one).
    void launchNewsPaper();

    void executionCompletedWithActionId(int actionId, const Value& object) override;
    bool executionFailedWithActionId(int actionId, const Value& object) override;

    void initializeDailyBonusData(const Value& dailyBonus);
    void initializeFeaturedItemData(const Value& featuredItems);
    bool validateFeaturedItem(const DecorationVO& decoration) const;
    bool validateMissionTile(const MissionVO& mission) const;
    // Drops every featured scene of the mission's name; the caller posts "UPDATE_FEATUREITEMS".
    void removeMission(const MissionVO& mission);

    DailyBonusDict& dailyBonusDict() { return m_dailyBonusDict; }
    const DailyBonusDict& dailyBonusDict() const { return m_dailyBonusDict; }
    FeaturedItemsDict& featuredItemsDict() { return m_featuredItemsDict; }
    const FeaturedItemsDict& featuredItemsDict() const { return m_featuredItemsDict; }

    // The open newspaper; null when none is open. The popup sets itself when it opens and clears
    // itself when it closes.
    std::shared_ptr<NewsPaperController> newsPaper() const { return m_newsPaper.lock(); }
    void setNewsPaper(const std::shared_ptr<NewsPaperController>& popup) { m_newsPaper = popup; }
    // Clears the open newspaper only when it is this one (an old popup closing late).
    void clearNewsPaper(const NewsPaperController* popup);

    // Whether a load has succeeded in this run.
    bool hasData() const { return m_loaded; }
    // Loads sent, and whether one is waiting for its answer.
    int loadsSent() const { return m_loadsSent; }
    bool isLoading() const { return m_loading; }

private:
    void sendLoad();
    void retryAfterForeground();

    std::weak_ptr<ServerSession> m_server;
    std::weak_ptr<ViewManager> m_views;
    DailyBonusDict m_dailyBonusDict;
    FeaturedItemsDict m_featuredItemsDict;
    std::weak_ptr<NewsPaperController> m_newsPaper;
    ObserverToken m_launchObserver;
    ObserverToken m_foregroundObserver;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_startupDone = false;
    StartupDone m_startupReport;
    bool m_retryDue = false;
    int m_loadsSent = 0;
};

} // namespace tessaly
