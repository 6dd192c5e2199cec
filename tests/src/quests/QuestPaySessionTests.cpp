// Finished quests in the whole client against the local server: the server pays each once and
// the client shows what it holds. The stone lantern's quest is collected by its call when its
// conclusion ends; the garden caretaker's, which has no call, is paid as the bench completes it;
// neither comes back at the next launch. The story quest's bonsai is the server's piece, and its
// placement names it by the server's id.
#include "quests/QuestManager.h"
#include "quests/QuestRewardPopUp.h"
#include "quests/QuestUIManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/UserModel.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "store/LevelUpPopup.h"
#include "support/GameSession.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

class QuestPaySession : public GameSessionFixture {
protected:
    void play(GameSession& game, const std::string& lines)
    {
        ScriptOutcome outcome = game.runScript(lines);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << game.output();
    }
    void play(const std::string& lines) { play(session(), lines); }
    // A decoration bought from the drawer's tab and placed at (7, 7), clear of the quest icons.
    void buyDecoration(const std::string& did)
    {
        play("tap id:bottomHud.buildButton\nadvance 2\ntap id:drawer.tabButton.decoration\nadvance 2\n");
        const Value rows = session().context().state("drawer")["drawer"]["rows"];
        int row = -1;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows.at(i)["did"].asString() == did)
                row = static_cast<int>(i);
        ASSERT_GE(row, 0) << did << " is not in the drawer";
        play("drawer-tile " + std::to_string(row)
            + " buy\nadvance 1\ngarden-drag preview 7 7\ngarden-press placement.acceptButton\n"
              "wait notification activateIsoLayer\nadvance 0.5\ngarden-press placement.cancelButton\ndrawer-close\n"
              "post resetModes\nadvance 2\n");
    }
    static std::shared_ptr<QuestObject> quest(const char* qid)
    {
        auto& quests = QuestManager::sharedInstance()->questsDictionary;
        auto found = quests.find(qid);
        return found == quests.end() ? nullptr : found->second;
    }
    Json serverState()
    {
        auto state = server().playerState();
        EXPECT_TRUE(state.ok());
        return state ? *state : Json();
    }
    static std::int64_t number(const Json& value)
    {
        return value.is_string() ? std::stoll(value.get<std::string>()) : value.get<std::int64_t>();
    }
    std::int64_t serverSilver() { return number(serverState()["user"]["ingame_cash"]); }
    std::size_t collects()
    {
        auto calls = server().requestsFor("quest.collect");
        return calls ? calls->size() : 0;
    }
    static std::shared_ptr<QuestRewardPopUp> rewardPopup()
    {
        return std::dynamic_pointer_cast<QuestRewardPopUp>(
            ViewManager::sharedInstance()->getPopupIfOpen(QuestRewardPopUp::kClassName));
    }
    static std::int64_t silverPrice(int did)
    {
        auto models = ModelManager::getModelManagerInstance();
        auto game = models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
        auto definition = game ? game->getDecorationWithDid(did) : nullptr;
        return definition ? std::stoll(definition->ingame_cash_cost.value_or("0")) : -1;
    }
    // The game ends and starts again on the same server.
    std::unique_ptr<GameSession> relaunch()
    {
        endSession();
        auto again = std::make_unique<GameSession>(sessionOptions(), &server());
        EXPECT_TRUE(again->boot().ok());
        EXPECT_TRUE(again->runToReady());
        play(*again, "advance 3\n");
        return again;
    }
};

