// The quest reminder popup: its rows, the time-crystal offer's countdown, the closing hook and
// its hold on its quest.
#include "QuestHudFixture.h"

#include "foundation/NotificationCenter.h"
#include "quests/QuestPopupData.h"
#include "quests/QuestReminderPopUp.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/vo/CrystalStoryVO.h"
#include "shell/IMainViewController.h"
#include "shell/SharedNames.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

class ReminderMain : public IMainViewController {
public:
    bool isTutorialMode() const override { return tutorial; }
    bool isViewLoaded() const override { return true; }
    std::shared_ptr<View> view() override { return m_view; }
    // Public so that a test can switch modes between two popups without registering again.
    bool tutorial = false;

private:
    std::shared_ptr<View> m_view = std::make_shared<View>(Rect(0, 0, 1024, 768));
};

class QuestReminderTest : public QuestHudFixture {
protected:
    QuestReminderTest()
    {
        game()->setM_currentServerTime(1000);
        // The reminder reads the tutorial flag of this main view controller.
        registerPopups({ .quests = manager(), .hud = hud(), .main = main });
    }

    // Gives null when no popup is open under that name or it has another type, so a caller that
    // keeps the result asserts on it first.
    std::shared_ptr<QuestReminderPopUp> open(const std::shared_ptr<QuestObject>& quest)
    {
        hud()->showQuestReminderPopup(quest);
        return std::dynamic_pointer_cast<QuestReminderPopUp>(views->getPopupIfOpen(QuestReminderPopUp::kClassName));
    }
    // The goal is a string and the progress an int: action("1", "5", 2) is two of five.
    static std::shared_ptr<ActionObject> action(const std::string& order, const std::string& value, int completed)
    {
        auto a = std::make_shared<ActionObject>();
        a->actionSortOrder = order;
        a->actionValue = value;
        a->completedCount = completed;
        a->actionType = "1";
        a->description = "action " + order;
        return a;
    }
    // A quest of a time-crystal chapter offer that ends `left` seconds from now.
    std::shared_ptr<QuestObject> crystalQuest(std::int32_t left)
    {
        // The offer and the quest are tied by id, the number 105 here and the string "105" on the
        // quest. With left = 3 the offer ends at 1003.
        auto story = std::make_shared<CrystalStoryVO>();
        story->m_stid = 105;
        story->m_endDate = 1000 + left;
        missions()->setM_timeCrystals(std::vector<std::shared_ptr<CrystalStoryVO>> { story });
        auto q = addQuest("5", "1", QuestObject::kStateStarted);
        q->stid = "105";
        return q;
    }

    // Built before the constructor's body runs, so registerPopups already receives a live
    // controller.
    std::shared_ptr<ReminderMain> main = std::make_shared<ReminderMain>();
};

TEST_F(QuestReminderTest, RowsShowTheFirstThreeActionKeysInStringOrderWithProgressOrDone)
{
    auto q = addQuest("1", "1", QuestObject::kStateStarted);
    q->title = "茶馆的秘密";
    q->hint = "去茶馆看看";
    // As strings the keys sort "1", "10", "2", "3", so "3" is the fourth and gets no row; numeric
    // order would have shown 1, 2, 3. Progress of 5 and of 6 out of 5 covers a goal just met and
    // one passed.
    q->actionsDictionary = { { "1", action("1", "5", 2) }, { "10", action("10", "5", 5) }, { "2", action("2", "5", 6) },
        { "3", action("3", "1", 0) } };
    auto popup = open(q);
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->shownActionKeys(), (std::vector<std::string> { "1", "10", "2" }));
    EXPECT_EQ(popup->headerText->text(), "茶馆的秘密");
    EXPECT_EQ(popup->hintText->text(), "去茶馆看看");
    const struct {
        const char* name;
        const char* status; // "" done
    } rows[] = { { "action 1", "2 / 5" }, { "action 10", "" }, { "action 2", "" } };
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(popup->questView[i]->isHidden()) << i;
        EXPECT_EQ(popup->questNameText[i]->text(), rows[i].name) << i;
        // An empty status marks a finished row: the picture replaces the progress text, and the
        // two are never shown together.
        const bool done = !*rows[i].status;
        EXPECT_EQ(popup->questStatusImg[i]->isHidden(), !done) << i;
        EXPECT_EQ(popup->questStatusText[i]->isHidden(), done) << i;
        if (!done) {
            EXPECT_EQ(popup->questStatusText[i]->text(), rows[i].status) << i;
        }
        EXPECT_TRUE(popup->questImage[i]->image()) << "the action type's picture";
    }
    EXPECT_EQ(popup->closeButton->currentTitle(), "QuestReminderPopUp.a1");
    EXPECT_TRUE(popup->lblTCRemainingTime->isHidden()) << "no offer: no countdown";
    EXPECT_TRUE(popup->imgClockView->isHidden());
    popup->close();

    // No actions, no rows.
    q->actionsDictionary.clear();
    popup = open(q);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(popup->questView[i]->isHidden()) << i;
}

