/*
 * Decides which analytics events reach the tracker and starts that tracker from the environment's
 * values. Event methods ask permits(), which combines the priority check of canBeLogged() with
 * m_initialized, and then forward their arguments. initializeWithUserID() raises m_initialized
 * after the tracker accepts its start values and onDesync() lowers it, so an event reported
 * outside that span is dropped rather than queued here. Player stats, the desync notice and the
 * queue flush go to the tracker whatever the flag says.
 */
#include "BITracker/TrackerWrapper.h"

#include "foundation/ConsoleLog.h"
#include "foundation/DeviceInfo.h"
#include "foundation/Reachability.h"
#include "foundation/StringUtils.h"

namespace tessaly {

namespace {

// Categories whose events are the most frequent; a low log threshold keeps them off the feed.
constexpr const char* kPriorityTwoCategories[] = { "catalog", "neighbors", "scene", "consumable", "wonder", "episode",
    "new_size", "new_user_flow_start", "new_user_flow", "quest", "dialog", "iso", "ui_controls", "on", "off",
    "coinExchange", "notEnough-decoration", "notEnough-sceneunlock", "notEnough-scene-premium", "notEnough-hint",
    "notEnough-instantComplete", "notEnough-lowEnergy", "monetization" };

} // namespace

// The tracker is held by reference, so one passed in must outlive this wrapper.
TrackerWrapper::TrackerWrapper(std::shared_ptr<BITrackerEnvironment> environment, Tracker* tracker)
    : m_environment(std::move(environment))
    , m_tracker(tracker ? *tracker : Tracker::sharedInstance())
{
    for (const char* category : kPriorityTwoCategories)
        _trackerEventPriority.emplace(category, "2");
}

TrackerWrapper& TrackerWrapper::sharedInstance()
{
    // Built on the first call without an environment; until setEnvironment() supplies one, both
    // initialize methods return without touching the tracker.
    static TrackerWrapper wrapper;
    return wrapper;
}

std::int32_t TrackerWrapper::getEventPriority(std::string_view category) const
{
    auto it = _trackerEventPriority.find(category);
    return it == _trackerEventPriority.end() ? 1 : intValue(it->second);
}

bool TrackerWrapper::canBeLogged(std::string_view category)
{
    // The flag is raised only after a real read, so calls made before an environment exists use
    // the initial 0, which admits everything, without fixing it. Once read, the value stays even
    // if the environment is replaced.
    if (!m_logThresholdRead && m_environment) {
        m_logThreshold = m_environment->getBILogThreshold();
        m_logThresholdRead = true;
    }
    // With threshold 1, "quest" (priority 2) is refused and "login" (not in the table, so 1)
    // passes; with 2 both pass.
    return m_logThreshold <= 0 || getEventPriority(category) <= m_logThreshold;
}

bool TrackerWrapper::permits(std::string_view category)
{
    return canBeLogged(category) && m_initialized;
}

std::string TrackerWrapper::getNetworkType() const
{
    switch (Reachability::shared().defaultRouteKind()) {
    case NetworkKind::Unknown: ConsoleLog::error(std::string(kNoReachabilityFlags)); return "";
    case NetworkKind::Wwan: return "wwan";
    case NetworkKind::Wifi:
    case NetworkKind::None: break; // a route that is not cellular, or none at all
    }
    return "wifi";
}

void TrackerWrapper::initializeWithUserID(const std::string& userId)
{
    // This category is not in the table, so its priority is 1 and no threshold refuses it; the
    // call still matters because it reads the threshold.
    if (!canBeLogged(kTrackerInitCategory) || userId.empty() || !m_environment)
        return;
    const std::string appVersion = m_environment->getAppVersion();
    const std::string url = m_environment->getBIURL();
    const std::string language = m_environment->getBILangCode();
    const std::string tag = m_environment->getBIAppTag();
    ConsoleLog::debug("biURL:" + url + ",biAppTag:" + tag + ",biLangCode:" + language);
    if (url.empty() || language.empty() || tag.empty())
        return;
    if (!m_tracker.initializeWithUserID(
            userId, tag, std::string(kNetworkId), appVersion, true, true, url, "", language))
        return;
    // Sent straight to the tracker, because permits() would still refuse while m_initialized is
    // false on a first start.
    m_tracker.trackUserInfoWithNetworkType(getNetworkType(), DeviceInfo::current()->localeIdentifier());
    m_initialized = true;
}

void TrackerWrapper::initialize()
{
    if (m_environment)
        initializeWithUserID(m_environment->getUserId());
}

void TrackerWrapper::trackGameActionWithContext(const std::string& context, const std::string& action, bool stats,
    const std::optional<std::string>& name, bool isEngaged)
{
    if (permits(context))
        m_tracker.trackGameActionWithContext(context, action, stats, name, isEngaged);
}

void TrackerWrapper::trackPageview(const std::string& location, bool isEngaged)
{
    if (permits(location))
        m_tracker.trackPageviewWithContext(location, isEngaged);
}

void TrackerWrapper::trackErrorFor(const std::string& reason, const std::string& context, const std::string& message)
{
    // The reason, not the context, is the category checked here, and the tracker takes the two in
    // the opposite order.
    if (permits(reason))
        m_tracker.trackErrorWithContext(context, reason, message);
}

void TrackerWrapper::trackPopup(const std::string& step, const std::string& code, bool isEngaged)
{
    if (permits(code))
        m_tracker.trackPopupWithStep(step, code, isEngaged);
}

void TrackerWrapper::trackDataLoadingStart(const std::string& label)
{
    if (permits(label))
        m_tracker.trackDataLoadingStart(label);
}

void TrackerWrapper::trackDataLoadingEnd(double bytes, const std::string& label)
{
    if (permits(label))
        m_tracker.trackDataLoadingEnd(bytes, label);
}

void TrackerWrapper::trackAssetLoadingStart(const std::string& label)
{
    if (permits(label))
        m_tracker.trackAssetLoadingStart(label);
}

void TrackerWrapper::trackAssetLoadingEnd(double bytes, const std::string& label)
{
    if (permits(label))
        m_tracker.trackAssetLoadingEnd(bytes, label);
}

void TrackerWrapper::preloadComplete()
{
    if (permits(kPreloadingCategory))
        m_tracker.preloadComplete();
}

void TrackerWrapper::setDefaultPlayerStatsLevel(std::int32_t level, std::int32_t xp)
{
    m_tracker.setDefaultPlayerStats(BasePlayerStats(static_cast<std::uint32_t>(level), xp));
}

void TrackerWrapper::onDesync()
{
    m_initialized = false;
    m_tracker.onDesync();
}

void TrackerWrapper::flushLogQueue()
{
    m_tracker.flushLogQueue();
}

} // namespace tessaly
