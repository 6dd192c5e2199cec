/*
 * Checks which first week reminders are still scheduled for a given time since the first launch,
 * and that their dates hang on that launch and not on the current time. The table test runs once
 * for each HoursCase, turns the hours into a current time and compares both the dates and the
 * order of the keys. A separate test covers the texts.
 */
#include "app/startup/FirstWeekReminders.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tessaly {
namespace {

constexpr double kFirstLaunch = 1298937600.0;

struct HoursCase {
    double hours;
    std::vector<std::string> keys;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HoursCase.
void PrintTo(const HoursCase& c, std::ostream* os)
{
    *os << c.hours << " hours";
}

// Test names may hold only letters, digits and underscores, so the decimal point is replaced and
// one decimal kept: 23.5 becomes "23.500000" and then "Hours23_5".
std::string caseName(double hours)
{
    std::string text = std::to_string(hours);
    for (char& c : text)
        if (c == '.')
            c = '_';
    return "Hours" + text.substr(0, text.find('_') + 2);
}

class FirstWeekRemindersTable : public ::testing::TestWithParam<HoursCase> { };

TEST_P(FirstWeekRemindersTable, SchedulesWhatIsStillAheadFixedToTheFirstLaunch)
{
    const HoursCase& c = GetParam();
    auto reminders = FirstWeekReminders::remindersFor(kFirstLaunch, kFirstLaunch + c.hours * 3600);
    std::vector<std::string> keys;
    for (const auto& r : reminders) {
        keys.push_back(r.userInfo["event_type"].asString());
        EXPECT_EQ(r.userInfo.size(), 1u);
        EXPECT_TRUE(r.soundName.empty());
        EXPECT_EQ(r.applicationIconBadgeNumber, 0);
        EXPECT_EQ(r.timeZone, "local");
        std::string key = keys.back();
        // The offsets are 24, 72 and 120 hours in seconds; a key that is neither of the first two
        // is held to the last one.
        double offset = key == FirstWeekReminders::kSecondDayKey ? 86400
            : key == FirstWeekReminders::kFourthDayKey           ? 259200
                                                                 : 432000;
        EXPECT_EQ(r.fireDate, kFirstLaunch + offset) << key;
    }
    EXPECT_EQ(keys, c.keys);
}

const std::vector<std::string> kAll
    = { FirstWeekReminders::kSecondDayKey, FirstWeekReminders::kFourthDayKey, FirstWeekReminders::kSixthDayKey };
const std::vector<std::string> kLastTwo = { FirstWeekReminders::kFourthDayKey, FirstWeekReminders::kSixthDayKey };
const std::vector<std::string> kLast = { FirstWeekReminders::kSixthDayKey };

INSTANTIATE_TEST_SUITE_P(Hours, FirstWeekRemindersTable,
    ::testing::Values(HoursCase { 0, kAll }, HoursCase { 23.5, kAll }, HoursCase { 24, {} }, HoursCase { 30, kLastTwo },
        HoursCase { 71.9, kLastTwo }, HoursCase { 72, {} }, HoursCase { 100, kLast }, HoursCase { 119.9, kLast },
        HoursCase { 120, {} }, HoursCase { 500, {} }),
    [](const auto& info) { return caseName(info.param.hours); });

TEST(FirstWeekReminders, CarryTheirTexts)
{
    auto reminders = FirstWeekReminders::remindersFor(kFirstLaunch, kFirstLaunch);
    ASSERT_EQ(reminders.size(), 3u);
    EXPECT_EQ(reminders[0].alertBody, "Thanks for playing Tessaly! Find Hidden Objects now!");
    EXPECT_EQ(reminders[1].alertBody, "Your Garden needs tending! Play now and find more Hidden Objects!");
    EXPECT_EQ(reminders[2].alertBody, "Your Garden needs tending! Unlock new Hidden Object scenes now!");
}

} // namespace
} // namespace tessaly
