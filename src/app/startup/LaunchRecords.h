#pragma once

#include "foundation/Value.h"
#include "server/vo/GameRulesVO.h"
#include "shell/SharedNames.h"
#include "window/Application.h"

#include <optional>
#include <string>

namespace tessaly {

class UserDefaults;

// The launch bookkeeping in the user defaults: the first launch, the start of this process, how
// the program was launched, and since when it has been inactive. The forced-restart rule counts
// from the start of the process.
class LaunchRecords {
public:
    static constexpr const char* kFirstLaunchTimeKey = "TSLM_application_first_launching_time";
    static constexpr const char* kLastRestartDateKey = "TSLM_Last_Restart_Date";
    static constexpr const char* kLaunchTypeKey = "LAUNCH_TYPE";
    static constexpr const char* kRemoteLaunchPrefix = "remoteNotification:";
    static constexpr const char* kLocalLaunchPrefix = "localNotification:";
    // Launch-option keys of the notification the program was started from.
    static constexpr const char* kLaunchOptionsRemoteNotificationKey = "remoteNotification";
    static constexpr double kDefaultHoursForceRestart = 72;

    explicit LaunchRecords(UserDefaults& defaults);

    // First launch (once), restart date (every launch) and the launch type; removes the
    // went-background time and synchronises. Answers the launch type stored, if any.
    std::optional<std::string> recordLaunch(double now, const Value& launchOptions);
    // "remoteNotification:<event>" / "localNotification:<event>" from the launch options.
    static std::optional<std::string> launchTypeFrom(const Value& launchOptions);

    void recordWentBackground(double now);
    bool hasGoneBackground() const;

    std::optional<double> firstLaunchTime() const;
    // Hours since the process started, when the start is recorded.
    std::optional<double> hoursSinceRestart(double now) const;
    // The limit's integer value, or 72 when absent.
    double forcedRestartLimitHours() const;
    // Strictly more hours than the limit since the process started.
    bool isForcedRestartDue(double now) const;

private:
    UserDefaults& m_defaults;
};

} // namespace tessaly