TEST_F(QuestPaySession, TheLanternsQuestIsPaidOnceByItsCollectAfterItsConclusion)
{
    ASSERT_TRUE(session().runToReady());
    play("advance 2\n");
    ASSERT_NO_FATAL_FAILURE(buyDecoration("1001"));
    ASSERT_TRUE(quest("1"));
    ASSERT_EQ(quest("1")->state, QuestObject::kStateComplete);
    const std::int64_t before = serverSilver();
    ASSERT_EQ(UserModel::shared()->ingameCash(), before);

    // Its conclusion, then the reward the collect paid.
    play("tap id:questIcon-1\nadvance 1.5\ndialogue done within 5\nadvance 3\n");
    EXPECT_EQ(collects(), 1u);
    auto reward = rewardPopup();
    ASSERT_TRUE(reward) << "the reward follows the conclusion";
    EXPECT_EQ(reward->qObj->questId, "1");
    EXPECT_EQ(serverSilver(), before + 500);
    EXPECT_EQ(UserModel::shared()->ingameCash(), before + 500) << "the client shows what the server holds";
    reward->close();
    play("advance 1\n");
    EXPECT_FALSE(quest("1"));

    auto again = relaunch();
    EXPECT_FALSE(quest("1")) << "a collected quest does not come back";
    EXPECT_FALSE(rewardPopup());
    EXPECT_EQ(collects(), 1u);
    EXPECT_EQ(UserModel::shared()->ingameCash(), before + 500);
}

// A second tap on a finished quest whose conclusion was read goes to the reward, not to the
// conclusion again (its collect failed once: the server was not answering).
TEST_F(QuestPaySession, ATapOnAConcludedQuestCollectsIt)
{
    ASSERT_TRUE(session().runToReady());
    play("advance 2\n");
    ASSERT_NO_FATAL_FAILURE(buyDecoration("1001"));
    ASSERT_TRUE(
        server()
            .addFault({ { "kind", "errorVO" }, { "command", "quest.collect" }, { "action", "ignore" }, { "times", 1 } })
            .ok());
    play("tap id:questIcon-1\nadvance 1.5\ndialogue done within 5\nadvance 3\n");
    ASSERT_EQ(collects(), 1u);
    ASSERT_FALSE(rewardPopup());
    const std::int64_t before = serverSilver();

    play("tap id:questIcon-1\nadvance 3\n");
    EXPECT_FALSE(QuestUIManager::sharedInstance()->isOutroDialogueShownNow) << "no conclusion again";
    EXPECT_EQ(collects(), 2u);
    ASSERT_TRUE(rewardPopup());
    EXPECT_EQ(serverSilver(), before + 500);
    EXPECT_EQ(UserModel::shared()->ingameCash(), before + 500);
}

TEST_F(QuestPaySession, TheCaretakersQuestIsPaidAsTheBenchCompletesItAndShownOnce)
{
    ASSERT_TRUE(session().runToReady());
    play("advance 2\n");
    const std::int64_t before = serverSilver();
    const std::int64_t bench = silverPrice(1008);
    ASSERT_GT(bench, 0);
    ASSERT_NO_FATAL_FAILURE(buyDecoration("1008"));
    auto reward = rewardPopup();
    ASSERT_TRUE(reward) << "an automatic quest concludes by itself";
    EXPECT_EQ(reward->qObj->questId, "4");
    EXPECT_EQ(collects(), 0u) << "a quest without a collect call";
    EXPECT_EQ(serverSilver(), before - bench + 200);
    EXPECT_EQ(UserModel::shared()->ingameCash(), before - bench + 200) << "the client shows what the server paid";
    reward->close();
    play("advance 1\n");

    auto again = relaunch();
    EXPECT_FALSE(quest("4")) << "the paid quest does not come back";
    EXPECT_FALSE(rewardPopup()) << "nor its reward";
    EXPECT_EQ(UserModel::shared()->ingameCash(), before - bench + 200);
}

