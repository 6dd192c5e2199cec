/*
 * Works out which first-week reminders still lie ahead and builds a notification for each. Fire
 * dates count from the first launch, not from now, so repeated calls give the same dates.
 */
#include "app/startup/FirstWeekReminders.h"

#include "app/startup/LaunchRecords.h"
#include "shell/SharedNames.h"

namespace tessaly {

LocalNotification FirstWeekReminders::addLocalNotify(
    const std::string& alertText, double fireDate, const std::string& key)
{
    LocalNotification notification;
    notification.fireDate = fireDate;
    notification.timeZone = "local";
    notification.alertBody = alertText;
    notification.userInfo = Value::dictionary({ { names::kEventTypeKey, key } });
    return notification;
}

std::vector<LocalNotification> FirstWeekReminders::remindersFor(double firstLaunchTime, double now)
{
    double h = (now - firstLaunchTime) / 3600.0;
    // Exactly 24 or 72 hours schedule nothing, as the rule's open intervals say.
    bool firstDay = h < 24;
    // Each flag includes the one before it. At 30 hours firstDay is false and the other two are
    // true, leaving the reminders at 72 and 120 hours. A clock set back before the first launch
    // gives negative hours and all three.
    bool beforeThirdDay = firstDay || (h > 24 && h < 72);
    bool beforeFifthDay = beforeThirdDay || (h > 72 && h < 120);
    std::vector<LocalNotification> reminders;
    if (firstDay)
        reminders.push_back(addLocalNotify(kSecondDayText, firstLaunchTime + 86400, kSecondDayKey));
    if (beforeThirdDay)
        reminders.push_back(addLocalNotify(kFourthDayText, firstLaunchTime + 259200, kFourthDayKey));
    if (beforeFifthDay)
        reminders.push_back(addLocalNotify(kSixthDayText, firstLaunchTime + 432000, kSixthDayKey));
    return reminders;
}

} // namespace tessaly
