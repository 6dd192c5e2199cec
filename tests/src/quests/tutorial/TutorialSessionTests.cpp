// The tutorial of the whole client against the local server: a new player starts at step 0, the
// six stage saves reach the server in order and come back with the next bootstrap, and a relaunch
// picks the script up where the stored stage says.

#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "quests/QuestReminderPopUp.h"
#include "quests/TutorialManager.h"
#include "server/player/UserModel.h"
#include "shell/SharedNames.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "social/SocialPopups.h"
#include "support/GameSession.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tessaly::test {
namespace {

class TutorialSession : public GameSessionFixture {
protected:
    GameSessionOptions sessionOptions() const override
    {
        GameSessionOptions options;
        options.withGL = false;
        return options;
    }

    static void run(GameSession& game, const std::string& lines)
    {
        ScriptOutcome outcome = game.runScript(lines);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << game.output();
    }

    // Cleans the steps up as the features would, each answered by the server before the next.
    static void cleanUp(GameSession& game, std::initializer_list<int> steps)
    {
        for (int step : steps) {
            NotificationCenter::defaultCenter().post(names::kTutorialStepNotification, nullptr,
                Value::dictionary(
                    { { names::kTutorialStepKey, step }, { names::kStepModeKey, TutorialManager::kCleanUpMode } }));
            run(game, "advance 1\n");
        }
    }

    // The game ends, and its tutorial manager with it: the next start is a new process, which has
    // none yet.
    void relaunch() { endSession(); }

    std::vector<std::string> savedStages()
    {
        std::vector<std::string> stages;
        auto calls = server().requestsFor("user.updateTutorialStage");
        if (!calls)
            return stages;
        for (const auto& call : *calls) {
            const auto& arguments = call["arguments"];
            EXPECT_EQ(arguments.size(), 2u) << arguments.dump();
            if (arguments.size() == 2)
                stages.push_back(arguments[1].get<std::string>());
        }
        return stages;
    }
};

TEST_F(TutorialSession, ANewPlayerSavesTheSixStagesInOrderAndResumesFromTheLast)
{
    run(session(), "server player tutorial\nstart\nwait notification system_ready\ntutorial-wait 0 within 5\n");
    auto manager = TutorialManager::existingInstance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->currentTutorialStep(), 0);
    const std::string uid = UserModel::shared()->userId().value_or("");
    ASSERT_FALSE(uid.empty());

    cleanUp(session(), { 1, 3, 15, 22, 25, 29 });
    EXPECT_EQ(savedStages(), (std::vector<std::string> { "11", "12", "14", "15", "16", "17" }));
    auto calls = server().requestsFor("user.updateTutorialStage");
    ASSERT_TRUE(calls && !calls->empty());
    EXPECT_EQ((*calls)[0]["arguments"][0].get<std::string>(), uid);

    // The next start reads the last stage back: at the rules' last stage there is no tutorial.
    relaunch();
    GameSession again(sessionOptions(), &server());
    ASSERT_TRUE(again.boot().ok());
    run(again, "start\nwait notification system_ready\nadvance 1\n");
    EXPECT_EQ(UserModel::shared()->tutorialStage(), 17);
    EXPECT_FALSE(again.runScript("tutorial-wait 30 within 1\n").ok());
}

TEST_F(TutorialSession, ARelaunchAfterStageFourteenStartsAtTheQuestButton)
{
    run(session(), "server player tutorial\nstart\nwait notification system_ready\ntutorial-wait 0 within 5\n");
    cleanUp(session(), { 1, 3, 15 });
    EXPECT_EQ(savedStages(), (std::vector<std::string> { "11", "12", "14" }));
    relaunch();

    GameSession again(sessionOptions(), &server());
    ASSERT_TRUE(again.boot().ok());
    run(again, "start\nwait notification system_ready\ntutorial-wait 16 within 5\n");
    EXPECT_EQ(UserModel::shared()->tutorialStage(), 14);
    run(again, "expect view id:tutorialQuestButton\n");
}

// The first quest asks for the reputation its statue brings: the reminder counts from the
// player's reputation to that figure, which the finished statue reaches as the quest completes.
TEST_F(TutorialSession, TheFirstQuestAsksForTheReputationItsStatueReaches)
{
    run(session(), "server player tutorial\nstart\nwait notification system_ready\ntutorial-wait 0 within 5\n");
    cleanUp(session(), { 1, 3, 15 });
    relaunch();
    GameSession again(sessionOptions(), &server());
    ASSERT_TRUE(again.boot().ok());
    run(again, R"(start
wait notification system_ready
tutorial-wait 16 within 5
advance 1
tap id:tutorialQuestButton
tutorial-wait 17 within 5
advance 1
tap id:tutorialNext
tutorial-wait 18 within 5
advance 1
)");
    const int before = UserModel::shared()->reputation();
    auto reminder = std::dynamic_pointer_cast<QuestReminderPopUp>(
        ViewManager::sharedInstance()->getPopupIfOpen(QuestReminderPopUp::kClassName));
    ASSERT_NE(reminder, nullptr);
    const std::string progress = reminder->questStatusText[1]->text();
    const std::size_t slash = progress.find(" / ");
    ASSERT_NE(slash, std::string::npos) << progress;
    EXPECT_EQ(progress.substr(0, slash), std::to_string(before));
    const int target = std::stoi(progress.substr(slash + 3));
    EXPECT_GT(target, before);
    EXPECT_EQ(reminder->questNameText[1]->text().find_first_of("0123456789"), std::string::npos)
        << "the row names no figure of its own: " << reminder->questNameText[1]->text();
    // The demo's statue brings 10 to the new player's 30: the 40 at which the scene the
    // tutorial opens next (the silk market) unlocks, reached when the statue stands.
    EXPECT_EQ(before, 30);
    EXPECT_EQ(target, 40);
}

// The game's generic popup asks the tutorial for its step: closing one at step 3 tells the
// tutorial (step 3, clean up); at another step, or with no tutorial, nothing is posted.
TEST_F(TutorialSession, AGenericPopupClosedAtStepThreeTellsTheTutorial)
{
    run(session(), "server player tutorial\nstart\nwait notification system_ready\ntutorial-wait 0 within 5\n");
    auto manager = TutorialManager::existingInstance();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(ViewManager::sharedInstance()->hooks().tutorialStep);
    std::vector<int> posted;
    auto token = NotificationCenter::defaultCenter().observe(
        names::kTutorialStepNotification, nullptr, [&](const Notification& n) {
            if (n.userInfo[names::kStepModeKey].asInt() == TutorialManager::kCleanUpMode)
                posted.push_back(int(n.userInfo[names::kTutorialStepKey].asInt()));
        });
    for (const int step : { 4, 3 }) {
        SCOPED_TRACE(step);
        manager->setCurrentTutorialStep(step);
        EXPECT_EQ(ViewManager::sharedInstance()->hooks().tutorialStep(), step);
        SocialPopups::showChallengeSentPopUp();
        auto popup
            = std::dynamic_pointer_cast<GenericPopUp>(ViewManager::sharedInstance()->getPopupIfOpen("GenericPopUp"));
        ASSERT_NE(popup, nullptr);
        popup->closeButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    }
    EXPECT_EQ(posted, std::vector<int> { 3 });
}

} // namespace
} // namespace tessaly::test