TEST_F(QuestReminderTest, TheOfferCountsDownToExpiredAndFollowsTheServerClockAfterTheBackground)
{
    auto popup = open(crystalQuest(3));
    ASSERT_TRUE(popup);
    EXPECT_FALSE(popup->lblTCRemainingTime->isHidden());
    const char* expected[] = { "Expires 02s", "Expires 01s", "Offer Expired." };
    // Three seconds are left at opening, so the first tick already reads 02, and the third reaches
    // zero and brings the closing words.
    for (const char* text : expected) {
        advance(1);
        EXPECT_EQ(popup->lblTCRemainingTime->text(), text);
    }
    EXPECT_FALSE(popup->m_countdownTimer) << "stopped";
    advance(5);
    EXPECT_EQ(popup->lblTCRemainingTime->text(), "Offer Expired.");
    popup->close();

    // Back from the background the count starts again from the server's clock.
    popup = open(crystalQuest(100));
    advance(1);
    // 100 - 1 = 99 seconds, written as minutes and seconds; below a minute the form changes to
    // "49s".
    EXPECT_EQ(popup->lblTCRemainingTime->text(), "Expires 01:39");
    game()->setM_currentServerTime(1050);
    NotificationCenter::defaultCenter().post(IMainViewController::kUserDataUpdatedInEnteringForeground, nullptr);
    advance(1);
    // The offer ends at 1100 and the clock now says 1050: 50 seconds, less one tick. The old count
    // carried on would stand at 98.
    EXPECT_EQ(popup->lblTCRemainingTime->text(), "Expires 49s");
    popup->close();
    EXPECT_FALSE(popup->m_countdownTimer) << "closing stops it";

    // An offer that has ended says so at once and counts nothing.
    popup = open(crystalQuest(0));
    // Read without an advance, so the words come from the opening itself. The end is 1000 and the
    // clock was last set to 1050, so this also covers an end already in the past.
    EXPECT_EQ(popup->lblTCRemainingTime->text(), "Offer Expired.");
    EXPECT_FALSE(popup->m_countdownTimer);
}

TEST_F(QuestReminderTest, ClosingTellsTheTutorialOrPointsTheNeighbourQuestAtTheSocialButton)
{
    std::vector<Value> steps;
    // The observer writes into steps by reference, so steps has to outlive it.
    auto token = NotificationCenter::defaultCenter().observe(
        names::kTutorialStepNotification, nullptr, [&](const Notification& n) { steps.push_back(n.userInfo); });
    auto q = addQuest("1", "1", QuestObject::kStateStarted);
    // This quest name leads to the arrow once the tutorial is off; in the tutorial the same quest
    // only posts the step.
    q->questName = "chapter1grind1b";
    main->tutorial = true;
    open(q)->closeButtonClicked();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(intValueOf(steps[0]["TutorialStep"]), 18);
    EXPECT_EQ(intValueOf(steps[0]["StepMode"]), 1);
    EXPECT_FALSE(tagged(gardenLayer(), QuestUIManager::kGardenArrowTag)) << "the tutorial's branch only";

    main->tutorial = false;
    for (bool pad : { true, false }) {
        ProgramSettings::setIsPadDevice(pad);
        // Cleared each round, so the check below proves that this closing set it and not the one
        // before.
        hud()->showNeighborTabArrow4LuluQuest = false;
        open(q)->crossButtonClicked();
        View* arrow = tagged(gardenLayer(), QuestUIManager::kGardenArrowTag);
        ASSERT_TRUE(arrow) << pad;
        // Direction 2: turned down and moved 10 points down from its point.
        EXPECT_EQ(arrow->center(), pad ? (Point { 270, 640 }) : (Point { 418, 580 }));
        EXPECT_TRUE(hud()->showNeighborTabArrow4LuluQuest);
        // Four bounces of 0.5 s there and back, then it goes.
        advance(3.9);
        // Eight half-second moves make 4 seconds; the checks at 3.9 and 4.1 stand on either side.
        // The arrow is looked up by tag again because the raw pointer is no good once the view has
        // gone.
        EXPECT_TRUE(tagged(gardenLayer(), QuestUIManager::kGardenArrowTag));
        advance(0.2);
        EXPECT_FALSE(tagged(gardenLayer(), QuestUIManager::kGardenArrowTag));
    }
    // Still the one step from the tutorial: neither closing outside it posted another.
    EXPECT_EQ(steps.size(), 1u);
    EXPECT_FALSE(views->getPopupIfOpen(QuestReminderPopUp::kClassName));
}

TEST_F(QuestReminderTest, AnOpenReminderHoldsItsQuestWhenTheManagerDropsIt)
{
    auto q = addQuest("1", "1", QuestObject::kStateStarted);
    q->title = "留下";
    // A weak pointer watches the quest without keeping it alive.
    std::weak_ptr<QuestObject> watch = q;
    auto popup = open(q);
    q.reset();
    manager()->questsDictionary.clear();
    // The test's and the manager's references are gone, so what keeps the quest alive is the
    // popup.
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(popup->qObject->title, "留下");
    popup->close();
    popup.reset();
    // The test has let go of the popup too; the loop turns once before the check so that a release
    // left for its next turn is counted.
    loop().pump();
    EXPECT_TRUE(watch.expired()) << "let go with the popup";
}

} // namespace
} // namespace tessaly::test
