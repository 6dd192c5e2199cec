// The live invite tile and the network calls in the whole client against the local server.
#include "support/GameSession.h"

#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/UserInfoAction.h"
#include "server/player/UserModel.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/UserVO.h"
#include "social/InviteTileManager.h"
#include "social/LiveInviteTileController.h"
#include "social/SocialActions.h"
#include "social/network/KIVUser.h"
#include "ui/Button.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

class LiveTileSession : public GameSessionFixture {
protected:
    GameSessionOptions sessionOptions() const override
    {
        GameSessionOptions options;
        options.edition = "zh_tw";
        options.withGL = false;
        return options;
    }
    void run(GameSession& game, const std::string& script)
    {
        auto outcome = game.runScript(script);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << game.output();
    }
    std::vector<Json> requests(std::string_view command)
    {
        auto logged = server().requestsFor(command);
        return logged ? *logged : std::vector<Json> {};
    }
    static std::shared_ptr<GameModel> gameModel()
    {
        return ModelManager::getModelManagerInstance()->getModelAs<GameModel>(GameModel::kClassName);
    }
};

// A contact invited from the tile is rewarded once: the server pays "invite_email" (the silver is
// in the next user record) and has one rewarded invitation fewer left.
TEST_F(LiveTileSession, AContactInvitedFromTheTileIsRewardedOnce)
{
    run(session(), "server player social\nsocial-provider 2 in\nstart\nwait notification system_ready\nadvance 2\n");
    auto tiles = InviteTileManager::sharedInstance();
    ASSERT_TRUE(tiles->liveTile()) << "a level-6 player sees the tile on the iPad";
    auto game = gameModel();
    game->gameRules->allowContactsTile = true;
    auto contact = std::make_shared<KIVUser>();
    contact->associatedProvider = 2;
    contact->userID = "c-1";
    contact->firstName = "蘭";
    contact->setContactData("lan@mail.test", KIVUser::kEmail);
    game->contactsUserData = Value::dictionary({ { "c-1", KIVUser::toValue(contact) } });

    tiles->currentTileType = 1;
    tiles->updateLiveTileUIForced(true);
    ASSERT_EQ(tiles->currentTileType, 2);
    const Value shown = tiles->state()["record"];
    EXPECT_EQ(shown["data"].asString(), "c-1");
    EXPECT_EQ(shown["incentive"].asString(), "50");
    const auto silver = UserModel::shared()->ingameCash();

    tiles->liveTile()->inviteTileButtonPressed();
    run(session(), "advance 2\n");
    auto rewards = requests("user.collectReward");
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0]["arguments"], Json::parse(R"([1, {"total_receivers": 1}])"));
    EXPECT_EQ(UserModel::shared()->ingameCash(), silver + 50);

    // The server keeps it: the next user record has the silver, one rewarded invitation fewer is left.
    UserModel::shared()->setIngameCash(0);
    ActionManager::sharedInstance()->execute<UserInfoAction>(1, {});
    run(session(), "advance 2\n");
    EXPECT_EQ(UserModel::shared()->ingameCash(), silver + 50);
    auto state = server().playerState();
    ASSERT_TRUE(state);
    EXPECT_EQ((*state)["incentives_left"]["invite_email"], 9);

    // Invited now: the contact is not drawn again, and the tile's button stays off.
    EXPECT_TRUE(contact->invited);
    EXPECT_EQ(tiles->getNonInvitedContacts(), nullptr);
    EXPECT_FALSE(tiles->liveTile()->invite->isEnabled());
    run(session(), "advance 2\n");
    EXPECT_EQ(requests("user.collectReward").size(), 1u);
}

// A Game Center account added as a further network is in the user record of the next start.
TEST_F(LiveTileSession, AGameCenterNetworkReachesTheNextBootstrap)
{
    run(session(), "start\nwait notification system_ready\nadvance 1\n");
    ActionManager::sharedInstance()->execute<AddNetworkAction>(
        1002, {}, { .networkId = "G:1234", .networkType = "gamecenter" });
    run(session(), "advance 2\n");
    auto added = requests("user.setSecondaryNetwork");
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0]["arguments"], Json::parse(R"(["G:1234", "gamecenter"])"));

    endSession();
    GameSession again(sessionOptions(), &server());
    ASSERT_TRUE(again.boot().ok());
    run(again, "start\nwait notification system_ready\n");
    auto user = UserModel::shared()->userVO();
    ASSERT_TRUE(user);
    ASSERT_TRUE(user->secondary_networks.isArray() || user->secondary_networks.isVector());
    ASSERT_EQ(user->secondary_networks.size(), 1u);
    const Value& network = user->secondary_networks.items()[0];
    EXPECT_EQ(network["sn_type"].asString(), "gamecenter");
    EXPECT_EQ(network["sn_id"].asString(), "G:1234");
}

// A promoted game's reward is paid once.
TEST_F(LiveTileSession, TheServerPaysAGamesRewardOnce)
{
    run(session(), "start\nwait notification system_ready\nadvance 1\n");
    const auto gold = UserModel::shared()->realCash();
    for (int i = 0; i < 2; ++i) {
        ActionManager::sharedInstance()->execute<CollectRewardAction>(12313, {}, { .event = 9, .value = 17 });
        run(session(), "advance 2\n");
    }
    EXPECT_EQ(UserModel::shared()->realCash(), gold + 50) << "game 17 promises 50 gold, once";
    auto rewards = requests("user.collectReward");
    ASSERT_EQ(rewards.size(), 2u);
    EXPECT_EQ(rewards[0]["arguments"], Json::parse(R"([9, {"game_id": 17}])"));
}

} // namespace
} // namespace tessaly::test
