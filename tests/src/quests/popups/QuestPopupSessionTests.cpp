// The character dialogues and the quest reward in the whole client against the local server: the
// story's dialogue around the tea house as its file tells it, the scene's start asked for only once
// it is read, and a wonder's reward kept in the inventory.
#include "hog/scene/HOGManager.h"
#include "quests/CharacterConversationController.h"
#include "quests/QuestManager.h"
#include "quests/QuestObject.h"
#include "quests/QuestRewardVO.h"
#include "server/player/UserModel.h"
#include "server/vo/MuseumDecorationVO.h"
#include "shell/ViewManager.h"
#include "support/GameSession.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace tessaly::test {
namespace {

class QuestPopupSession : public GameSessionFixture {
protected:
    void play(const std::string& lines)
    {
        ScriptOutcome outcome = session().runScript(lines);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << server().serverOutput();
    }
    Value dialogue() { return session().context().state("questpopups")["questpopups"]["dialogue"]; }
    std::size_t sent(const std::string& command)
    {
        auto log = server().requestLog();
        std::size_t count = 0;
        if (log)
            for (const auto& entry : *log)
                count += entry.value("command", std::string()) == command ? 1 : 0;
        return count;
    }
};

TEST_F(QuestPopupSession, TheTeaHousesStoryIsToldBeforeAndAfterTheScene)
{
    ASSERT_TRUE(session().runToReady());
    play("advance 2\nplay-scene 1001\nwait view id:dialogueNext within 30\nadvance 1.2\n");
    // The file's first step: the shopkeeper on the left, over the scene, two pages.
    Value shown = dialogue();
    EXPECT_EQ(shown["mode"].asString(), "scene");
    EXPECT_EQ(shown["type"].asInt(), CharacterConversationController::kSceneIntroType);
    EXPECT_EQ(shown["pages"].asInt(), 2);
    EXPECT_EQ(shown["left"]["art"].asString(), "shopkeeper.png");
    EXPECT_EQ(shown["left"]["x"].asDouble(), 180);
    EXPECT_TRUE(shown["backdrop"].asBool());
    EXPECT_EQ(sent("start_scene.start"), 0u) << "the start waits for the reader";
    play("dialogue next\nadvance 1.2\n");
    shown = dialogue();
    EXPECT_EQ(shown["right"]["art"].asString(), "guide.png");
    EXPECT_TRUE(shown["bubbleMirrored"].asBool());
    EXPECT_TRUE(shown["done"].asBool());
    play("dialogue done\nadvance 1.2\nscene-wait playing within 20\n");
    EXPECT_EQ(sent("start_scene.start"), 1u);

    // After the result panel the story's closing words; the garden follows when they are read.
    play("advance 1.5\ntap-listed all every 1\nadvance 3\nexpect view id:FinalScorePanel\n"
         "tap id:returnToGardenButton\nwait view id:dialoguePanel within 20\n");
    shown = dialogue();
    EXPECT_EQ(shown["type"].asInt(), CharacterConversationController::kSceneOutroType);
    EXPECT_EQ(shown["text"].asString().empty(), false);
    play("dialogue close\nscene-wait garden within 10\n");
    EXPECT_FALSE(dialogue()["open"].asBool());
}

TEST_F(QuestPopupSession, AWondersRewardIsInTheInventoryWhenThePopupShows)
{
    ASSERT_TRUE(session().runToReady());
    const std::size_t held = UserModel::shared()->getInventoryDataWithDid(Value("1301")).size();
    // The record of the finished quest names the piece the server gave (the quest is not finished
    // here: the record is given the server's piece as its completion would).
    play("advance 2\n");
    auto quest = QuestManager::sharedInstance()->questsDictionary.at("5");
    quest->rewardsDictionary.at("502")->reward_definition.set(
        "mdVO", Value::dictionary({ { "mdid", 500 }, { "did", "1301" } }));
    play("force-quest-popup reward 5\nadvance 1\nexpect view id:questReward.wonder\n"
         "expect state questpopups.reward.layout QuestRewardPopUpForWonder\n");
    const auto stored = UserModel::shared()->getInventoryDataWithDid(Value("1301"));
    ASSERT_EQ(stored.size(), held + 1);
    EXPECT_EQ(stored.back()->mdid, 500);
    play("tap id:closeButton\nadvance 1\n");
    EXPECT_TRUE(session().context().state("questpopups")["questpopups"]["reward"].isNull());
}

// A quest's dialogue in the garden stays in front of the garden's bars when the layer is reordered.
TEST_F(QuestPopupSession, AQuestDialogueStaysInFrontOfTheBars)
{
    ASSERT_TRUE(session().runToReady());
    play("advance 2\nforce-quest-popup dialogue 3 intro\nadvance 1.2\n");
    auto views = ViewManager::sharedInstance();
    auto top = views->isoLayer()->viewWithAccessibilityIdentifier("isoTopHud");
    ASSERT_NE(top, nullptr);
    views->isoLayer()->bringSubviewToFront(top);
    views->bringHUDsToFront();
    const auto& layer = views->isoLayer()->subviews();
    auto at = [&](const View* view) {
        return std::find_if(layer.begin(), layer.end(), [&](const auto& v) { return v.get() == view; }) - layer.begin();
    };
    auto dialogue = CharacterConversationController::getInstanceIfMade();
    ASSERT_NE(dialogue, nullptr);
    EXPECT_GT(at(dialogue->view().get()), at(top));
    play("dialogue close\n");
}

} // namespace
} // namespace tessaly::test
