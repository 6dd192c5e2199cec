// Scene selection and the result panels see the friend model through the game's services.
#include "amf/KeyedDecoder.h"
#include "app/links/GameSceneSelectServices.h"
#include "app/links/QuestDialogueLink.h"
#include "server/ServerSession.h"
#include "server/modelInterface/ModelManager.h"
#include "social/FriendModel.h"
#include "social/NeighborVO.h"
#include "social/SocialRegistration.h"
#include "social/SocialStartup.h"

#include <gtest/gtest.h>

#include <optional>

namespace tessaly {
namespace {

// Opens a server session that is given just a model manager, enough for
// FriendModel::sharedInstance() to answer the model the services read.
class SceneSelectServicesTests : public ::testing::Test {
protected:
    SceneSelectServicesTests()
    {
        auto models = std::make_shared<ModelManager>();
        registerSocialModels(*models);
        m_serverSession.emplace(ServerSession::Parts { .models = models });
    }
    // Closes the session before the members go, while `services` still exists.
    ~SceneSelectServicesTests() override { m_serverSession.reset(); }

    // Built through the decoder, like a record from the server: the uid goes in as text and is
    // later looked up as a number.
    static std::shared_ptr<NeighborVO> neighbour(const char* uid, const char* garden)
    {
        return std::make_shared<NeighborVO>(
            KeyedDecoder(Value::dictionary({ { "uid", uid }, { "garden_name", garden } })));
    }
    static Value challenge(int missionId, int requestId, const char* sender)
    {
        return Value::dictionary({ { "mission_id", missionId }, { "request_id", requestId },
            { "sender", Value::dictionary({ { "uid", sender } }) } });
    }

    GameSceneSelectServices services { std::make_shared<QuestDialogueLink>() };

private:
    // Optional, so that it can be opened in the constructor body once the social models are
    // registered.
    std::optional<ServerSession> m_serverSession;
};

TEST_F(SceneSelectServicesTests, NeighboursChallengesAndMarksComeFromTheFriendModel)
{
    auto friends = FriendModel::sharedInstance();
    friends->setNeighborList({ neighbour("10002", "竹林小筑"), neighbour("10003", "荷塘月色") });
    // The second challenge comes from 20000, who is not in the neighbour list above.
    friends->setChallengeList({ challenge(1001, 71, "10003"), challenge(1002, 72, "20000") });

    auto found = services.getNeighborObject(10003);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->garden_name, "荷塘月色");
    EXPECT_FALSE(services.getNeighborObject(10009));

    // Answers the challenging neighbour, not a flag: mission 1001 leads to sender 10003 and on to
    // that record.
    auto challenger = services.checkIfTheMissionIsChallenged(1001);
    ASSERT_TRUE(challenger);
    EXPECT_EQ(challenger->userId, 10003);
    EXPECT_FALSE(services.checkIfTheMissionIsChallenged(1002)) << "the sender is no neighbour";

    // The plain list still has both challenges; an unknown sender matters just for the lookup by
    // mission.
    const auto challenges = services.challengeList();
    ASSERT_EQ(challenges.size(), 2u);
    EXPECT_EQ(challenges[0].mission_id, 1001);
    EXPECT_EQ(challenges[0].request_id, 71);

    // The mark is set on the stored record, so a new lookup of 10002 shows it.
    services.addChallengedMission(10002, "1001");
    EXPECT_EQ(services.getNeighborObject(10002)->challengedMissions, std::vector<std::string> { "1001" });
    // A refresh brings new records without marks.
    services.parseGetAllFriends(Value::dictionary({ { "payload",
        Value::dictionary({ { "neighbors",
            Value::dictionary({ { "list", Value::array({ Value::dictionary({ { "uid", "10002" } }) }) } }) } }) } }));
    // The refresh replaces the list: 10002 is back as a new record without "1001", and 10003 is
    // gone.
    ASSERT_TRUE(services.getNeighborObject(10002));
    EXPECT_TRUE(services.getNeighborObject(10002)->challengedMissions.empty());
    EXPECT_FALSE(services.getNeighborObject(10003));
}

} // namespace
} // namespace tessaly
