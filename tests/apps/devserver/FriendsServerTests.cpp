/*
 * Checks how the player's social circle is seeded, changed and answered, first on a SocialState
 * held in memory and then over HTTP against a running server. The in-memory tests seed a nested
 * payload in the shape the reply has, issue commands, and read the result from accessors or a new
 * reply. Steps within a test build on each other: an accepted request, a used invite or a given
 * like stays in effect for the checks below it, so they can't be reordered freely.
 */
#include "GatewayClient.h"
#include "SocialState.h"
#include "foundation/StringUtils.h"
#include "support/DevServerFixture.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using devserver::SocialState;

// Keeps the list's order, so the comparisons in these tests fix the order of people as well as who
// is present.
std::vector<std::string> uids(const Value& list)
{
    std::vector<std::string> out;
    for (const Value& entry : list.items())
        out.push_back(stringValueOf(entry["uid"]));
    return out;
}

Value listOf(std::initializer_list<const char*> ids)
{
    Value list = Value::array();
    for (const char* id : ids)
        list.append(Value::dictionary({ { "uid", id } }));
    return list;
}

// The circle starts from the fixture's lists (a missing one is empty), answers in the reply's
// shape, counts the neighbours besides the player, and starts over after a reset.
TEST(SocialStateTests, TheCircleIsSeededFromTheFixtureAndAnsweredInTheRepliesShape)
{
    SocialState state;
    EXPECT_FALSE(state.isSeeded());
    EXPECT_EQ(state.neighbourCount(), 0);
    state.seed(Value::dictionary({ { "payload",
        Value::dictionary({ { "neighbors", Value::dictionary({ { "list", listOf({ "1", "2", "3" }) } }) },
            { "nonNeighbors",
                Value::dictionary({ { "pending",
                    Value::dictionary({ { "in", Value::dictionary({ { "list", listOf({ "9" }) } }) } }) } }) } }) } }));
    EXPECT_TRUE(state.isSeeded());
    // Three seeded entries give 2, since the list also holds the player's own.
    EXPECT_EQ(state.neighbourCount(), 2);
    const Value reply = state.reply()["payload"];
    EXPECT_EQ(uids(reply["neighbors"]["list"]), (std::vector<std::string> { "1", "2", "3" }));
    EXPECT_EQ(uids(reply["nonNeighbors"]["community"]["list"]), std::vector<std::string> {});
    EXPECT_EQ(uids(reply["nonNeighbors"]["pending"]["in"]["list"]), std::vector<std::string> { "9" });
    EXPECT_EQ(uids(reply["nonNeighbors"]["pending"]["out"]["list"]), std::vector<std::string> {});
    state.reset();
    EXPECT_FALSE(state.isSeeded());
    EXPECT_EQ(state.neighbourCount(), 0);
}

