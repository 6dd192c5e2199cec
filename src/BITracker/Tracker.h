#pragma once

#include "BITracker/BITransport.h"
#include "BITracker/BaseMoney.h"
#include "BITracker/BasePlayerStats.h"
#include "BITracker/LogManager.h"
#include "BITracker/NameValuesContainer.h"
#include "BITracker/PerformanceDelegate.h"
#include "foundation/NotificationCenter.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The studio's event tracker: each game event becomes one feed line (the common pairs, the
// event's tag, the event's pairs) that the log manager sends as an HTTP GET of the analytics
// address followed by the line. It also reports the application's life cycle, the start of
// tracking and a few performance samples. The game reaches it through TrackerWrapper.
//
// Programming errors (an event before initialization, a timing that does not exist, ...) are
// logged as console errors and the operation has no further effect.
class Tracker {
public:
    enum Tag : int {
        Error = 0,
        GameAction = 1,
        Pageview = 2,
        Popup = 3,
        LevelUp = 4,
        Money = 5,
        StepTiming = 6,
        UserStatChange = 7,
        SendMoney = 8,
        SendSocialAction = 9,
        Performance = 10,
        UserInfo = 11,
        System = 12,
        TestImpression = 13,
        SendMessage = 14,
    };
    static constexpr std::array<std::string_view, 15> kTagNames = { "error", "game_action", "pageview", "popup",
        "level_up", "money", "step_timing", "user_stat_change", "send_money", "send_social_action", "performance",
        "user_info", "system", "test_impression", "send_message" };

    // Life-cycle notifications of the platform's application object.
    static constexpr std::string_view kDidEnterBackgroundNotification = "ApplicationDidEnterBackground";
    static constexpr std::string_view kWillEnterForegroundNotification = "ApplicationWillEnterForeground";
    static constexpr std::string_view kDidFinishLaunchingNotification = "ApplicationDidFinishLaunching";
    static constexpr std::string_view kWillTerminateNotification = "ApplicationWillTerminate";

    // Only the short initializer uses it; the game always configures its address.
    static constexpr std::string_view kDefaultAnalyticsURL = "http://localhost/bi/track?";
    static constexpr std::string_view kPageLoadKey = "page_load";
    static constexpr std::string_view kNotInitializedError
        = "You must initialize with the initialize function before using Tracker";
    static constexpr std::string_view kNoPlayerStatsError
        = "Tracker default playerStats, or passed in playerStats must be instantiated";

    // A null transport means the platform's URL loading; a null centre the default one, whose
    // life-cycle notifications the tracker observes.
    explicit Tracker(std::shared_ptr<BITransport> transport = nullptr, NotificationCenter* center = nullptr);
    ~Tracker();
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    static Tracker& sharedInstance();

    // Starts tracking. Language nullopt means "en_US", address nullopt the built-in one, an empty
    // view network the network. Answers whether tracking started.
    bool initializeWithUserID(const std::string& userId, const std::string& appString, const std::string& networkID,
        const std::string& appVersion, bool sendStartInFlash, bool flushOnInterval,
        const std::optional<std::string>& analyticsURL, const std::string& viewNetworkID,
        const std::optional<std::string>& language);
    // No network, no version, no start event, no interval flushing, the built-in address.
    bool initializeWithUserID(const std::string& userId, const std::string& appString);
    bool isInitialized() const { return m_initialized; }

    // Events.
    void trackErrorWithContext(const std::string& context, const std::string& reason, const std::string& message);
    void trackGameActionWithContext(const std::string& context, const std::string& action, bool allStats,
        const std::optional<std::string>& itemName, bool engaged, const std::optional<std::string>& message = {});
    void trackPageviewWithContext(const std::string& context, bool engaged);
    void trackPopupWithStep(const std::string& step, const std::string& trackingCode, bool engaged);
    void trackLevelUp(
        const std::vector<BaseMoney>& accounts, const NameValuesContainer* additionalNVC, bool allStats, bool engaged);
    // A NaN balance is left out.
    void trackMoneyTransactionWithType(const std::string& type, const BaseMoney& transaction,
        const std::string& subtype, double balance, bool allStats, bool engaged);
    void trackStepTimingWithContext(const std::string& context, const std::string& location, double elapsed,
        const std::optional<std::string>& pathName = {}, const std::optional<std::string>& result = {});
    void trackStatChangeForStatName(const std::string& statName, std::int32_t amount, const std::string& context,
        const std::string& action, bool engaged);
    void trackPerformanceWithFPS(std::int32_t fps, double memoryUsed);
    void trackUserInfoWithNetworkType(const std::string& networkType, const std::string& userLocale);
    void trackSystem();
    // The control group reports "control" as its variant.
    void trackTestImpression(const std::string& test, const std::string& variant, bool control);
    void trackSendMessageWithTrackingCode(
        const std::string& trackingCode, const std::vector<std::string>& recipientIDs);

