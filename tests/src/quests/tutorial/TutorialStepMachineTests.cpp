// The tutorial's step machine: which notifications it acts on, what every clean-up removes, shows
// next and saves, and the end of the tutorial.

#include "TutorialFixture.h"

#include "quests/TutorialStepTable.h"
#include "ui/View.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace tessaly::test {
namespace {

class TutorialStepMachine : public TutorialFixture { };

TEST_F(TutorialStepMachine, DispatchActsOnlyInTutorialModeOnModesZeroAndOneAndStepsZeroToThirty)
{
    struct Step {
        const char* name;
        Value value;
        bool inRange;
    };
    const Step steps[] = { { "7", Value::integer(7), true }, { "\"7\"", Value("7"), true },
        { "-1", Value::integer(-1), false }, { "31", Value::integer(31), false } };
    for (bool tutorialMode : { true, false }) {
        for (int mode : { 0, 1, 2 }) {
            for (const Step& step : steps) {
                SCOPED_TRACE(std::string("tutorial ") + (tutorialMode ? "on" : "off") + ", mode " + std::to_string(mode)
                    + ", step " + step.name);
                resetTutorial();
                host->tutorialMode = tutorialMode;
                host->reported.clear();
                host->pageViews.clear();
                // Step 7 shows the scene's first bubble; its clean-up shows step 8.
                post(step.value, Value::integer(mode));
                const bool acts = tutorialMode && (mode == 0 || mode == 1);
                const bool shown = acts && mode == 0;
                const bool cleaned = acts && mode == 1 && step.inRange;
                // The common start runs for every shown step, in range or not.
                EXPECT_EQ(manager()->currentTutorialStep(), shown ? intValueOf(step.value) : cleaned ? 8 : 0);
                const int reportedStep = shown ? intValueOf(step.value) : cleaned ? 8 : -1;
                if (reportedStep > 0) {
                    ASSERT_EQ(host->reported.size(), 1u);
                    EXPECT_EQ(host->reported[0], reportedStep);
                    ASSERT_EQ(host->pageViews.size(), 1u);
                    EXPECT_EQ(host->pageViews[0], "new_user_flow:" + std::to_string(reportedStep));
                } else {
                    EXPECT_TRUE(host->reported.empty());
                    EXPECT_EQ(host->pageViews.size(), shown ? 1u : 0u);
                }
                // Only an in-range step draws: 7 its bubble, the clean-up of 7 the bubble of 8.
                const bool drawn = (shown && step.inRange) || cleaned;
                EXPECT_EQ(bubbleUp(), drawn);
                if (drawn) {
                    EXPECT_EQ(intValueOf(TutorialConversationController::getInstance()->dataDic["tutorialStep"]),
                        shown ? 7 : 8);
                }
            }
        }
    }
}

TEST_F(TutorialStepMachine, StepZeroIsNotReportedToThePartner)
{
    post(Value::integer(0), Value::integer(0));
    EXPECT_TRUE(host->reported.empty());
    ASSERT_EQ(host->pageViews.size(), 1u);
    EXPECT_EQ(host->pageViews[0], "new_user_flow:0");
}

// Every clean-up from 0 to 30, each from the state its own show left.
TEST_F(TutorialStepMachine, EveryCleanUpRemovesItsViewShowsTheNextStepAndSavesAfterIt)
{
    enum class Removes { Nothing, Bubble, Overlay, Both, QuestButton };
    struct Case {
        int step;
        Removes removes;
        std::optional<int> next;
        const char* stage = nullptr;
    };
    const Case cases[] = {
        { 0, Removes::Nothing, 1 },
        { 1, Removes::Bubble, 2, "11" },
        { 2, Removes::Overlay, 3 },
        { 3, Removes::Nothing, 4, "12" },
        { 4, Removes::Bubble, 5 },
        { 5, Removes::Overlay, std::nullopt },
        { 6, Removes::Both, std::nullopt },
        { 7, Removes::Bubble, 8 },
        { 8, Removes::Bubble, 9 },
        { 9, Removes::Overlay, 10 },
        { 10, Removes::Bubble, std::nullopt },
        { 11, Removes::Nothing, 12 },
        { 12, Removes::Bubble, 13 },
        { 13, Removes::Nothing, 14 },
        { 14, Removes::Bubble, 15 },
        { 15, Removes::Nothing, 16, "14" },
        { 16, Removes::Nothing, 17 },
        { 17, Removes::Bubble, 18 },
        { 18, Removes::Nothing, 19 },
        { 19, Removes::Nothing, 20 },
        { 20, Removes::Overlay, 21 },
        { 21, Removes::Overlay, std::nullopt },
        { 22, Removes::Overlay, 23, "15" },
        { 23, Removes::Overlay, 24 },
        { 24, Removes::Overlay, 25 },
        { 25, Removes::Overlay, 26, "16" },
        { 26, Removes::Nothing, 27 },
        { 27, Removes::Nothing, 28 },
        { 28, Removes::Bubble, 29 },
        { 29, Removes::QuestButton, 30, "17" },
        { 30, Removes::Nothing, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("step " + std::to_string(c.step));
        resetTutorial();
        host->tutorialMode = true;
        host->calls.clear();
        popups.clear();
        m_net->cancelAllRequests();
        // Both views up (the bubble and overlay of earlier steps), and the quest button.
        manager()->ShowTutorialStep(4);
        if (c.step == 29)
            manager()->ShowTutorialStep(16);
        else
            manager()->ShowTutorialStep(5);
        manager()->ShowTutorialStep(c.step);
        const int shownBefore = manager()->currentTutorialStep();
        const bool bubbleBefore = bubbleUp(), overlayBefore = overlayUp();
        const std::size_t stagesBefore = stageCalls().size();

        post(Value::integer(c.step), Value::integer(1));

        switch (c.removes) {
        case Removes::Bubble:
            if (!c.next || TutorialStepTable::kindOf(*c.next) != TutorialStepTable::Kind::Bubble) {
                EXPECT_FALSE(bubbleUp());
            }
            break;
        case Removes::Overlay:
            if (!c.next || TutorialStepTable::kindOf(*c.next) != TutorialStepTable::Kind::Overlay) {
                EXPECT_FALSE(overlayUp());
            }
            break;
        case Removes::Both:
            EXPECT_FALSE(bubbleUp());
            EXPECT_FALSE(overlayUp());
            break;
        case Removes::QuestButton:
            EXPECT_EQ(views->isoLayer()->viewWithTag(TutorialManager::kQuestButtonTag), nullptr);
            break;
        case Removes::Nothing:
            if (!c.next || TutorialStepTable::kindOf(*c.next) == TutorialStepTable::Kind::Other) {
                EXPECT_EQ(bubbleUp(), bubbleBefore);
                if (c.step != 30) {
                    EXPECT_EQ(overlayUp(), overlayBefore);
                }
            }
            break;
        }
        EXPECT_EQ(manager()->currentTutorialStep(), c.next ? *c.next : shownBefore);
        const auto stages = stageCalls();
        if (c.stage) {
            ASSERT_EQ(stages.size(), stagesBefore + 1);
            EXPECT_EQ(stages.back(), std::string("u62:") + c.stage);
        } else {
            EXPECT_EQ(stages.size(), stagesBefore);
        }
        if (c.step == 12) {
            EXPECT_EQ(std::count(host->calls.begin(), host->calls.end(), "hideHOGScene"), 1);
        }
    }
}

TEST_F(TutorialStepMachine, TheStageIsSavedAfterTheNextStepIsShown)
{
    std::optional<std::size_t> savesWhenStepTwoShowed;
    host->onPageview = [&](const std::string& name) {
        if (name == "new_user_flow:2")
            savesWhenStepTwoShowed = stageCalls().size();
    };
    manager()->ShowTutorialStep(1);
    post(Value::integer(1), Value::integer(1));
    ASSERT_TRUE(savesWhenStepTwoShowed.has_value());
    EXPECT_EQ(*savesWhenStepTwoShowed, 0u);
    ASSERT_EQ(stageCalls(), (std::vector<std::string> { "u62:11" }));
    EXPECT_EQ(manager()->savedStages(), (std::vector<std::string> { "11" }));
    auto call = heldCall("user.updateTutorialStage");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->arguments().size(), 2u) << "user id, then stage";
}

TEST_F(TutorialStepMachine, StepTwentyThreeGoesToTwentyFiveOnceTheBuildingIsReady)
{
    for (bool ready : { false, true }) {
        SCOPED_TRACE(ready ? "ready" : "still building");
        resetTutorial();
        manager()->setPrimaryAnubisReady(ready);
        manager()->ShowTutorialStep(23);
        post(Value::integer(23), Value::integer(1));
        EXPECT_TRUE(manager()->secondAnubisHandled());
        EXPECT_EQ(manager()->currentTutorialStep(), ready ? 25 : 24);
    }
}

// The building controller reports the tutorial building due, once for the first statue and
// again for the second.
TEST_F(TutorialStepMachine, TheDueBuildingIsMarkedReadyOnceAndItsViewsKeptInFront)
{
    View& layer = *views->isoLayer();
    const auto tail = [&layer](std::size_t n) {
        const auto& all = layer.subviews();
        std::vector<View*> last;
        for (std::size_t i = all.size() >= n ? all.size() - n : 0; i < all.size(); ++i)
            last.push_back(all[i].get());
        return last;
    };
    manager()->ShowTutorialStep(22);
    auto overlay = TutorialViewController::getInstanceIfMade();
    ASSERT_TRUE(overlay && overlay->superview() == &layer);
    auto placement = std::make_shared<View>();
    auto popover = std::make_shared<View>();
    layer.addSubview(placement);
    layer.addSubview(popover);

    // First due while the second statue is still being placed.
    manager()->tutorialBuildingDue(layer, *popover, placement.get());
    EXPECT_TRUE(manager()->primaryAnubisReady());
    EXPECT_EQ(popover->tag(), TutorialManager::kReadyBuildingTag);
    EXPECT_EQ(tail(2), (std::vector<View*> { placement.get(), overlay.get() }));
    EXPECT_EQ(manager()->currentTutorialStep(), 22) << "the tutorial does not move on";

    // Due again (the second statue): the first popover, the overlay, then the bubble to the front.
    auto secondPopover = std::make_shared<View>();
    layer.addSubview(secondPopover);
    manager()->tutorialBuildingDue(layer, *secondPopover, placement.get());
    EXPECT_EQ(secondPopover->tag(), 0) << "only the first popover is tagged";
    auto bubble = TutorialConversationController::getInstanceIfMade();
    const bool bubbleOnLayer = bubble && bubble->isViewLoaded() && bubble->view()->superview() == &layer;
    std::vector<View*> front { popover.get(), overlay.get() };
    if (bubbleOnLayer)
        front.push_back(bubble->view().get());
    EXPECT_EQ(tail(front.size()), front);
    EXPECT_TRUE(manager()->primaryAnubisReady());

    // Ready after the second statue was handled: step 24's wait is cleaned up.
    resetTutorial();
    manager()->setSecondAnubisHandled(true);
    manager()->ShowTutorialStep(24);
    auto third = std::make_shared<View>();
    layer.addSubview(third);
    manager()->tutorialBuildingDue(layer, *third, nullptr);
    EXPECT_TRUE(manager()->primaryAnubisReady());
    EXPECT_EQ(third->tag(), TutorialManager::kReadyBuildingTag);
    EXPECT_EQ(manager()->currentTutorialStep(), 25);
}

TEST_F(TutorialStepMachine, StepTwentyTwoStampsTheFirstBuilding)
{
    EXPECT_FALSE(manager()->primaryAnubisStamped());
    manager()->ShowTutorialStep(22);
    post(Value::integer(22), Value::integer(1));
    EXPECT_TRUE(manager()->primaryAnubisStamped());
    EXPECT_FALSE(manager()->secondAnubisHandled());
    EXPECT_EQ(manager()->currentTutorialStep(), 23);
}

TEST_F(TutorialStepMachine, StepThirtyEndsTheTutorialAndLaterPostsAreIgnored)
{
    manager()->ShowTutorialStep(30);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].first, "AddMoreNeighborPopUp");
    EXPECT_EQ(popups[0].second["headerText"].asString(), "邀请邻居");
    EXPECT_EQ(popups[0].second["descriptionText"].asString(), "邻居越多越好");
    host->calls.clear();
    post(Value::integer(30), Value::integer(1));
    EXPECT_EQ(host->calls,
        (std::vector<std::string> { "tutorialMode off", "gameplayLoop 1.0", "refreshQuests", "refreshLater off" }));
    // A second press on the popup, or any later step, does nothing.
    host->calls.clear();
    post(Value::integer(30), Value::integer(1));
    post(Value::integer(4), Value::integer(0));
    EXPECT_TRUE(host->calls.empty());
    EXPECT_EQ(manager()->currentTutorialStep(), 30);
    EXPECT_FALSE(bubbleUp());
}