// The story quest's bonsai: the piece in the client's inventory is the one the server stored,
// under its mdid, and placing it names that id to the server, which places it.
TEST_F(QuestPaySession, AQuestsBuildingIsTheServersPieceAndItsPlacementNamesIt)
{
    ASSERT_TRUE(session().runToReady());
    play("advance 2\n");
    const std::string teaHouse = "play-scene 1001\n";
    const std::string toTheScore = "scene-wait playing within 20\nadvance 1.5\ntap-listed all every 1\nadvance 3\n"
                                   "expect view id:FinalScorePanel\ntap id:returnToGardenButton\n";
    play(teaHouse + "dialogue close within 20\n" + toTheScore + "dialogue close within 20\n"
        + "scene-wait garden within 10\nadvance 1\n");
    play(teaHouse + toTheScore
        + "dialogue next within 5\nadvance 1.5\ndialogue done within 5\nadvance 2\nscene-wait garden within 10\n"
          "advance 1\ndialogue done within 5\nadvance 3\n");
    ASSERT_TRUE(rewardPopup()) << "the story quest's reward";

    std::int64_t mdid = -1;
    const Json stored = serverState();
    for (const Json& piece : stored["user_inventory"])
        if (number(piece["did"]) == 1002)
            mdid = number(piece["mdid"]);
    ASSERT_GT(mdid, 0) << "the server stored the bonsai";
    const auto held = UserModel::shared()->getInventoryDataWithDid(Value("1002"));
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0]->mdid, mdid) << "the client's piece is the server's";

    // The reward, and what came after it (the new scene, the energy offer), closed by their buttons.
    const std::map<std::string, std::string> closers = { { "QuestRewardPopUp", "id:QuestRewardPopUp/id:closeButton" },
        { "NewScenePopUp", "id:newSceneClose" }, { "NotEnoughEnergyPopUp", "id:NotEnoughEnergyPopUp/id:closeButton" } };
    auto views = ViewManager::sharedInstance();
    for (int i = 0; i < 5 && !(views->openPopupNames().empty() && views->queuedPopups().empty()); ++i) {
        const std::string name
            = views->openPopupNames().empty() ? views->queuedPopups().front() : views->openPopupNames().front();
        ASSERT_TRUE(closers.contains(name)) << name;
        play("tap " + closers.at(name) + "\nadvance 1\n");
    }
    ASSERT_TRUE(views->openPopupNames().empty() && views->queuedPopups().empty());
    play("advance 1\ntap id:bottomHud.inventoryButton\nadvance 3\ntap id:buildTile-deco_bonsai/id:buildTile.buyFront\n"
         "advance 0.5\ngarden-drag preview 7 7\ngarden-press placement.acceptButton\n"
         "wait notification activateIsoLayer\nadvance 2\n");
    const Json after = serverState();
    bool placed = false;
    for (const Json& piece : after["museum_decorations"])
        placed = placed || number(piece["mdid"]) == mdid;
    EXPECT_TRUE(placed) << "the server placed the piece the client named";
    for (const Json& piece : after["user_inventory"])
        EXPECT_NE(number(piece["mdid"]), mdid);
}

// A level gained in the scene that finishes the story quest: back in the garden the level-up
// popup comes first, alone, and the quest's conclusion opens only once it has closed.
TEST_F(QuestPaySession, TheStoryQuestsConclusionWaitsForTheLevelUpPopup)
{
    ASSERT_TRUE(session().runToReady());
    play("advance 2\n");
    const std::string teaHouse = "play-scene 1001\n";
    const std::string toTheScore = "scene-wait playing within 20\nadvance 1.5\ntap-listed all every 1\nadvance 3\n"
                                   "expect view id:FinalScorePanel\n";
    play(teaHouse + "dialogue close within 20\n" + toTheScore
        + "tap id:returnToGardenButton\ndialogue close within 20\nscene-wait garden within 10\nadvance 1\n");
    // The level rises in the scene, as a reply's experience raises it: its popup is queued there.
    play(teaHouse + toTheScore + "tutorial-popup level-up\ntap id:returnToGardenButton\n"
        + "dialogue next within 5\nadvance 1.5\ndialogue done within 5\nadvance 2\nscene-wait garden within 10\n"
          "advance 3\n");
    auto views = ViewManager::sharedInstance();
    auto hud = QuestUIManager::sharedInstance();
    EXPECT_EQ(views->activeQueuedPopupName(), LevelUpPopup::kClassName);
    EXPECT_FALSE(hud->isOutroDialogueShownNow) << "the conclusion stands over the level-up popup";
    EXPECT_FALSE(rewardPopup());

    play("tap id:levelUp.cross\nadvance 1\n");
    EXPECT_TRUE(views->activeQueuedPopupName().empty());
    EXPECT_TRUE(hud->isOutroDialogueShownNow) << "the conclusion follows the level-up popup";
    play("dialogue done within 5\nadvance 3\n");
    EXPECT_TRUE(rewardPopup()) << "the story quest's reward";
}

} // namespace
} // namespace tessaly::test
