// What each step shows, on iPad and on the 1152-point layout: the bubble and overlay dictionaries,
// the steps that follow the screen width and the garden zoom, the silver present, the quest button
// and the two local quests.

#include "TutorialFixture.h"

#include "quests/ActionObject.h"
#include "quests/QuestObject.h"
#include "quests/QuestPopupData.h"
#include "quests/QuestRewardVO.h"
#include "quests/QuestSession.h"
#include "quests/TutorialStepTable.h"
#include "shell/ShellSession.h"
#include "ui/Button.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace tessaly::test {
namespace {

using T = TutorialStepTable;

struct OverlayExpect {
    int step;
    const char* key;
    const char* layer; // "iso", "hog", "popup"
    int direction;
    Point bubble, arrow;
    Rect hole, click;
};

Rect rectOf(const Value& v)
{
    return T::rectFrom(v);
}

void expectOverlay(const Value& data, const OverlayExpect& e, const std::string& title)
{
    EXPECT_EQ(intValueOf(data[T::kStepKey]), e.step);
    EXPECT_EQ(data[T::kTitleKey].asString(), title);
    EXPECT_EQ(data[T::kDescriptionKey].asString(), std::string(e.key) + ".desc");
    EXPECT_EQ(data[T::kIsBubbleKey].asBool(), e.step == 2);
    if (e.step == 2) {
        EXPECT_EQ(data.find(T::kCharacterHiddenKey), nullptr) << "step 2 shows the guide";
    } else {
        EXPECT_TRUE(data[T::kCharacterHiddenKey].asBool());
    }
    EXPECT_EQ(intValueOf(data[T::kArrowDirectionKey]), e.direction);
    EXPECT_EQ(T::pointFrom(data[T::kBubblePositionKey]), e.bubble);
    EXPECT_EQ(T::pointFrom(data[T::kArrowPositionKey]), e.arrow);
    EXPECT_EQ(rectOf(data[T::kHoleRectKey]), e.hole);
    EXPECT_EQ(rectOf(data[T::kClickRectKey]), e.click);
}

View* layerNamed(ViewManager& views, const std::string& name)
{
    if (name == "iso")
        return views.isoLayer().get();
    if (name == "hog")
        return views.hogLayer().get();
    return views.popupLayer().get();
}

class TutorialStepTablePad : public TutorialFixture { };
class TutorialStepTablePhone : public TutorialFixture {
protected:
    TutorialStepTablePhone()
        : TutorialFixture(false)
    {
    }
};

void checkOverlays(TutorialFixture& fixture, ViewManager& views, const std::vector<OverlayExpect>& rows)
{
    for (const OverlayExpect& e : rows) {
        SCOPED_TRACE("step " + std::to_string(e.step));
        TutorialManager::sharedInstance()->ShowTutorialStep(e.step);
        auto overlay = TutorialViewController::getInstanceIfMade();
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->superview(), layerNamed(views, e.layer));
        const std::string title = e.step == 6 ? "选择场景" : std::string(e.key) + ".title";
        expectOverlay(overlay->dataDic, e, ProgramSettings::isPadDevice() || e.step != 6 ? title : title + "继续");
        // Without the step's control on screen the overlay stands where the table puts it.
        if (overlay->targetFrame().size.isEmpty()) {
            EXPECT_EQ(overlay->holeRect(), e.hole);
            EXPECT_EQ(overlay->clickRect(), e.click);
        } else {
            EXPECT_EQ(overlay->holeRect().center(), overlay->targetFrame().center());
        }
        (void)fixture;
    }
}

