#include "src/server/player/PlayerFixture.h"

#include "social/SocialActions.h"
#include "social/SocialRegistration.h"
#include "social/SocialStartup.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using test::HeardDelegate;

// The invitation calls through the real data manager: a network controller without meta data
// holds each call, so its command and arguments are read as they would go out.
class InviteCallsTests : public test::PlayerFixture {
protected:
    InviteCallsTests()
    {
        registerSocialActions(*ActionManager::sharedInstance());
        // No screen issues the community call, so the game registers it under no name; the game
        // starts the others with their typed arguments, and these cases hand them parameters as a
        // by-name start would.
        auto& actions = *ActionManager::sharedInstance();
        actions.registerAction<GetCommunityNeighbourAction>(GetCommunityNeighbourAction::kClassName);
        actions.registerAction<SocialRequestSendWithPlayID>(SocialRequestSendWithPlayID::kClassName);
        actions.registerAction<GetAppFriendsAction>(GetAppFriendsAction::kClassName);
        actions.registerAction<AddNetworkAction>(AddNetworkAction::kClassName);
        actions.registerAction<CollectRewardAction>(CollectRewardAction::kClassName);
    }

    std::shared_ptr<AMFRemotingCall> send(int id, const char* action, Value parameters)
    {
        ActionManager::sharedInstance()->executeActionId(id, action, delegate, std::move(parameters));
        const auto& held = m_net->heldCalls();
        return held.empty() ? nullptr : held.back();
    }

    std::shared_ptr<HeardDelegate> delegate = std::make_shared<HeardDelegate>();
};

// Each call sends its parameters positionally under its own command.
TEST_F(InviteCallsTests, EachCallSendsItsArgumentsInOrder)
{
    struct Case {
        const char* action;
        Value parameters;
        const char* command;
        Value arguments;
    };
    const Value typeIds = Value::dictionary({ { "fbm", Value::array({ "f1", "f2" }) } });
    const Value ids = Value::array({ "20001", "20002" });
    const Case cases[] = {
        { "SocialRequestSend", Value::dictionary({ { "ids", Value::array() }, { "sn_type_ids", typeIds } }),
            "requests.send", Value::array({ Value::array(), typeIds }) },
        { "SocialRequestSendWithPlayID", Value::dictionary({ { "playId", "AB12CD" } }), "requests.sendWithPlayId",
            Value::array({ "AB12CD" }) },
        { "GetAppFriendsAction", Value::dictionary({ { "sn_type_to_id_arrays", typeIds } }), "user.getAppFriends",
            Value::array({ typeIds }) },
        { "AddNetworkAction", Value::dictionary({ { "SET_NETWORK_ID", "G:77" }, { "SET_NETWORK_TYPE", "gamecenter" } }),
            "user.setSecondaryNetwork", Value::array({ "G:77", "gamecenter" }) },
        { "CollectRewardAction", Value::dictionary({ { "SET_EVENT_ID", 1 }, { "SET_PARAM_TYPE", 3 } }),
            "user.collectReward", Value::array({ 1, Value::dictionary({ { "total_receivers", 3 } }) }) },
        { "CollectRewardAction", Value::dictionary({ { "SET_EVENT_ID", 9 }, { "SET_PARAM_TYPE", 17 } }),
            "user.collectReward", Value::array({ 9, Value::dictionary({ { "game_id", 17 } }) }) },
        // No event but 1 and 9 has a detail of its own: it goes out with an empty one.
        { "CollectRewardAction", Value::dictionary({ { "SET_EVENT_ID", 5 }, { "SET_PARAM_TYPE", 2 } }),
            "user.collectReward", Value::array({ 5, Value::dictionary() }) },
        { "GetCommunityNeighbourAction", Value::dictionary({ { "social_network_ids", ids }, { "sn_type", "fbm" } }),
            "user.getCommunityOnNetwork", Value::array({ ids, "fbm" }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.command);
        auto call = send(7, c.action, c.parameters);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->command(), c.command);
        EXPECT_EQ(call->arguments(), c.arguments);
        m_net->cancelAllRequests();
    }
}

// A play-ID invitation tells its delegate whom it concerns, answered or refused.
TEST_F(InviteCallsTests, APlayIdInvitationCarriesThePlayIdEitherWay)
{
    auto answered = send(2991, "SocialRequestSendWithPlayID", Value::dictionary({ { "playId", "AB12CD" } }));
    answer(answered, { { "payload", Value::dictionary() } });
    ASSERT_EQ(delegate->completed.size(), 1u);
    EXPECT_EQ(delegate->completed[0].first, 2991);
    EXPECT_EQ(delegate->completed[0].second["playid"].asString(), "AB12CD");

    auto refused = send(2991, "SocialRequestSendWithPlayID", Value::dictionary({ { "playId", "ZZ9" } }));
    answerError(refused, 400, "ignore");
    ASSERT_EQ(delegate->failed.size(), 1u);
    EXPECT_EQ(delegate->failed[0].second["playid"].asString(), "ZZ9");
}

// The reward, network and invitation answers carry the player's new totals.
TEST_F(InviteCallsTests, ThePlayersShortRecordComesIntoThePlayer)
{
    useLevels({ { 1, 0, 20 }, { 2, 100, 22 }, { 3, 300, 24 } });
    struct Case {
        const char* action;
        Value parameters;
    };
    const Case cases[] = {
        { "CollectRewardAction", Value::dictionary({ { "SET_EVENT_ID", 1 }, { "SET_PARAM_TYPE", 1 } }) },
        { "AddNetworkAction",
            Value::dictionary({ { "SET_NETWORK_ID", "G:77" }, { "SET_NETWORK_TYPE", "gamecenter" } }) },
        { "SocialRequestSend",
            Value::dictionary({ { "ids", Value::array() }, { "sn_type_ids", Value::dictionary() } }) },
    };
    int step = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        ++step;
        auto call = send(12313, c.action, c.parameters);
        answer(call,
            { { "payload",
                Value::dictionary({ { "simpleUserVO",
                    typed("SimpleUserVO",
                        { { "ingame_cash", std::to_string(1000 + step) }, { "real_cash", std::to_string(20 + step) },
                            { "energy", std::to_string(10 + step) }, { "xp", 150 + step } }) } }) } });
        EXPECT_EQ(player()->ingameCash(), 1000 + step);
        EXPECT_EQ(player()->realCash(), 20 + step);
        EXPECT_EQ(player()->energy(), 10 + step);
        EXPECT_EQ(player()->xp(), 150 + step);
        EXPECT_EQ(player()->level(), 2);
        ASSERT_EQ(delegate->completed.size(), std::size_t(step));
        EXPECT_EQ(delegate->completed.back().first, 12313);
    }
}

// A refused reward or network call is reported to the caller and left to the data manager.
TEST_F(InviteCallsTests, FailuresAreReportedAndLeftToTheDataManager)
{
    for (const char* action : { "CollectRewardAction", "AddNetworkAction", "GetCommunityNeighbourAction" }) {
        SCOPED_TRACE(action);
        delegate->failed.clear();
        auto call = send(5, action, Value::dictionary({ { "SET_EVENT_ID", 1 }, { "SET_PARAM_TYPE", 1 } }));
        answerError(call, 400, "notify");
        ASSERT_EQ(delegate->failed.size(), 1u);
        EXPECT_EQ(delegate->failed[0].first, 5);
        EXPECT_EQ(m_popups->popups().size(), 1u) << "the server's message is shown";
        m_popups->clear();
    }
}

} // namespace
} // namespace tessaly
