/*
 * Drives PlayerState directly, with no client, to pin down which bonus day is due, what paying it
 * changes and what is refused. The fixture seeds one user and three decoration definitions and
 * then records a login. The tests pass the clock in as an argument and check both the reply and
 * the stored user, so a refusal has to leave silver and streak as they were.
 */
#include "PlayerState.h"
#include "foundation/StringUtils.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using devserver::PlayerState;

constexpr std::int64_t kLogin = 1300000000;

// The local server's daily bonus on a player who collected day 1 long ago.
class DailyBonusStateTests : public ::testing::Test {
protected:
    DailyBonusStateTests()
    {
        // Two definitions of kind 8 cost 200 and 100, and one of kind 7 costs only 50. The
        // fifth-day test expects 1008, so price decides only after the kind has ruled out 3001.
        Value definitions = Value::array({ Value::dictionary({ { "did", "1002" }, { "kind", "8" },
                                               { "ingame_cash_cost", "200" }, { "name", "deco_bonsai" } }),
            Value::dictionary({ { "did", "1008" }, { "kind", "8" }, { "ingame_cash_cost", "100" } }),
            Value::dictionary({ { "did", "3001" }, { "kind", "7" }, { "ingame_cash_cost", "50" } }) });
        EXPECT_TRUE(state.seed(Value::dictionary(
            { { "user",
                  Value::dictionary({ { "uid", "u1" }, { "ingame_cash", "1000" }, { "come_back_count", "1" },
                      { "daily_bonus_timestamp", "0" }, { "last_login_date", "0" } }) },
                { "decoration_definitions", definitions }, { "museum_decorations", Value::array() },
                { "user_inventory", Value::array() } })));
        state.recordLogin(kLogin);
    }

    static Value day(int n) { return Value::array({ Value("u1"), Value(std::to_string(n)) }); }
    std::int64_t user(const char* key) const { return longLongValueOf(state.user()[key]); }
    // An absent or null errorVO counts as success; only one with content is a refusal.
    static bool refused(const Value& reply) { return reply.find("errorVO") && !reply["errorVO"].isNullish(); }

    // The newspaper's days: silver 100 to 400.
    Value days = Value::dictionary({ { "2", Value::dictionary({ { "rewardValue", "200" } }) },
        { "3", Value::dictionary({ { "rewardValue", "300" } }) } });
    PlayerState state;
};

TEST_F(DailyBonusStateTests, OnlyTheDueDayIsPaidOnceAndTheStreakFallsBackAfter47Hours)
{
    EXPECT_EQ(user("last_login_date"), kLogin);
    // After 47 hours the streak falls to 1: day 2 is due, not day 1 or day 3.
    EXPECT_EQ(PlayerState::dueBonusDay(1, 0, kLogin), 2);
    // Day 3 has a reward in `days` and is still refused: being listed is not enough, the day must
    // be the due one.
    for (int wrong : { 0, 1, 3, 6 })
        EXPECT_TRUE(refused(state.updateDailyBonusCount(day(wrong), kLogin, days))) << wrong;
    EXPECT_EQ(user("ingame_cash"), 1000);

    const Value paid = state.updateDailyBonusCount(day(2), kLogin, days);
    ASSERT_FALSE(refused(paid));
    const Value entity = paid["dataVO"]["user_entity"];
    EXPECT_EQ(entity.className(), "UserEntity");
    EXPECT_EQ(longLongValueOf(entity["ingame_cash"]), 1200);
    EXPECT_EQ(longLongValueOf(entity["come_back_count"]), 2);
    EXPECT_EQ(longLongValueOf(entity["daily_bonus_timestamp"]), kLogin);
    EXPECT_EQ(user("ingame_cash"), 1200);

    // A second collect the same day is refused and changes nothing.
    EXPECT_TRUE(refused(state.updateDailyBonusCount(day(3), kLogin + 3600, days)));
    // Day 3 is next in the streak, so it is the single hour since the last payment that refuses
    // it, not its number.
    EXPECT_EQ(user("ingame_cash"), 1200);
    EXPECT_EQ(user("come_back_count"), 2);

    // A day later day 3 is due; 47 hours later the streak is back to 1 and day 2 due again.
    EXPECT_EQ(PlayerState::dueBonusDay(2, kLogin, kLogin + 82801), 3);
    // The lower limit is strict: at 82800 seconds (23 hours) nothing is due, one second later day
    // 3 is. At 169200 (47 hours) the streak counts as 1 again, giving day 2.
    EXPECT_EQ(PlayerState::dueBonusDay(2, kLogin, kLogin + 82800), 0);
    EXPECT_EQ(PlayerState::dueBonusDay(2, kLogin, kLogin + 169200), 2);
    // After day 5 the strip wraps to day 1, and a streak of 0 gives day 1 with no time passed.
    EXPECT_EQ(PlayerState::dueBonusDay(5, kLogin, kLogin + 82801), 1);
    EXPECT_EQ(PlayerState::dueBonusDay(0, kLogin, kLogin), 1);

    // What the server keeps survives its restart.
    PlayerState restarted;
    restarted.restore(state.saved());
    EXPECT_EQ(longLongValueOf(restarted.user()["come_back_count"]), 2);
}

TEST_F(DailyBonusStateTests, TheFifthDayStoresTheCheapestDecorationAndLeavesSilver)
{
    // 90000 seconds are 25 hours, between the 23 and 47 hour limits, so a streak of 4 makes day 5
    // due.
    state.overrideUser(
        Value::dictionary({ { "come_back_count", "4" }, { "daily_bonus_timestamp", std::to_string(kLogin - 90000) } }));
    const Value paid = state.updateDailyBonusCount(day(5), kLogin, days);
    ASSERT_FALSE(refused(paid));
    EXPECT_EQ(stringValueOf(paid["dataVO"]["museum_deco"]["did"]), "1008");
    EXPECT_EQ(stringValueOf(paid["dataVO"]["deco_vo"]["did"]), "1008");
    // The fifth day pays with the decoration, so silver stays at 1000 while the streak still
    // advances.
    EXPECT_EQ(user("ingame_cash"), 1000);
    EXPECT_EQ(user("come_back_count"), 5);
    EXPECT_EQ(state.snapshot()["user_inventory"].size(), 1u);
}

} // namespace
} // namespace tessaly::test