TEST_F(TutorialStepTablePad, EveryOverlayDictionaryOnIPad)
{
    host->zoomFactor = 1.4f; // the pad ignores the zoom
    checkOverlays(*this, *views,
        {
            { 2, "TutorialStep_3_ChangeGardenNameAvatar", "iso", 1, { 500, 335 }, { 500, 125 }, { 412, 40, 200, 40 },
                { 432, 40, 170, 40 } },
            { 5, "TutorialStep_6_TapTimeMachine", "iso", 3, { 500, 580 }, { 635, 370 }, { 450, 305, 130, 130 },
                { 450, 315, 110, 110 } },
            { 6, "TutorialStep_7_SceneSelectArrow", "popup", 3, { 700, 250 }, { 420, 255 }, { 130, 145, 210, 210 },
                { 145, 160, 200, 170 } },
            { 9, "TutorialStep_10_HogIntro", "hog", 3, { 700, 120 }, { 420, 120 }, { 270, 80, 100, 100 },
                { 270, 80, 100, 100 } },
            { 16, "kTutorialStep_17_NewQuestReady", "iso", 3, { 510, 150 }, { 230, 150 }, { 33, 108, 90, 90 },
                { 35, 110, 85, 85 } },
            { 19, "TutorialStep_19_BuildIconArrow", "iso", 2, { 240, 460 }, { 128, 621 }, { 100, 688, 60, 60 },
                { 100, 688, 60, 60 } },
            { 20, "kTutorialStep_19_BuildIconArrow2ArtEffects", "iso", 2, { 310, 470 }, { 325, 630 },
                { 297, 695, 60, 60 }, { 297, 695, 60, 60 } },
            { 21, "kTutorialStep_20_AnubisArrow_Part1", "iso", 2, { 238, 310 }, { 86, 475 }, { 0, 550, 160, 160 },
                { 0, 550, 160, 160 } },
            { 22, "kTutorialStep_20_AnubisArrow_Part2", "iso", 3, { 240, 267 }, { 670, 255 }, { 570, 220, 60, 60 },
                { 570, 220, 60, 60 } },
            { 23, "kTutorialStep_20_AnubisArrow_Part3Stamp", "iso", 3, { 250, 285 }, { 730, 280 },
                { 520, 250, 150, 60 }, { 510, 250, 150, 60 } },
            { 24, "kTutorialStep_20_AnubisArrow_Part4Wait", "iso", 3, { 250, 370 }, { 650, 370 }, { 520, 340, 60, 60 },
                { 530, 350, 0, 0 } },
            { 25, "TutorialStep_21_CompleteArrow", "iso", 3, { 250, 280 }, { 650, 285 }, { 510, 245, 70, 70 },
                { 510, 245, 60, 60 } },
        });
}

TEST_F(TutorialStepTablePhone, EveryOverlayDictionaryOnThe1152Layout)
{
    host->zoomFactor = 1.4f;
    checkOverlays(*this, *views,
        {
            { 2, "TutorialStep_3_ChangeGardenNameAvatar", "iso", 1, { 564, 335 }, { 564, 125 }, { 476, 50, 200, 40 },
                { 496, 50, 170, 40 } },
            { 5, "TutorialStep_6_TapTimeMachine", "iso", 3, { 500, 580 }, { 700, 370 }, { 515, 305, 130, 130 },
                { 515, 315, 110, 110 } },
            { 6, "TutorialStep_7_SceneSelectArrow", "popup", 3, { 700, 250 }, { 420, 220 }, { 107, 110, 210, 210 },
                { 122, 125, 200, 170 } },
            { 9, "TutorialStep_10_HogIntro", "hog", 3, { 765, 120 }, { 485, 120 }, { 335, 80, 100, 100 },
                { 335, 80, 100, 100 } },
            { 16, "kTutorialStep_17_NewQuestReady", "iso", 3, { 510, 190 }, { 230, 190 }, { 33, 148, 90, 90 },
                { 35, 150, 85, 85 } },
            { 19, "TutorialStep_19_BuildIconArrow", "iso", 2, { 240, 460 }, { 178, 586 }, { 145, 643, 80, 80 },
                { 145, 643, 80, 80 } },
            { 20, "kTutorialStep_19_BuildIconArrow2ArtEffects", "iso", 2, { 310, 435 }, { 205, 595 },
                { 170, 650, 80, 80 }, { 170, 650, 80, 80 } },
            { 21, "kTutorialStep_20_AnubisArrow_Part1", "iso", 2, { 308, 190 }, { 156, 355 }, { 70, 430, 160, 160 },
                { 70, 430, 160, 160 } },
            { 22, "kTutorialStep_20_AnubisArrow_Part2", "iso", 3, { 240, 267 }, { 832, 92 }, { 732, 57, 90, 90 },
                { 732, 57, 90, 90 } },
            { 23, "kTutorialStep_20_AnubisArrow_Part3Stamp", "iso", 3, { 250, 140 }, { 995, 135 },
                { 520, 105, 415, 85 }, { 510, 105, 415, 85 } },
            { 24, "kTutorialStep_20_AnubisArrow_Part4Wait", "iso", 3, { 325, 350 }, { 725, 350 }, { 595, 320, 60, 60 },
                { 605, 330, 0, 0 } },
            // Zoom 1.4: the usual zoom of the phone garden.
            { 25, "TutorialStep_21_CompleteArrow", "iso", 3, { 280, 215 }, { 680, 220 }, { 540, 180, 140, 140 },
                { 540, 180, 140, 140 } },
        });
}

