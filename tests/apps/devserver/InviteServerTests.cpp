/*
 * Plays invitation rewards and secondary networks against a local server through its gateway. Each
 * test starts the server once and sends a table of calls in order, so the rows act on one player's
 * state and build on the rows before them. Every answer is checked for refusal, and the outcome is
 * then read back by separate calls, including bootstrap.load, to show that the server kept it and
 * not merely that it replied.
 */
#include "GatewayClient.h"
#include "foundation/StringUtils.h"
#include "support/DevServerFixture.h"
#include "support/ManualClockFixture.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tessaly::test {
namespace {

// The invitation rewards and further networks on the local server's player.
class InviteServerTests : public ManualClockFixture {
protected:
    GatewayClient::Call call(const std::string& command, Value arguments)
    {
        return GatewayClient::call(server.gatewayUrl(), command, std::move(arguments));
    }
    // Asks the server afresh on each call, so it gives the balance the server holds rather than
    // the one a reward's reply reported. The name is a key of the user record.
    std::int64_t purse(const char* name)
    {
        return longLongValueOf(call("user.getVO", Value::array({ Value("10001") })).root()["payload"]["user"][name]);
    }
    // An answer counts as refused when its errorVO is present and not null.
    static bool refused(const GatewayClient::Call& answer) { return !answer.root()["errorVO"].isNullish(); }

    DevServerProcess server;
};

// "invite_email" pays per receiver while rewarded invitations are left, a promoted game once per
// game, and another event nothing but an error record.
TEST_F(InviteServerTests, RewardsArePaidWhileLeftAndOncePerGame)
{
    ASSERT_TRUE(server.start());
    // Expected amounts are measured from these starting balances, so the test doesn't depend on
    // what the player begins with.
    const auto silver = purse("ingame_cash");
    const auto gold = purse("real_cash");
    struct Case {
        const char* name;
        Value arguments;
        bool error;
        // Totals since the start of the test, not the gain of one row, so moving or adding a row
        // changes the figures of those after it.
        std::int64_t silverGained, goldGained;
    };
    // An invitation pays 50 silver while any of ten are left: the first row brings 50, and the
    // second names twelve receivers but is paid for nine, giving 50 + 450 = 500. With none left
    // the call still succeeds and pays nothing. Game 17 then adds 50 gold once, and game 23 adds
    // 500 silver for a total of 1000.
    const Case cases[] = {
        { "one contact", Value::array({ 1, Value::dictionary({ { "total_receivers", 1 } }) }), false, 50, 0 },
        { "twelve more, nine left", Value::array({ 1, Value::dictionary({ { "total_receivers", 12 } }) }), false,
            50 + 9 * 50, 0 },
        { "none left", Value::array({ 1, Value::dictionary({ { "total_receivers", 1 } }) }), false, 500, 0 },
        { "game 17", Value::array({ 9, Value::dictionary({ { "game_id", 17 } }) }), false, 500, 50 },
        { "game 17 again", Value::array({ 9, Value::dictionary({ { "game_id", 17 } }) }), false, 500, 50 },
        { "game 23 pays silver", Value::array({ 9, Value::dictionary({ { "game_id", 23 } }) }), false, 1000, 50 },
        { "an unknown game", Value::array({ 9, Value::dictionary({ { "game_id", 99 } }) }), true, 1000, 50 },
        { "another event", Value::array({ 5, Value::dictionary() }), true, 1000, 50 },
        { "no detail", Value::array({ 1 }), true, 1000, 50 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = call("user.collectReward", c.arguments);
        EXPECT_EQ(refused(answer), c.error);
        if (!c.error) {
            EXPECT_EQ(
                longLongValueOf(answer.root()["payload"]["simpleUserVO"]["ingame_cash"]), silver + c.silverGained);
        }
        // Checked for refused rows too, where both balances must stay as the row before left them.
        EXPECT_EQ(purse("ingame_cash"), silver + c.silverGained);
        EXPECT_EQ(purse("real_cash"), gold + c.goldGained);
    }
    auto state = server.playerState();
    ASSERT_TRUE(state);
    EXPECT_EQ((*state)["incentives_left"]["invite_email"], 0);
    EXPECT_EQ((*state)["incentives_left"]["send_invite_gamecenter"], 0);
    EXPECT_EQ((*state)["incentives_left"]["send_invite_fb"], 5);

    // The used-up count must also reach a client that loads afresh, not just the stored state.
    auto bootstrap = call("bootstrap.load", Value::array());
    for (const Value& incentive : bootstrap.root()["dataVO"]["incentives"].items())
        if (stringValueOf(incentive["event_name"]) == "invite_email") {
            EXPECT_EQ(longLongValueOf(incentive["remaining_limit"]), 0);
        }
}

// A further network joins the player's record (one per network) and comes back with the next
// bootstrap; other networks are refused. The community of a network answers the content's fixture.
TEST_F(InviteServerTests, FurtherNetworksJoinThePlayersRecord)
{
    ASSERT_TRUE(server.start());
    struct Case {
        Value arguments;
        bool error;
    };
    // The third row repeats the network of the first with a new id and is accepted, replacing it.
    // The refused rows have, in turn, a network that isn't taken, an empty id and no network at
    // all.
    const Case cases[] = {
        { Value::array({ "G:1", "gamecenter" }), false },
        { Value::array({ "OF:9", "openfeint" }), false },
        { Value::array({ "G:2", "gamecenter" }), false },
        { Value::array({ "F:1", "fbm" }), true },
        { Value::array({ "", "gamecenter" }), true },
        { Value::array({ "G:3" }), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.describe());
        auto answer = call("user.setSecondaryNetwork", c.arguments);
        EXPECT_EQ(refused(answer), c.error);
        if (!c.error) {
            EXPECT_TRUE(answer.root()["payload"]["simpleUserVO"].isKeyed());
        }
    }
    const Value networks = call("bootstrap.load", Value::array()).root()["dataVO"]["user"]["secondary_networks"];
    // Three rows were accepted but two share a network, so two records remain. The assertion also
    // guards the indexing below.
    ASSERT_EQ(networks.size(), 2u) << networks.describe();
    // The replaced gamecenter record doesn't keep its old place: G:1 came first, but G:2 now
    // stands after OF:9.
    EXPECT_EQ(networks.items()[0]["sn_id"].asString(), "OF:9");
    EXPECT_EQ(networks.items()[1]["sn_id"].asString(), "G:2");
    EXPECT_EQ(networks.items()[1]["sn_type"].asString(), "gamecenter");

    // One id is asked for, and it is not one the player joined with, yet two entries come back:
    // the answer's size doesn't follow the ids sent.
    auto community = call("user.getCommunityOnNetwork", Value::array({ Value::array({ "G:7" }), "gamecenter" }));
    ASSERT_FALSE(refused(community));
    EXPECT_EQ(community.root()["payload"].size(), 2u);
}

} // namespace
} // namespace tessaly::test