// The circle's commands: answers change the pending and neighbour lists, requests go out to the
// community, play-ID invites stop at the window's allowance, and unknown ids change nothing.
TEST(SocialStateTests, RequestsAnswersAndPlayIdInvitesChangeTheCircle)
{
    // The play ID is built from the uid, so uid 9 gets P9; the invite to p9 further down relies on
    // that.
    auto pending = [](const char* uid, int requestId) {
        return Value::dictionary({ { "uid", uid }, { "req_id", requestId }, { "play_id", std::string("P") + uid } });
    };
    auto member = [](const char* uid, const char* playId) {
        return Value::dictionary({ { "uid", uid }, { "play_id", playId } });
    };
    SocialState state;
    state.seed(Value::dictionary({ { "payload",
        Value::dictionary({ { "neighbors", Value::dictionary({ { "list", listOf({ "1" }) } }) },
            { "nonNeighbors",
                Value::dictionary({ { "community",
                                        Value::dictionary({ { "list",
                                            Value::array({ member("20", "TS20"), member("21", "TS21") }) } }) },
                    { "pending",
                        Value::dictionary({ { "in",
                            Value::dictionary({ { "list",
                                Value::array({ pending("9", 501), pending("8", 502) }) } }) } }) } }) } }) } }));
    auto isError = [](const Value& members) { return members.contains("errorVO"); };

    EXPECT_TRUE(isError(state.answerRequest(Value::array({ Value("999") }), true)));
    // The request is found by its req_id, not by the uid: 501 belongs to uid 9. It is sent as text
    // here and as an integer for 502 below, while the seed holds integers, so both forms have to
    // match.
    Value accepted = state.answerRequest(Value::array({ Value("501") }), true);
    EXPECT_EQ(uids(accepted["payload"]["neighbors"]["list"]), (std::vector<std::string> { "1", "9" }));
    // The pending record was seeded as a plain dictionary, so the class name shows that accepting
    // turns it into a typed neighbour, added after uid 1.
    EXPECT_EQ(state.neighbours().at(1).className(), "NeighborVO");
    // Declining drops uid 8 without making it a neighbour. The incoming list is then empty, as 501
    // was answered above, and the count is 1: uids 1 and 9, less the player.
    state.answerRequest(Value::array({ Value(502) }), false);
    EXPECT_EQ(uids(state.pendingIn()), std::vector<std::string> {});
    EXPECT_EQ(state.neighbourCount(), 1);

    EXPECT_TRUE(isError(state.sendRequests(Value::array({ Value("77"), Value("community") }))));
    state.sendRequests(Value::array({ Value("21"), Value("community") }));
    EXPECT_EQ(uids(state.pendingOut()), std::vector<std::string> { "21" });
    EXPECT_EQ(uids(state.community()), std::vector<std::string> { "20" });

    EXPECT_TRUE(state.isPlayIdTaken("ts20"));
    EXPECT_FALSE(state.isPlayIdTaken("TS99"));
    // Each refusal of a play-ID invite has its own code, which the client shows in its own words.
    auto code = [](const Value& members) { return members["errorVO"]["errCode"].asInt(); };
    // The trailing arguments are the allowance, the window in hours and the current time in
    // seconds: 2 invites per 4 hours, at second 1000. Refusals must not use up the allowance, or
    // the two invites that follow would not both pass.
    EXPECT_EQ(code(state.sendWithPlayId(Value::array({ Value("TS99") }), 2, 4, 1000)), 420) << "an unknown play ID";
    EXPECT_EQ(code(state.sendWithPlayId(Value::array({ Value("") }), 2, 4, 1000)), 420) << "no play ID";
    EXPECT_EQ(code(state.sendWithPlayId(Value::array({ Value("p9") }), 2, 4, 1000)), 422) << "a neighbour's";
    EXPECT_FALSE(isError(state.sendWithPlayId(Value::array({ Value("ts20") }), 2, 4, 1000)));
    // Inviting the same person again passes and uses the second place in the window, yet adds no
    // second outgoing entry: the list ends as 21, 20.
    EXPECT_FALSE(isError(state.sendWithPlayId(Value::array({ Value("TS20") }), 2, 4, 2000)));
    EXPECT_EQ(code(state.sendWithPlayId(Value::array({ Value("TS20") }), 2, 4, 3000)), 423) << "past the allowance";
    {
        // A server restarted on its state file keeps the window's count and the material requests.
        state.askForMaterial(Value::array({ Value::array({ Value("1601") }), Value::array({ Value("1") }) }), 3000);
        // The garden has to be known before it is liked; it starts from a score of 4. The inbox
        // itself plays no part here, hence the null first argument.
        state.seedInbox(Value(),
            Value::dictionary({ { "gardens",
                Value::dictionary({ { "1",
                    Value::dictionary({ { "user", Value::dictionary({ { "garden_liking_score", 4 } }) } }) } }) } }));
        state.likeGarden(Value::array({ Value("1") }), "10001");
        SocialState restarted;
        restarted.restore(state.saved());
        EXPECT_TRUE(isError(restarted.sendWithPlayId(Value::array({ Value("TS20") }), 2, 4, 3000)));
        EXPECT_EQ(uids(restarted.pendingOut()), (std::vector<std::string> { "21", "20" }));
        EXPECT_EQ(uids(restarted.materialRequests()), std::vector<std::string> { "1" });
        // The like before the save raised 4 to 5. The same visitor likes again after the restore,
        // and 5 instead of 6 shows that who liked was saved too.
        const Value liked = restarted.likeGarden(Value::array({ Value("1") }), "10001");
        EXPECT_EQ(liked["payload"]["communityUserVO"]["garden_liking_score"].asInt(), 5) << "one like per visitor";
    }
    // The window opened with the invite at 1000 and lasts 4 * 3600 = 14400 seconds, so 15401 lies
    // one second beyond it. This runs on the first state, whose own count had reached 2.
    EXPECT_FALSE(isError(state.sendWithPlayId(Value::array({ Value("TS20") }), 2, 4, 1000 + 4 * 3600 + 1)))
        << "a new window";
    EXPECT_EQ(uids(state.pendingOut()), (std::vector<std::string> { "21", "20" }));
}