TEST_F(TutorialStepTablePhone, StepTwentyFiveFollowsTheZoom)
{
    struct Case {
        float zoom;
        Rect hole;
    };
    for (const Case& c : { Case { 1.0f, { 540, 180, 140, 140 } }, Case { 1.99f, { 540, 180, 140, 140 } },
             Case { 2.0f, { 570, 130, 140, 140 } }, Case { 2.5f, { 570, 130, 140, 140 } } }) {
        SCOPED_TRACE(c.zoom);
        host->zoomFactor = c.zoom;
        manager()->ShowTutorialStep(25);
        EXPECT_EQ(TutorialViewController::getInstance()->holeRect(), c.hole);
        EXPECT_EQ(TutorialViewController::getInstance()->clickRect(), c.hole);
    }
}

TEST_F(TutorialStepTablePad, EveryBubbleDictionary)
{
    struct Row {
        int step;
        const char* key;
        bool thinking, hidden, skip, box;
        const char* layer;
    };
    const Row rows[] = {
        { 1, "TutorialStep_2_AlisterWelcome", false, false, false, false, "iso" },
        { 4, "TutorialStep_5_AlisterWelcome2", false, false, false, false, "iso" },
        { 7, "TutorialStep_8_AlisterIntro", false, false, true, false, "hog" },
        { 8, "TutorialStep_9_AlisterIntro2", false, false, true, false, "hog" },
        { 10, "TutorialStep_11_HogIntro2", false, true, false, true, "hog" },
        { 11, "TutorialStep_12_AlisterCongrats", false, false, true, false, "hog" },
        { 12, "TutorialStep_13_AlisterHmmmm", true, false, true, false, "hog" },
        { 13, "TutorialStep_14_AlisterGardenIntro", false, false, false, false, "iso" },
        { 14, "TutorialStep_15_AlisterGardenIntro2", false, false, false, false, "iso" },
        { 17, "TutorialStep_17_AlisterGardenIntro3", true, false, false, false, "iso" },
        { 27, "kTutorialStep_23_AlisterGardenIntro4Reputation", false, false, false, false, "iso" },
        { 28, "TutorialStep_23_AlisterGardenIntro4", false, false, false, false, "iso" },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("step " + std::to_string(r.step));
        manager()->ShowTutorialStep(r.step);
        auto bubble = TutorialConversationController::getInstance();
        EXPECT_EQ(bubble->view()->superview(), layerNamed(*views, r.layer));
        const Value expected = Value::dictionary({ { "tutorialStep", Value::integer(r.step) },
            { "title", r.step == 1 ? std::string("欢迎") : std::string(r.key) + ".title" },
            { "description", r.step == 1 ? std::string("欢迎来到花园") : std::string(r.key) + ".desc" },
            { "characterModeThinking", r.thinking }, { "isCharacterHidden", r.hidden }, { "isSkipMode", r.skip },
            { "isBoxBubble", r.box } });
        EXPECT_EQ(bubble->dataDic.describe(), expected.describe());
    }
}

TEST_F(TutorialStepTablePad, StepSevenTakesTheSceneListOverlayAway)
{
    manager()->ShowTutorialStep(6);
    ASSERT_TRUE(overlayUp());
    manager()->ShowTutorialStep(7);
    EXPECT_FALSE(overlayUp());
    EXPECT_TRUE(bubbleUp());
}

// The statue's present of silver is the server's (the stage that follows it pays it): showing step 26,
// even twice, adds nothing on the device and sends nothing.
TEST_F(TutorialStepTablePhone, StepTwentySixLeavesTheSilverToTheServerAndRestoresThePhoneZoom)
{
    m_net->cancelAllRequests();
    manager()->ShowTutorialStep(26);
    manager()->ShowTutorialStep(26);
    EXPECT_EQ(player()->ingameCash(), 500);
    EXPECT_EQ(host->zoomFactor, 1.4f);
    EXPECT_TRUE(m_net->heldCalls().empty()) << "nothing is sent";
    EXPECT_FALSE(bubbleUp());
    EXPECT_FALSE(overlayUp());
    EXPECT_TRUE(popups.empty());
}

