#pragma once

#include "ui/AlertView.h"

#include <memory>
#include <string>

namespace tessaly {

class UserDefaults;

// Asks the player to rate the game once they have used it long enough: at least `days` since
// the first use, `launches` uses (launches and returns to the foreground) and `significantEvents`
// events (level-ups past the rules' level). The question is an alert with three answers: rate
// (opens the store page; never asked again), remind later (asked again after a day) and no
// (never asked again). The counts live in the user defaults.
class AppRatingPrompt : public AlertViewDelegate, public std::enable_shared_from_this<AppRatingPrompt> {
public:
    static constexpr const char* kFirstUseDateKey = "AppRatingFirstUseDate";
    static constexpr const char* kUseCountKey = "AppRatingUseCount";
    static constexpr const char* kSignificantEventCountKey = "AppRatingSignificantEventCount";
    static constexpr const char* kRatedKey = "AppRatingRated";
    static constexpr const char* kDeclinedKey = "AppRatingDeclined";
    static constexpr const char* kReminderRequestDateKey = "AppRatingReminderRequestDate";

    static constexpr const char* kTitle = "Rate Tessaly";
    static constexpr const char* kMessage
        = "If you enjoy your garden, would you mind rating it? Thanks for your support!";
    static constexpr const char* kCancelButton = "No, Thanks";
    static constexpr const char* kRateButton = "Rate Tessaly";
    static constexpr const char* kRemindButton = "Remind me later";
    enum Answer { Declined = 0, Rate = 1, RemindLater = 2 };

    struct Thresholds {
        int days = 3; // the rules' appRatingUnlockDays
        int launches = 5; // the rules' appRatingUnlockLaunches
        int significantEvents = 1;
        double reminderDays = 1;
    };

    static std::shared_ptr<AppRatingPrompt> sharedPrompt();

    void setThresholds(const Thresholds& thresholds) { m_thresholds = thresholds; }
    const Thresholds& thresholds() const { return m_thresholds; }
    void setStoreAddress(std::string address) { m_storeAddress = std::move(address); }

    // Each counts one use; with canPrompt the question is asked when it is due.
    void appLaunched(bool canPrompt);
    void appEnteredForeground(bool canPrompt);
    void userDidSignificantEvent(bool canPrompt);

    bool ratingConditionsHaveBeenMet() const;
    // The question on screen, if any.
    std::shared_ptr<AlertView> visibleAlert() const { return m_alert.lock(); }

    void alertViewClickedButtonAtIndex(AlertView& alert, int buttonIndex) override;

private:
    std::shared_ptr<UserDefaults> defaults() const;
    void countUse();
    void promptIfDue(bool canPrompt);

    Thresholds m_thresholds;
    std::string m_storeAddress = "itms-apps://itunes.apple.com/app/tessaly";
    std::weak_ptr<AlertView> m_alert;
};

} // namespace tessaly
