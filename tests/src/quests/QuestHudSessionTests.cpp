// The quest icons of the whole client against the local server: the story quest's icon opens its
// introduction and then its reminder; two tea-house plays complete it, and back in the garden its
// conclusion, the collect call and the reward popup follow; closing the reward takes its icon away.
#include "quests/QuestManager.h"
#include "quests/QuestReminderPopUp.h"
#include "quests/QuestRewardPopUp.h"
#include "quests/QuestUIManager.h"
#include "quests/QuestUIViewController.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "support/GameSession.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tessaly::test {
namespace {

constexpr const char* kStoryQuest = "3"; // "chapter1story1": two plays of the tea house

class QuestHudSession : public GameSessionFixture {
protected:
    void play(const std::string& lines)
    {
        ScriptOutcome outcome = session().runScript(lines);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    }
    // One tea-house play and back, reading the story's dialogue before the scene when it has one
    // and the one after it.
    void playTeaHouse(bool introDialogue)
    {
        play(std::string("play-scene 1001\n") + (introDialogue ? "dialogue close within 20\n" : "")
            + "scene-wait playing within 20\nadvance 1.5\ntap-listed all every 1\nadvance 3\n"
              "expect view id:FinalScorePanel\ntap id:returnToGardenButton\n"
            // After the second play the quest's conclusion follows the scene's dialogue at once.
            + (introDialogue ? "dialogue close within 20\n"
                             : "dialogue next within 5\nadvance 1.5\ndialogue done within 5\nadvance 2\n")
            + "scene-wait garden within 10\nadvance 1\n");
    }
    static std::vector<std::string> icons()
    {
        std::vector<std::string> ids;
        for (const auto& icon : QuestUIManager::sharedInstance()->questViewControllerArray)
            ids.push_back(icon->questObject->questId);
        return ids;
    }
    static std::shared_ptr<BasePanel> popup(const char* name)
    {
        return ViewManager::sharedInstance()->getPopupIfOpen(name);
    }
};

TEST_F(QuestHudSession, TheStoryQuestRunsFromItsIconToItsReward)
{
    ASSERT_TRUE(session().runToReady());
    play("advance 2\n");
    auto shown = icons();
    ASSERT_NE(std::find(shown.begin(), shown.end(), kStoryQuest), shown.end()) << "the story quest has an icon";

    // Its introduction, two pages, then its reminder.
    play("tap id:questIcon-3\nadvance 1.5\ndialogue next within 5\nadvance 1.5\ndialogue done within 5\n"
         "advance 2\n");
    auto reminder = std::dynamic_pointer_cast<QuestReminderPopUp>(popup(QuestReminderPopUp::kClassName));
    ASSERT_TRUE(reminder);
    EXPECT_EQ(reminder->qObject->questId, kStoryQuest);
    EXPECT_EQ(QuestManager::sharedInstance()->questsDictionary[kStoryQuest]->state, QuestObject::kStateOpened);
    play("tap id:questReminder.close\nadvance 1\n");

    ASSERT_NO_FATAL_FAILURE(playTeaHouse(true));
    ASSERT_NO_FATAL_FAILURE(playTeaHouse(false));
    // Back in the garden the conclusion is on screen; its end collects the quest.
    EXPECT_TRUE(QuestUIManager::sharedInstance()->isOutroDialogueShownNow);
    play("dialogue done within 5\nadvance 3\n");
    auto collects = server().requestsFor("quest.collect");
    ASSERT_TRUE(collects && collects->size() == 1u);
    EXPECT_EQ((*collects)[0]["arguments"][1], "3");
    auto reward = popup(QuestRewardPopUp::kClassName);
    ASSERT_TRUE(reward) << "the reward follows the collect";
    EXPECT_FALSE(QuestUIManager::sharedInstance()->isOutroDialogueShownNow);

    reward->close();
    play("advance 1\n");
    EXPECT_FALSE(QuestManager::sharedInstance()->questsDictionary.count(kStoryQuest));
    shown = icons();
    EXPECT_EQ(std::find(shown.begin(), shown.end(), kStoryQuest), shown.end()) << "its icon went";
    EXPECT_TRUE(QuestUIManager::sharedInstance()->tapMeBannerShouldShow);
}

} // namespace
} // namespace tessaly::test