TEST_F(TutorialStepTablePad, StepTwentySixLeavesTheIPadZoom)
{
    host->zoomFactor = 1.0f;
    manager()->ShowTutorialStep(26);
    EXPECT_EQ(host->zoomFactor, 1.0f);
    EXPECT_EQ(player()->ingameCash(), 500);
}

TEST_F(TutorialStepTablePhone, TheQuestButtonHasEightTenthsOfItsPictureOrZeroSizeWithoutIt)
{
    manager()->ShowTutorialStep(16);
    auto* button = dynamic_cast<Button*>(views->isoLayer()->viewWithTag(TutorialManager::kQuestButtonTag));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->frame().origin, (Point { 30, 140 }));
    EXPECT_GT(button->frame().size.width, 0);
    // Without the bundle's pictures.
    ResourcePaths::setFolders({ TESSALY_RESOURCES_DIR });
    manager()->ShowTutorialStep(16);
    button = dynamic_cast<Button*>(views->isoLayer()->viewWithTag(TutorialManager::kQuestButtonTag));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->frame(), (Rect { 30, 140, 0, 0 }));
    EXPECT_TRUE(overlayUp());
}

TEST_F(TutorialStepTablePad, TheLocalQuestsOfStepsEighteenAndTwentyNine)
{
    manager()->ShowTutorialStep(18);
    manager()->ShowTutorialStep(29);
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(popups[0].first, "QuestReminderPopUp");
    auto reminder = QuestPopupData::questFrom(popups[0].second);
    ASSERT_NE(reminder, nullptr);
    EXPECT_EQ(reminder->questName, "tutorial_quest");
    EXPECT_EQ(reminder->title, "第一件文物");
    EXPECT_EQ(reminder->hint, "");
    ASSERT_EQ(reminder->actionsDictionary.size(), 2u);
    const auto& a = *reminder->actionsDictionary.at("1");
    const auto& b = *reminder->actionsDictionary.at("2");
    EXPECT_EQ(a.description, "购买");
    EXPECT_EQ(a.actionType, "3");
    EXPECT_EQ(a.actionValue, "1");
    EXPECT_EQ(a.completedCount, 0);
    EXPECT_EQ(b.description, "声望");
    EXPECT_EQ(b.actionType, "2");
    EXPECT_EQ(b.actionValue, "80");
    EXPECT_EQ(b.completedCount, 30);

    EXPECT_EQ(popups[1].first, "QuestRewardPopUp");
    auto reward = QuestPopupData::questFrom(popups[1].second);
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(reward->questName, "tutorial_quest");
    EXPECT_EQ(reward->title, "第一件文物");
    ASSERT_EQ(reward->rewardsDictionary.size(), 1u);
    const auto& silver = *reward->rewardsDictionary.at("100100");
    EXPECT_EQ(silver.reward_type, "1");
    EXPECT_EQ(silver.reward_value, "2000");
    EXPECT_TRUE(silver.reward_definition.isNullish());
    EXPECT_EQ(host->pans.back(), (std::pair<int, int> { 0, 0 }));
    EXPECT_EQ(host->calls.back(), "tapToFinish");
}

TEST_F(TutorialStepTablePad, StepZeroPansAndOpensTheWelcomeStepFifteenQueuesTheLevelUp)
{
    manager()->ShowTutorialStep(0);
    EXPECT_EQ(host->pans, (std::vector<std::pair<int, int>> { { 100, 0 } }));
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].first, "WelcomePopUp");
    manager()->ShowTutorialStep(15);
    ASSERT_EQ(m_screens->queued.size(), 1u);
    EXPECT_EQ(m_screens->queued[0].className, "LevelUpPopup");
    EXPECT_NE(m_screens->queued[0].data.find("levelDef"), nullptr);
}

TEST_F(TutorialStepTablePad, APopupTheGameDoesNotKnowIsNotShown)
{
    // A view manager without the class: traced, nothing opens, the step is still current.
    auto bare = std::make_shared<ViewManager>();
    ShellSession shell({ .viewManager = bare });
    QuestSession quests({ .views = bare });
    manager()->setHost(host);
    auto screen = std::make_shared<Window>(Rect { 0, 0, 1024, 768 });
    bare->setRootView(*screen);
    manager()->ShowTutorialStep(0);
    EXPECT_EQ(manager()->currentTutorialStep(), 0);
    EXPECT_EQ(bare->isPopupVisible("WelcomePopUp"), nullptr);
    EXPECT_TRUE(popups.empty());
}

} // namespace
} // namespace tessaly::test