TEST_F(TutorialStepMachine, TheQuestButtonTakesTheOverlayAwayAndShowsStepSeventeen)
{
    manager()->ShowTutorialStep(16);
    View* button = views->isoLayer()->viewWithTag(TutorialManager::kQuestButtonTag);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(overlayUp());
    manager()->questButtonPressed();
    EXPECT_FALSE(overlayUp());
    EXPECT_EQ(manager()->currentTutorialStep(), 17);
    EXPECT_TRUE(bubbleUp());
}

TEST_F(TutorialStepMachine, TheResumeStepOfEveryStage)
{
    struct Case {
        int stage;
        int step;
    };
    // 9 and 17 have no row of their own: the start and the last step. 15 waits for the bought
    // building before its tap-to-finish.
    for (const Case& c : { Case { 9, 0 }, Case { 10, 0 }, Case { 11, 0 }, Case { 12, 0 }, Case { 13, 13 },
             Case { 14, 16 }, Case { 15, 24 }, Case { 16, 28 }, Case { 17, 30 }, Case { 0, 0 } }) {
        SCOPED_TRACE(c.stage);
        EXPECT_EQ(TutorialManager::resumeStepForStage(c.stage), c.step);
        EXPECT_TRUE(TutorialManager::canResumeAt(c.stage));
    }
}

} // namespace
} // namespace tessaly::test
