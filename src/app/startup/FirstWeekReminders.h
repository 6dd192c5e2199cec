#pragma once

#include "window/LocalNotification.h"

#include <vector>

namespace tessaly {

// The reminders of the first week, fixed to the first launch: the 2nd, 4th and 6th day. Which of
// them are still scheduled depends on the hours since the first launch at the moment the program
// goes inactive.
class FirstWeekReminders {
public:
    static constexpr const char* kSecondDayKey = "TSLM_reminder_2nd_day";
    static constexpr const char* kFourthDayKey = "TSLM_reminder_4th_day";
    static constexpr const char* kSixthDayKey = "TSLM_reminder_6th_day";
    static constexpr const char* kSecondDayText = "Thanks for playing Tessaly! Find Hidden Objects now!";
    static constexpr const char* kFourthDayText = "Your Garden needs tending! Play now and find more Hidden Objects!";
    static constexpr const char* kSixthDayText = "Your Garden needs tending! Unlock new Hidden Object scenes now!";

    // The reminders due for a program going inactive at `now`.
    static std::vector<LocalNotification> remindersFor(double firstLaunchTime, double now);
    // One notification: the event type as its only user information, the device's time zone,
    // no sound, no badge.
    static LocalNotification addLocalNotify(const std::string& alertText, double fireDate, const std::string& key);
};

} // namespace tessaly