// A neighbour's record in the friends reply carries the likes its garden received here, one per
// visitor, so a leaderboard built from the reply shows them.
TEST(SocialStateTests, TheFriendsReplyCountsTheLikesOfEachGarden)
{
    SocialState state;
    state.seed(Value::dictionary({ { "payload",
        Value::dictionary({ { "neighbors",
            Value::dictionary({ { "list",
                Value::array({ Value::dictionary({ { "uid", "1" }, { "garden_liking_score", 4 } }),
                    Value::dictionary({ { "uid", "2" }, { "garden_liking_score", 9 } }) }) } }) } }) } }));
    state.seedInbox(Value(),
        Value::dictionary({ { "gardens",
            Value::dictionary({ { "1",
                Value::dictionary({ { "user", Value::dictionary({ { "garden_liking_score", 4 } }) } }) } }) } }));
    auto likes = [&] {
        std::vector<std::int64_t> out;
        // Asks for a new reply on each call, so the scores are those after the latest like. The
        // local variable keeps that reply alive while the loop walks its list.
        const Value reply = state.reply();
        for (const Value& n : reply["payload"]["neighbors"]["list"].items())
            out.push_back(longLongValueOf(n["garden_liking_score"]));
        return out;
    };
    EXPECT_EQ(likes(), (std::vector<std::int64_t> { 4, 9 }));
    state.likeGarden(Value::array({ Value("1") }), "10001");
    state.likeGarden(Value::array({ Value("1") }), "10001");
    EXPECT_EQ(likes(), (std::vector<std::int64_t> { 5, 9 })) << "one like per visitor";
    state.likeGarden(Value::array({ Value("1") }), "10005");
    EXPECT_EQ(likes(), (std::vector<std::int64_t> { 6, 9 }));
}

class FriendsServerTests : public DevServerFixture {
protected:
    // The address already has a query, so the client joins its nonce with an ampersand, as in
    // locale=zh_cn/&mb_sig_nonce=test1. Each call gets a new number, so asking twice sends two
    // separately signed requests.
    GatewayClient::Call friends()
    {
        return GatewayClient::call(
            server().gatewayUrl() + "?mb_sig_user=dev-1&locale=zh_cn/", "friends.getAllFriends", Value::array(), 1);
    }
};

// The demo circle: neighbours typed as such with their network identities (the first one on
// Game Center too), two community players, a request each way; answered the same every time.
TEST_F(FriendsServerTests, TheFriendsReplyCarriesTheWholeCircle)
{
    const auto first = friends();
    // Checked first and fatally, so a transport or decoding failure is named here instead of
    // showing up as missing members below.
    ASSERT_EQ(GatewayClient::classify(first), "reply");
    const Value payload = first.root()["payload"];
    const Value& neighbours = payload["neighbors"]["list"];
    ASSERT_GE(neighbours.size(), 2u);
    EXPECT_EQ(neighbours.at(0).className(), "NeighborVO");
    EXPECT_EQ(stringValueOf(neighbours.at(0)["sn_type"]), "fbm");
    EXPECT_EQ(stringValueOf(neighbours.at(0)["secondary_networks"].at(0)["sn_type"]), "gamecenter");
    EXPECT_FALSE(stringValueOf(neighbours.at(1)["pic_square"]).empty());
    const Value& community = payload["nonNeighbors"]["community"]["list"];
    ASSERT_EQ(community.size(), 2u);
    EXPECT_EQ(community.at(0).className(), "CommunityUserVO");
    const Value& incoming = payload["nonNeighbors"]["pending"]["in"]["list"];
    const Value& outgoing = payload["nonNeighbors"]["pending"]["out"]["list"];
    ASSERT_EQ(incoming.size(), 1u);
    ASSERT_EQ(outgoing.size(), 1u);
    EXPECT_EQ(incoming.at(0).className(), "PendingUserVO");
    EXPECT_EQ(intValueOf(incoming.at(0)["req_id"]), 501);
    EXPECT_EQ(intValueOf(outgoing.at(0)["req_id"]), 502);

    const auto again = friends();
    EXPECT_EQ(uids(again.root()["payload"]["neighbors"]["list"]), uids(neighbours));
}

} // namespace
} // namespace tessaly::test