    // Life cycle (also reached through the notifications).
    void appEnteredBackground();
    void appEnteredForeground();
    void appLaunched();
    void appTerminated();

    // Timings, in milliseconds.
    void startTimingForKey(const std::string& key);
    // nullopt (a programming error) when the key is not timing; otherwise forgets it.
    std::optional<double> getElapsedTimeForKey(const std::string& key);
    void preloadComplete();
    void onPreloadingComplete() { preloadComplete(); }

    // Loading steps.
    void trackPageLoadStepForLocation(const std::string& location);
    void trackDataLoadingStart(const std::string& label);
    void trackDataLoadingEnd(double bytesLoaded, const std::string& label);
    void trackAssetLoadingStart(const std::string& label);
    void trackAssetLoadingEnd(double bytesLoaded, const std::string& label);
    void trackRuntimeLoadStepStartWithBlockName(const std::string& blockName, const std::string& location);
    void trackRuntimeLoadStepEndWithBlockName(
        const std::string& blockName, double bytesLoaded, const std::string& location);
    void trackSocialCallRequestWithLabel(const std::string& label);
    void trackSocialCallResponseWithLabel(const std::string& label);

    void flushLogQueue();
    std::string analyticsURL() const;

    // The arguments are not used: the schedule is fixed (30 s, then 1, 2, 4, 8 and 16 minutes).
    void startPerformanceMonitorWithIntervalSeconds(std::int32_t seconds, std::int32_t repeats = 0);
    void stopPerformanceMonitor();

    // Ends tracking; the next initialization sends no start step and no system event.
    void onDesync();

    // Composes and sends one event; a null pair list is refused.
    void analysisLogWithTag(int tag, const NameValuesContainer* nvc, bool flush, bool synchronous);

    const std::optional<BasePlayerStats>& defaultPlayerStats() const { return m_defaultPlayerStats; }
    void setDefaultPlayerStats(std::optional<BasePlayerStats> stats) { m_defaultPlayerStats = stats; }
    const std::string& appVersion() const { return m_appVersion; }
    const NameValuesContainer& commonPairs() const { return m_commonPairs; }
    double totalLoadedTime() const { return m_totalLoadedTime; }
    double totalLoadedBytes() const { return m_totalLoadedBytes; }
    LogManager* logManager() const { return m_logManager.get(); }
    PerformanceDelegate* performanceDelegate() const { return m_performance.get(); }
    NotificationCenter& notificationCenter() const { return m_center; }

private:
    bool requireInitialized() const;
    // Appends exp and level; false (a programming error) when there are no default stats.
    bool addPlayerStats(NameValuesContainer& pairs) const;
    void addPlayerStatsIfSet(NameValuesContainer& pairs) const;
    void trackLifecycle(const char* action, bool engaged, bool synchronous);
    void endStep(const std::string& key, const std::string& context, const std::string& location, double bytesLoaded);

    std::shared_ptr<BITransport> m_transport;
    NotificationCenter& m_center;
    std::vector<ObserverToken> m_observers;

    bool m_initialized = false;
    bool m_desync = false;
    NameValuesContainer m_commonPairs;
    std::shared_ptr<LogManager> m_logManager;
    std::map<std::string, double> m_startTimes; // key -> start, monotonic milliseconds
    std::optional<BasePlayerStats> m_defaultPlayerStats;
    std::unique_ptr<PerformanceDelegate> m_performance;
    double m_startTimeMs = 0;
    double m_totalLoadedTime = 0;
    double m_totalLoadedBytes = 0;
    std::string m_appVersion;
};

} // namespace tessaly
