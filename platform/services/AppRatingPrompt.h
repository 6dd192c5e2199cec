#pragma once

#include "ui/AlertView.h"

#include "foundation/RunLoop.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class UserDefaults;

// Asks the player to rate the game once they have used it long enough: at least `days` since
// the first use, `launches` uses (launches and returns to the foreground) and `significantEvents`
// events (level-ups past the rules' level). The question is an alert with three answers: rate
// (opens the store page; never asked again), remind later (asked again after a day) and no
// (never asked again). The counts live in the user defaults. A question never opens over another
// popup: it waits, looking once a second, until the game shows none.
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
    // The question's words; the game gives the edition's own.
    struct Texts {
        std::string title = kTitle;
        std::string message = kMessage;
        std::string cancel = kCancelButton;
        std::string rate = kRateButton;
        std::string remind = kRemindButton;
    };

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
    void setTexts(Texts texts) { m_texts = std::move(texts); }
    const Texts& texts() const { return m_texts; }

    // Each counts one use; with canPrompt the question is asked when it is due.
    void appLaunched(bool canPrompt);
    void appEnteredForeground(bool canPrompt);
    void userDidSignificantEvent(bool canPrompt);

    bool ratingConditionsHaveBeenMet() const;
    // The days since the first use and the uses counted reach the thresholds.
    bool usageThresholdsMet() const;

    // Whether the game shows a popup now; unset, nothing is ever in the way.
    void setPopupShown(std::function<bool()> shown) { m_popupShown = std::move(shown); }
    // Runs `ask` now when no popup is shown, otherwise once none is (checked every second).
    // `checkNow` false waits for the first check a second later (a popup on its way in).
    void whenNoPopupShown(std::function<void()> ask, bool checkNow = true);
    std::size_t waitingQuestions() const { return m_waiting.size(); }
    // Drops the questions still waiting (the game that asked them goes).
    void cancelWaiting();
    // The question on screen, if any.
    std::shared_ptr<AlertView> visibleAlert() const { return m_alert.lock(); }

    void alertViewClickedButtonAtIndex(AlertView& alert, int buttonIndex) override;

private:
    std::shared_ptr<UserDefaults> defaults() const;
    void countUse();
    void promptIfDue(bool canPrompt);
    void showIfStillDue();
    bool popupShown() const { return m_popupShown && m_popupShown(); }
    void askWaiting();

    Thresholds m_thresholds;
    Texts m_texts;
    std::string m_storeAddress = "itms-apps://itunes.apple.com/app/tessaly";
    std::weak_ptr<AlertView> m_alert;
    bool m_promptWaiting = false;
    std::function<bool()> m_popupShown;
    std::vector<std::function<void()>> m_waiting;
    TimerRef m_waitTimer;
    RunLoop* m_waitLoop = nullptr;
};

} // namespace tessaly
