/*
 * Keeps the launch bookkeeping in the user defaults with no copy in the object, so the queries
 * read the store. recordLaunch has to run at process start, before the restart queries, or they
 * count from the previous process. Times are in seconds; hoursSinceRestart turns them into hours,
 * which isForcedRestartDue compares with the limit.
 */
#include "app/startup/LaunchRecords.h"

#include "foundation/UserDefaults.h"
#include "server/Logger/TraceLog.h"
#include "server/modelInterface/Utils.h"

namespace tessaly {

LaunchRecords::LaunchRecords(UserDefaults& defaults)
    : m_defaults(defaults)
{
}

std::optional<std::string> LaunchRecords::launchTypeFrom(const Value& launchOptions)
{
    if (!launchOptions.isKeyed())
        return std::nullopt;
    // A remote notification takes precedence: one without an event type ends the search, even if a
    // local notification is present too.
    if (const Value* remote = launchOptions.find(kLaunchOptionsRemoteNotificationKey)) {
        if (auto event = Utils::checkStringNull((*remote)[names::kEventTypeKey]))
            return std::string(kRemoteLaunchPrefix) + *event;
        return std::nullopt;
    }
    if (const Value* local = launchOptions.find(Application::LaunchOptionsLocalNotificationKey)) {
        // The notification itself or its user information.
        const Value& info = local->contains("userInfo") ? (*local)["userInfo"] : *local;
        if (const Value* event = info.find(names::kEventTypeKey)) {
            std::string text = event->isString() ? event->asString() : event->describe();
            return std::string(kLocalLaunchPrefix) + text;
        }
    }
    return std::nullopt;
}

std::optional<std::string> LaunchRecords::recordLaunch(double now, const Value& launchOptions)
{
    // Written when absent, so later launches keep the first date.
    if (!m_defaults.contains(kFirstLaunchTimeKey))
        m_defaults.setDate(now, kFirstLaunchTimeKey);
    m_defaults.removeObjectForKey(kLastRestartDateKey);
    m_defaults.setDate(now, kLastRestartDateKey);
    std::optional<std::string> launchType = launchTypeFrom(launchOptions);
    if (launchType) {
        TRACE_LINE(kTraceInfo, "launch_type={}", *launchType);
        m_defaults.setString(*launchType, kLaunchTypeKey);
    }
    // hasGoneBackground answers from this key's presence, so a time left by the previous run must
    // go.
    m_defaults.removeObjectForKey(names::kWentBackgroundTimeKey);
    m_defaults.synchronize();
    return launchType;
}

void LaunchRecords::recordWentBackground(double now)
{
    m_defaults.setDate(now, names::kWentBackgroundTimeKey);
    m_defaults.synchronize();
}

bool LaunchRecords::hasGoneBackground() const
{
    return m_defaults.contains(names::kWentBackgroundTimeKey);
}

std::optional<double> LaunchRecords::firstLaunchTime() const
{
    return m_defaults.dateForKey(kFirstLaunchTimeKey);
}

std::optional<double> LaunchRecords::hoursSinceRestart(double now) const
{
    auto start = m_defaults.dateForKey(kLastRestartDateKey);
    if (!start)
        return std::nullopt;
    // A start at 1000 and a now of 10000 give 9000 / 3600 = 2.5 hours.
    return (now - *start) / 3600.0;
}

double LaunchRecords::forcedRestartLimitHours() const
{
    // The presence check tells a stored 0 from a missing limit: 0 is used as it stands, not
    // replaced by 72.
    if (!m_defaults.contains(GameRulesVO::kHoursForceRestartKey))
        return kDefaultHoursForceRestart;
    return static_cast<double>(m_defaults.integerForKey(GameRulesVO::kHoursForceRestartKey));
}

bool LaunchRecords::isForcedRestartDue(double now) const
{
    auto hours = hoursSinceRestart(now);
    // Without a recorded start the restart is not due; nor is it at exactly 72 hours against a
    // limit of 72.
    return hours && *hours > forcedRestartLimitHours();
}

} // namespace tessaly
