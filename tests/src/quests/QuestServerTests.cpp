// The quests of the whole client against the local server: the demo quests at start-up, a story
// quest counted by the server through two tea-house plays with its dialogue before the scene,
// the collect call, and a cheat.
#include "app/GameViewController.h"
#include "garden/world/ModeManager.h"
#include "hog/scene/HOGManager.h"
#include "quests/QuestManager.h"
#include "server/actionInterface/ActionManager.h"
#include "server/player/UserModel.h"
#include "support/GameSession.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

constexpr const char* kStoryQuest = "3"; // "chapter1story1": two plays of the tea house

// Whoever asked for the collect call.
class CollectDelegate : public ActionManagerDelegate {
public:
    void executionCompletedWithActionId(int, const Value& object) override { completed.push_back(object); }
    bool executionFailedWithActionId(int, const Value&) override
    {
        ++failed;
        return false;
    }
    std::vector<Value> completed;
    int failed = 0;
};

class QuestServer : public GameSessionFixture {
protected:
    void play(const std::string& lines)
    {
        ScriptOutcome outcome = session().runScript(lines);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << server().serverOutput();
    }

    // One tea-house play to its end, reading the story's dialogue before the scene when it has one.
    void playTeaHouse(bool introDialogue)
    {
        play(std::string("play-scene 1001\n") + (introDialogue ? "dialogue close within 20\n" : "")
            + "scene-wait playing within 20\nadvance 1.5\ntap-listed all every 1\nadvance 3\n"
              "expect view id:FinalScorePanel\n");
    }

    static std::shared_ptr<QuestObject> quest(const char* qid)
    {
        auto& quests = QuestManager::sharedInstance()->questsDictionary;
        auto found = quests.find(qid);
        return found == quests.end() ? nullptr : found->second;
    }

    // Position of the first logged request whose path or command contains `part`; -1 when none.
    std::ptrdiff_t firstLogged(const std::string& part)
    {
        auto log = server().requestLog();
        if (!log)
            return -1;
        for (std::size_t i = 0; i < log->size(); ++i) {
            const Json& entry = (*log)[i];
            if (entry.value("path", std::string()).find(part) != std::string::npos
                || entry.value("command", std::string()) == part)
                return std::ptrdiff_t(i);
        }
        return -1;
    }
};

