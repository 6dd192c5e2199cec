// Challenges: the challenge manager's calls and what their replies do.

#include "SocialGameHostFixture.h"
#include "social/ChallengeManager.h"
#include "social/ChallengeVO.h"
#include "social/NeighborVO.h"

#include <gtest/gtest.h>

namespace tessaly::test {

// Replaces the four challenge actions with recorded ones. A test calls the manager, checks the
// name, id and parameters of the action started, and then completes it by hand with a reply of its
// choice.
class ChallengeTests : public SocialManagerFixture {
protected:
    // Member initializers run before this body, so gameHost already exists when it is handed over.
    // The name captured by each factory points to a string literal and stays valid after the loop.
    ChallengeTests()
    {
        m_social->parts().gameHost = gameHost;
        auto actions = ActionManager::sharedInstance();
        for (const char* name :
            { "GetAllChallengesAction", "ChallengeSendAction", "ChallengeAcceptAction", "ChallengeDeclineAction" })
            actions->registerAction(name, [this, name] { return std::make_shared<RecordedAction>(started, name); });
    }
    // A challenge as the server's replies spell it, with "mission_name" and "score" at the top
    // level. Inbox records use other keys, which the last test compares.
    static Value challenge(int id, int mission)
    {
        return Value::dictionary({ { "challenge_id", id }, { "mission_id", mission }, { "mission_name", "茶馆" },
            { "score", 12000 }, { "uid", "20001" }, { "play_id", "Bamboo88" }, { "avatar_id", 3 } });
    }
    static Value reply(Value payload) { return Value::dictionary({ { "payload", std::move(payload) } }); }

