#pragma once

#include "BITracker/BITrackerEnvironment.h"
#include "BITracker/Tracker.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// The one object through which the game reports analytics: starts the tracker from the
// environment configuration, gates each event by its category's priority, and forwards what
// passes once tracking has started. Events before that are dropped without error.
class TrackerWrapper {
public:
    // A null tracker means Tracker::sharedInstance().
    explicit TrackerWrapper(std::shared_ptr<BITrackerEnvironment> environment = nullptr, Tracker* tracker = nullptr);

    static TrackerWrapper& sharedInstance();
    // The application hands over the network controller's view once it exists.
    void setEnvironment(std::shared_ptr<BITrackerEnvironment> environment) { m_environment = std::move(environment); }

    void initializeWithUserID(const std::string& userId);
    // The same for the player the environment names.
    void initialize();
    bool isInitialized() const { return m_initialized; }

    // 2 for the categories of the table, 1 for any other (exact text: "Wonder" is not "wonder").
    std::int32_t getEventPriority(std::string_view category) const;
    // Whether an event of the category may be sent: its priority must not exceed the
    // environment's log threshold (read once); a threshold of 0 or less lets everything pass.
    bool canBeLogged(std::string_view category);
    // "wwan" over the cellular network, otherwise "wifi".
    std::string getNetworkType() const;

    void trackGameActionWithContext(const std::string& context, const std::string& action, bool stats,
        const std::optional<std::string>& name, bool isEngaged);
    void trackPageview(const std::string& location, bool isEngaged);
    // The texts go out as they are; the feed escapes every value when it renders the line.
    void trackErrorFor(const std::string& reason, const std::string& context, const std::string& message);
    void trackPopup(const std::string& step, const std::string& code, bool isEngaged);
    void trackDataLoadingStart(const std::string& label);
    void trackDataLoadingEnd(double bytes, const std::string& label);
    void trackAssetLoadingStart(const std::string& label);
    void trackAssetLoadingEnd(double bytes, const std::string& label);
    void preloadComplete();

    // Not gated: the stats go with every later event that carries player stats.
    void setDefaultPlayerStatsLevel(std::int32_t level, std::int32_t xp);
    void onDesync();
    void flushLogQueue();

    const std::map<std::string, std::string, std::less<>>& trackerEventPriority() const
    {
        return _trackerEventPriority;
    }
    Tracker& tracker() const { return m_tracker; }

    static constexpr std::string_view kTrackerInitCategory = "TRACKER_INIT";
    static constexpr std::string_view kPreloadingCategory = "PRELOADING_BLOCK";
    static constexpr std::string_view kNetworkId = "i";
    static constexpr std::string_view kNoReachabilityFlags = "Error. Could not recover network reachability flags";

private:
    bool permits(std::string_view category);

    std::shared_ptr<BITrackerEnvironment> m_environment;
    Tracker& m_tracker;
    bool m_initialized = false;
    std::int32_t m_logThreshold = 0;
    bool m_logThresholdRead = false;
    std::map<std::string, std::string, std::less<>> _trackerEventPriority;
};

} // namespace tessaly