TEST_F(QuestServer, AStoryQuestRunsFromStartupThroughTwoPlaysToItsCollect)
{
    ASSERT_TRUE(session().runToReady());
    auto manager = QuestManager::sharedInstance();
    EXPECT_EQ(manager->questsDictionary.size(), 6u) << "the demo quests, merged by system_ready";
    ASSERT_TRUE(quest(kStoryQuest));
    EXPECT_EQ(quest(kStoryQuest)->state, QuestObject::kStateNew);
    play("advance 2\n");

    // The first play: the dialogue before the scene is loaded (and shown) before the start call.
    ASSERT_NO_FATAL_FAILURE(playTeaHouse(true));
    auto action = quest(kStoryQuest)->actionsDictionary["1"];
    EXPECT_TRUE(action->isIntroInterstitialShown);
    EXPECT_EQ(action->introInterstitialsArray.size(), 2u);
    const auto dialogue = firstLogged("interstitial_chapter1story1_1.xml");
    ASSERT_GE(dialogue, 0);
    EXPECT_LT(dialogue, firstLogged("start_scene.start"));
    EXPECT_EQ(quest(kStoryQuest)->state, QuestObject::kStateStarted) << "the save's reply counted one play";
    EXPECT_TRUE(manager->refreash) << "waits for the garden";
    play("tap id:returnToGardenButton\ndialogue close within 20\nscene-wait garden within 10\nadvance 1\n");
    EXPECT_FALSE(manager->refreash);

    // The second play completes it; back in the garden its conclusion starts, once.
    ASSERT_NO_FATAL_FAILURE(playTeaHouse(false));
    EXPECT_EQ(quest(kStoryQuest)->state, QuestObject::kStateComplete);
    EXPECT_FALSE(manager->hasIntroIntersticials(1001)) << "the intro is shown once";
    // The scene's dialogue after the play is read; the quest's conclusion follows it at once and
    // stays open (its end would collect the quest: the collects below are made by hand).
    play("tap id:returnToGardenButton\ndialogue next within 5\nadvance 1.5\ndialogue done within 5\nadvance 2\n"
         "scene-wait garden within 10\nadvance 1\n");
    EXPECT_EQ(manager->questAlreadyCompletedArray, std::vector<std::string> { kStoryQuest });

    // Collected once: silver paid, the quest dropped on the server; a second collect is refused.
    auto silver = [this] {
        auto state = server().playerState();
        const Json& cash = (*state)["user"]["ingame_cash"];
        return cash.is_string() ? std::stoll(cash.get<std::string>()) : cash.get<std::int64_t>();
    };
    const std::int64_t before = silver();
    auto stored = [this] {
        auto state = server().playerState();
        const Json& inventory = (*state)["user_inventory"];
        return std::count_if(inventory.begin(), inventory.end(),
            [](const Json& piece) { return piece["did"] == "1002" || piece["did"] == 1002; });
    };
    const auto storedBefore = stored();
    auto delegate = std::make_shared<CollectDelegate>();
    for (int i = 0; i < 2; ++i) {
        ActionManager::sharedInstance()->executeActionId(QuestManager::kCollectActionId, QuestManager::kCollectAction,
            delegate, Value::dictionary({ { "questId", kStoryQuest } }));
        play("advance 1\n");
    }
    ASSERT_EQ(delegate->completed.size(), 1u);
    EXPECT_EQ(delegate->completed[0]["questId"], Value(kStoryQuest));
    EXPECT_EQ(delegate->failed, 1);
    EXPECT_EQ(silver(), before + 1000);
    EXPECT_EQ(UserModel::shared()->ingameCash(), before + 1000) << "the reply's progress record";
    auto requests = server().requestsFor("quest.collect");
    ASSERT_TRUE(requests && requests->size() == 2u);
    EXPECT_EQ((*requests)[0]["arguments"][1], "3");
    EXPECT_EQ(silver(), before + 1000) << "the refused collect changed nothing";
    EXPECT_EQ(stored(), storedBefore + 1) << "the bonsai reward, stored once";
}

// A refresh asked for in edit mode or with the building drawer open waits for the return to normal
// mode or the drawer's release (the return to the garden view is seen above).
TEST_F(QuestServer, ARefreshWaitsForNormalModeOrTheDrawersRelease)
{
    ASSERT_TRUE(session().runToReady());
    play("advance 2\nforce-garden-mode edit\n");
    auto manager = QuestManager::sharedInstance();
    manager->refreashQuests();
    EXPECT_TRUE(manager->refreash);
    GameViewController::sharedInstance()->modeManager()->setCurrentMode(ModeManager::kModeNormal);
    EXPECT_FALSE(manager->refreash);

    HOGManager::sharedInstance()->launchBuldingPanel(0);
    ASSERT_TRUE(HOGManager::sharedInstance()->isBuildingDrawerVisible());
    manager->refreashQuests();
    EXPECT_TRUE(manager->refreash);
    HOGManager::sharedInstance()->closeBuildMenu();
    EXPECT_FALSE(manager->refreash);
}

TEST_F(QuestServer, TheTriggerCheatBringsTheServersQuests)
{
    ASSERT_TRUE(session().runToReady());
    QuestManager::sharedInstance()->questCheatV2ServiceCall("Quest_First_Building");
    EXPECT_TRUE(QuestManager::sharedInstance()->questsDictionary.empty());
    play("advance 1\n");
    auto requests = server().requestsFor("quest.cheatTriggerQuestV2");
    ASSERT_TRUE(requests && requests->size() == 1u);
    EXPECT_EQ((*requests)[0]["arguments"][1], "quest_first_building");
    EXPECT_EQ(QuestManager::sharedInstance()->questsDictionary.size(), 1u);
}

} // namespace
} // namespace tessaly::test