    std::shared_ptr<RecordingGameHost> gameHost = std::make_shared<RecordingGameHost>();
};

TEST_F(ChallengeTests, ASendShowsSentOrAlreadySent)
{
    auto challenges = ChallengeManager::sharedInstance();
    // One challenge is in the list beforehand, so the size check in the loop shows that a send
    // leaves the list alone whatever the reply.
    FriendModel::sharedInstance()->setChallengeList({ challenge(1, 77) });
    struct Case {
        Value payload;
        const char* popupText;
    };
    const Case cases[] = { { Value::dictionary({ { "success", true } }), "GenericPopUp.a" },
        { Value::dictionary({ { "success", false } }), "GenericPopUp.a" }, { Value::dictionary(), "GenericPopUp.a" } };
    std::vector<std::string> shown;
    for (const Case& c : cases) {
        popups.clear();
        challenges->sendChallenge("20001", "77");
        ASSERT_EQ(startedNames().back(), "ChallengeSendAction 1004");
        EXPECT_EQ(started.back().parameters.describe(),
            Value::dictionary({ { "ReceiverID", "20001" }, { "MISSIONID", "77" } }).describe());
        // The action just started is the last one recorded, hence the index size() - 1.
        complete(started.size() - 1, reply(c.payload));
        ASSERT_EQ(popups.size(), 1u);
        shown.push_back(popups[0]);
        // Closed so that the next case opens its own popup; with popups cleared at the top of the
        // loop, each pass counts exactly one.
        ViewManager::sharedInstance()->closePopup("GenericPopUp");
        EXPECT_EQ(FriendModel::sharedInstance()->challengeList().size(), 1u);
    }
    // The texts are compared with each other and not with fixed wording: cases 0 and 1 must
    // differ, and case 2, whose payload has no success key, must match case 1.
    EXPECT_NE(shown[0], shown[1]) << "sent and already sent differ";
    EXPECT_EQ(shown[1], shown[2]) << "a missing success reads as already sent";
}

TEST_F(ChallengeTests, AnAcceptedChallengeOpensTheSceneSelection)
{
    auto challenges = ChallengeManager::sharedInstance();
    FriendModel::sharedInstance()->setChallengeList({ challenge(1, 77) });
    // Opened first so that the accept can be seen to close it.
    ViewManager::sharedInstance()->showPopup("SocialPopUp", nullptr);
    challenges->acceptChallenge("1");
    ASSERT_EQ(startedNames().back(), "ChallengeAcceptAction 1005");
    EXPECT_EQ(started.back().parameters.describe(), Value::dictionary({ { "ChallengeID", "1" } }).describe());
    // Cleared after the request, so the count below covers only what the reply posts.
    notes.clear();
    // The payload is the new challenge list. An empty array therefore removes the one challenge
    // set above.
    complete(started.size() - 1, reply(Value::array()));
    EXPECT_TRUE(FriendModel::sharedInstance()->challengeList().empty());
    EXPECT_EQ(count(SocialManager::kUpdateSocialData), 1);
    EXPECT_FALSE(ViewManager::sharedInstance()->isPopupVisible("SocialPopUp"));
    EXPECT_EQ(gameHost->log, (std::vector<std::string> { "startSelectPanel" }));
}

// Unlike an accept, a decline leaves the popup open and starts nothing in the game host. The list
// starts from the reply's payload, one challenge here, and the update is posted once so the open
// popup can refresh.
TEST_F(ChallengeTests, ADeclineRefreshesTheOpenPopup)
{
    auto challenges = ChallengeManager::sharedInstance();
    ViewManager::sharedInstance()->showPopup("SocialPopUp", nullptr);
    challenges->declineChallenge("1");
    ASSERT_EQ(startedNames().back(), "ChallengeDeclineAction 1006");
    notes.clear();
    complete(started.size() - 1, reply(Value::array({ challenge(2, 78) })));
    EXPECT_EQ(FriendModel::sharedInstance()->challengeList().size(), 1u);
    EXPECT_EQ(count(SocialManager::kUpdateSocialData), 1);
    EXPECT_TRUE(ViewManager::sharedInstance()->isPopupVisible("SocialPopUp"));
    EXPECT_TRUE(gameHost->log.empty());
}

// Inbox challenges and challenge replies answer the list's readers alike.
TEST_F(ChallengeTests, TheListReadsAlikeWhicheverRecordFilledIt)
{
    auto friends = FriendModel::sharedInstance();
    friends->setNeighborList({ std::make_shared<NeighborVO>(KeyedDecoder(Value::dictionary({ { "uid", "20001" } }))) });
    // The same challenge as an inbox record: the id is under "request_id", title and score carry a
    // "mission_" prefix, and the player is nested under "sender".
    const Value inbox = Value::dictionary({ { "request_id", 41 }, { "request_type", 4 }, { "mission_id", 77 },
        { "mission_title", "茶馆" }, { "mission_score", 12000 },
        { "sender", Value::dictionary({ { "uid", "20001" }, { "play_id", "Bamboo88" } }) } });
    // The entry made from a reply has to use the inbox keys: "challenge_id" 41 becomes
    // "request_id", "mission_name" becomes "mission_title", "score" becomes "mission_score", and
    // uid and play_id move under "sender".
    const Value fromReply = ChallengeVO(KeyedDecoder(challenge(41, 77))).entry();
    for (const Value& entry : { inbox, fromReply }) {
        // Each pass replaces the whole list, so index 0 is the record under test.
        friends->setChallengeList({ entry });
        const Value& e = friends->challengeList()[0];
        EXPECT_EQ(intValueOf(e["mission_id"]), 77);
        EXPECT_EQ(stringValueOf(e["mission_title"]), "茶馆");
        EXPECT_EQ(intValueOf(e["mission_score"]), 12000);
        EXPECT_EQ(intValueOf(e["request_id"]), 41);
        EXPECT_EQ(stringValueOf(e["sender"]["uid"]), "20001");
        EXPECT_EQ(stringValueOf(e["sender"]["play_id"]), "Bamboo88");
        ASSERT_TRUE(friends->checkIfTheMissionIsChallenged(77));
    }
}

} // namespace tessaly::test
