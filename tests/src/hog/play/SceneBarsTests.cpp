/*
 * Exercises the two bars around a scene: the bottom one with its item slots, picture hints,
 * cooldown and blitz clock, and the top one with score, combo and the way home. Taps are made by
 * calling the bars' own methods, and results are read from labels, frames and hidden flags. The
 * cooldown runs on a worker thread whose updates come back through the loop, so a test joins the
 * worker and then pumps the loop before it reads the outcome. The blitz clock runs on simulated
 * time and is started and heard through signals.
 */
#include "ScenePlayFixture.h"

#include "app/GameViewController.h"
#include "server/vo/MissionVO.h"
#include "shell/effects/ClockView.h"
#include "shell/effects/HudAnimatedBars.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <chrono>
#include <limits>

namespace tessaly::test {
namespace {

// Supplies a current mission, scenes with chosen items and a cooldown that does not really wait.
class SceneBarsTests : public ScenePlayFixture {
protected:
    // The top bar takes its title from this mission's name, and the abort request carries its mid.
    SceneBarsTests()
    {
        auto mission = std::make_shared<MissionVO>();
        mission->mid = "9001";
        mission->name = "mission_fx";
        game()->currentMission = mission;
    }
    std::shared_ptr<HogBottomHudController> bottom()
    {
        auto bar = HogBottomHudController::getInstance();
        // Replaces the real waiting by a note of each step's length in microseconds, so a long
        // cooldown finishes at once. The call comes from the worker, so the list is read only
        // after the worker is joined.
        bar->setSleeper([this](std::chrono::microseconds step) { steps.push_back(step.count()); });
        return bar;
    }
    std::shared_ptr<HogTopHudController> top() { return HogTopHudController::getInstance(); }
    // "fx_scene" in the scene view with its record's items listed.
    void sceneWithItems(std::vector<const char*> names)
    {
        auto record = std::make_shared<SceneItemsVO>();
        record->gameMode = 1;
        for (const char* name : names) {
            auto item = std::make_shared<ItemVO>();
            item->name = name;
            // The object name is what links an item to a clip in the scene: "vase_2" is looked up
            // as "vase".
            item->objectName = ItemVO::getObjectNameFromItemVOName(name);
            record->items.push_back(item);
        }
        sceneModel()->loadScene(*record);
        m_tree = readFixture(content::FixtureScenes::kScene);
        UIHOGScene::sharedInstance()->initializeScene(m_tree.root, m_tree.touchable, UIHOGScene::kTypeNormal);
    }
    // The order matters: after the join the worker can post nothing more, so one pump delivers all
    // that it has asked for.
    void finishCooldown()
    {
        bottom()->joinCooldownWorker();
        loop().pump();
    }
    // A null label gives a readable mismatch instead of a crash.
    std::string text(const std::shared_ptr<Label>& label) const { return label ? label->text() : "<none>"; }

    // Length of each recorded cooldown step, in microseconds.
    std::vector<long long> steps;
};

TEST_F(SceneBarsTests, TheTwoLayoutsShowTheirOwnElements)
{
    auto bar = bottom();
    // Expected visibility of each element in the two layouts. Elements with false twice are hidden
    // in both.
    struct Row {
        const char* element;
        std::shared_ptr<View> view;
        bool standard;
        bool blitz;
    };
    const Row rows[] = {
        { "_blitzTimer", bar->_blitzTimer, false, true },
        { "_blitzTimerTxt", bar->_blitzTimerTxt, false, true },
        { "_blitzTimerOverLay", bar->_blitzTimerOverLay, false, true },
        { "_blitzTimerOverLayGreen", bar->_blitzTimerOverLayGreen, false, true },
        { "_hintPanel", bar->_hintPanel, true, false },
        { "_ftdStatusText", bar->_ftdStatusText, false, false },
        { "_ftdInfoText", bar->_ftdInfoText, false, false },
        { "_ftdBar", bar->_ftdBar, false, false },
        { "_left_tab", bar->_left_tab, true, true },
        { "_right_tab", bar->_right_tab, true, false },
        { "_right_long_tab", bar->_right_long_tab, false, true },
        { "_txtNumFound", bar->_txtNumFound, true, false },
        { "_itemPanel", bar->_itemPanel, true, true },
        { "_hintArrow", bar->_hintArrow, false, false },
    };
    // Blitz goes first, so the second pass also proves that the standard layout undoes everything
    // blitz had shown or hidden.
    for (bool blitz : { true, false }) {
        blitz ? bar->setHogBlitzMode() : bar->setHogMode();
        for (const Row& row : rows) {
            ASSERT_NE(row.view, nullptr) << row.element;
            EXPECT_EQ(!row.view->isHidden(), blitz ? row.blitz : row.standard)
                << row.element << (blitz ? " blitz" : "");
        }
        EXPECT_EQ(text(bar->_hinttext), blitz ? "HogBottomHud.a4" : "HogBottomHud.a3");
        if (blitz) {
            EXPECT_EQ(text(bar->_blitzTimerTxt), "60");
            EXPECT_DOUBLE_EQ(bar->_blitzTimerOverLay->alpha(), 0);
            EXPECT_DOUBLE_EQ(bar->_blitzTimerOverLayGreen->alpha(), 0.7);
        }
    }
    // The slots carry their index as tag; the block lies over them.
    const auto slots = bar->slots();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(slots[std::size_t(i)]->tag(), i);
    // Slot 1 carries the tag 1 as well, so the lookup has to reach the panel before the slots.
    EXPECT_EQ(bar->view->viewWithTag(1), bar->_itemPanel.get());
    EXPECT_EQ(bar->blockView->frame(), bar->_itemPanel->frame());
    // The bar ends at the screen's lower edge: 647 + 121 = 768.
    EXPECT_EQ(bar->view->frame(), (Rect { { 0, 647 }, { 1024, 121 } }));
    EXPECT_NE(bar->thermoButtonRedImage, nullptr);
    EXPECT_NE(bar->thermoButtonBlueImage, nullptr);
}

TEST_F(SceneBarsTests, ItemPicturesCountDownAndAFourthTapDoesNothing)
{
    game()->gameRules->showItemPicCount = 3;
    sceneWithItems({ "VASE_1", "cup_2", "key_3" });
    auto bar = bottom();
    bar->reset_pic_hint();
    EXPECT_EQ(text(bar->showItemPicCountTxt), "X3");
    for (const char* expected : { "X2", "X1", "X0" }) {
        // The digit of the expected text doubles as the slot, so the taps go to slots 2, 1 and 0,
        // each with an item.
        const int slot = expected[1] - '0';
        bar->button_click(slot);
        EXPECT_EQ(text(bar->showItemPicCountTxt), expected);
        ASSERT_NE(bar->quickHintView(), nullptr);
        // Each tap starts a cooldown, which is brought to its end before the next tap.
        finishCooldown();
    }
    // With the count at X0 a further tap neither goes below zero nor puts up another panel: the
    // pointer stays the same.
    auto shown = bar->quickHintView();
    bar->button_click(0);
    EXPECT_EQ(text(bar->showItemPicCountTxt), "X0");
    EXPECT_EQ(bar->quickHintView(), shown);
}

TEST_F(SceneBarsTests, EmptySlotsAndItemsWithoutAClipSpendNoPicture)
{
    game()->gameRules->showItemPicCount = 2;
    // Only two items are listed, so the slots from 2 on are empty.
    sceneWithItems({ "pagoda_1", "vase_2" });
    auto bar = bottom();
    bar->reset_pic_hint();
    bar->button_click(0); // no clip of that name
    bar->button_click(4); // past the end of the list
    bar->button_click(5);
    EXPECT_EQ(text(bar->showItemPicCountTxt), "X2");
    EXPECT_EQ(bar->quickHintView(), nullptr);
    bar->button_click(1); // "vase" finds the clip "Vase"
    EXPECT_EQ(text(bar->showItemPicCountTxt), "X1");
    // Joins the worker that the successful tap started.
    finishCooldown();
}

TEST_F(SceneBarsTests, ThePicturePanelSlidesInStaysAndSlidesOut)
{
    game()->gameRules->showItemPicCount = 1;
    game()->gameRules->showItemPicAnimationDuration = 1;
    game()->gameRules->showItemPicTime = 2;
    sceneWithItems({ "vase_1" });
    auto bar = bottom();
    bar->reset_pic_hint();
    bar->button_click(0);
    auto panel = bar->quickHintView();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->superview(), UIHOGScene::sharedInstance()->view().get());
    // Slides from below the bar's top edge (y 652) up over it.
    EXPECT_EQ(panel->frame().size, (Size { 165, 168 }));
    // Holds right after the tap, because the centre already has the slide's end value: y is 768 -
    // 121 - 78 = 569. With a height of 168 the panel then reaches from 485 to 653.
    EXPECT_EQ(panel->center(), (Point { 82.5, 768 - 121 - 78 }));
    // At 2.91 seconds the panel is still in its stay, which ends at 3 after one second of sliding
    // and two of waiting.
    advance(1.01 + 1.9);
    EXPECT_EQ(bar->quickHintView(), panel);
    // At 3.11 seconds the slide out has begun, and the centre has its new end value of 737. The
    // panel itself remains until that slide is over.
    advance(0.2);
    EXPECT_EQ(panel->center(), (Point { 82.5, 768 - 121 + 90 }));
    EXPECT_EQ(bar->quickHintView(), panel);
    // At 4.12 seconds the slide out, due to end at 4, is done, and the panel has left both the bar
    // and the scene.
    advance(1.01);
    EXPECT_EQ(bar->quickHintView(), nullptr);
    EXPECT_EQ(panel->superview(), nullptr);
    finishCooldown();
}

TEST_F(SceneBarsTests, A36SecondCooldownRuns360StepsOfATenthOfASecond)
{
    game()->gameRules->showItemPicCount = 1;
    game()->gameRules->showItemPicCooldownTime = 36;
    sceneWithItems({ "vase_1" });
    auto bar = bottom();
    bar->reset_pic_hint();
    bar->button_click(0);
    EXPECT_FALSE(bar->clockView()->isHidden());
    EXPECT_FALSE(bar->blockView->isHidden());
    // Still 0 although the worker may already be running, since its updates wait for the loop to
    // be pumped.
    EXPECT_EQ(bar->clockView()->angel(), 0);
    finishCooldown();
    // 360 steps of 100000 microseconds make 36 seconds, and the clock moves from 0 to 360 over
    // them, one degree a step.
    EXPECT_EQ(steps, std::vector<long long>(360, 100000));
    EXPECT_EQ(bar->clockView()->angel(), 360);
    EXPECT_TRUE(bar->clockView()->isHidden());
    EXPECT_TRUE(bar->blockView->isHidden());
}

// The cool-down from the rules becomes microseconds only within range; the clock is the shell's,
// inset in the picture's frame.
TEST_F(SceneBarsTests, TheCooldownIsRangeCheckedAndDrawnByTheShellsClock)
{
    // Negative, not-a-number, infinite and far too large values all become 0, so none of them
    // reaches the integer conversion. The maximum itself is still accepted.
    const std::pair<double, std::int64_t> cases[] = { { 36, 36000000 }, { 0, 0 }, { -5, 0 },
        { std::numeric_limits<double>::quiet_NaN(), 0 }, { std::numeric_limits<double>::infinity(), 0 }, { 1e12, 0 },
        { HogBottomHudController::kMaxCooldownSeconds,
            std::int64_t(HogBottomHudController::kMaxCooldownSeconds) * 1000000 } };
    for (const auto& [seconds, micros] : cases)
        EXPECT_EQ(HogBottomHudController::cooldownMicroseconds(seconds), micros) << seconds;

    auto bar = bottom();
    const Rect picture = bar->showItemPicClockView->frame();
    const Rect clock = bar->clockView()->frame();
    EXPECT_EQ(clock.origin.x, picture.origin.x + ClockView::kInsetX);
    EXPECT_EQ(clock.origin.y, picture.origin.y + ClockView::kInsetY);
}

// The bonus bar runs down after a combo; the score bar is its base alone, no fill.
TEST_F(SceneBarsTests, TheBonusBarRunsDownAndTheScoreBarHasNoFill)
{
    auto bar = top();
    bar->initializeHud();
    bar->updateData();
    EXPECT_EQ(bar->_scoreBar->kind(), HudAnimatedBars::kScore);
    EXPECT_EQ(bar->_scoreBar->fillImage, nullptr);
    // A combo of 3 fills the bar to 100. After one second it is partly run down, and after eleven
    // it has stopped and its fill is hidden.
    bar->updateComboWithValue(3);
    EXPECT_EQ(bar->_bonousBar->currentBonusFill, 100);
    advance(1);
    EXPECT_LT(bar->_bonousBar->currentBonusFill, 100);
    EXPECT_GT(bar->_bonousBar->currentBonusFill, 1);
    advance(10);
    EXPECT_FALSE(bar->_bonousBar->isCountingDown());
    EXPECT_TRUE(bar->_bonousBar->fillImage->isHidden());
}

TEST_F(SceneBarsTests, DroppingTheBarStopsItsCooldownWorkerAndNothingArrivesAfterwards)
{
    game()->gameRules->showItemPicCount = 1;
    game()->gameRules->showItemPicCooldownTime = 3600;
    sceneWithItems({ "vase_1" });
    // The real sleeper: an hour-long cooldown that only the bar's end can cut short.
    auto bar = HogBottomHudController::getInstance();
    bar->reset_pic_hint();
    bar->button_click(0);
    // Watches the bar without owning it. Once the test and the singleton have let go, it must be
    // gone, which also shows that the worker does not keep it alive.
    std::weak_ptr<HogBottomHudController> weak = bar;
    bar.reset();
    // Drops the last owner. If the worker could not be woken from its sleep, the test would stand
    // here for an hour.
    resetSingletons();
    EXPECT_TRUE(weak.expired());
    loop().pump(); // the worker's last requests find no bar
}

TEST_F(SceneBarsTests, TheBlitzClockTicksWarnsEndsOnceAndRestarts)
{
    auto bar = bottom();
    bar->setHogBlitzMode();
    int ended = 0;
    auto& signals = manager()->scenes().signals();
    auto heard = signals.blitzClockEnded.connect([&] { ++ended; });
    signals.blitzStarted.emit();
    // Passes no time but lets the start signal's work run, so the clock is set before the first
    // tick.
    advance(0);
    EXPECT_EQ(text(bar->_blitzTimerTxt), "60");
    // Advances one tick at a time, so the label is updated once per step.
    auto tick = [&](int n) {
        for (int i = 0; i < n; ++i)
            advance(HogBottomHudController::kBlitzTick);
    };
    tick(1);
    EXPECT_EQ(text(bar->_blitzTimerTxt), "59");
    tick(45); // 14 left
    EXPECT_EQ(text(bar->_blitzTimerTxt), "14");
    EXPECT_DOUBLE_EQ(bar->_blitzTimerOverLay->alpha(), 0);
    // The warning begins at 13 and not at 14: the two overlays swap, one going to 0.7 and the
    // other to 0.
    tick(1);
    EXPECT_EQ(text(bar->_blitzTimerTxt), "13");
    EXPECT_DOUBLE_EQ(bar->_blitzTimerOverLay->alpha(), 0.7);
    EXPECT_DOUBLE_EQ(bar->_blitzTimerOverLayGreen->alpha(), 0);
    tick(13);
    EXPECT_EQ(text(bar->_blitzTimerTxt), "0");
    EXPECT_EQ(ended, 0);
    // Reaching 0 does not end the round. The tick after it does, the 61st in all.
    tick(1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(bar->clockTimer(), nullptr);
    // With the timer gone, further ticks cannot report the end again.
    tick(5);
    EXPECT_EQ(ended, 1);

    // A second start while running counts from 60 again; a layout switch stops without ending.
    signals.blitzStarted.emit();
    advance(0);
    tick(10);
    signals.blitzStarted.emit();
    advance(0);
    // The restart leaves a single clock counting from 60: one tick gives 59, where the earlier
    // count would have gone from 50 to 49.
    tick(1);
    EXPECT_EQ(text(bar->_blitzTimerTxt), "59");
    bar->setHogMode();
    // More than the 61 ticks a full round needs, so a clock left running would have raised the
    // count.
    tick(70);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(bar->clockTimer(), nullptr);
}

TEST_F(SceneBarsTests, TheScoreGroupsItsDigitsAndTheComboShowsFromTwo)
{
    auto bar = top();
    bar->initializeHud();
    bar->updateScoreWithValue(1500);
    EXPECT_EQ(text(bar->scoreValue), "1,500");
    // The value is added to the score, 1500 + 250 = 1750, and does not replace it.
    bar->updateScoreWithValue(250);
    EXPECT_EQ(text(bar->scoreValue), "1,750");
    // A combo of 1 neither shows the text nor starts the bonus bar. Both begin at 2.
    bar->updateComboWithValue(1);
    EXPECT_TRUE(bar->comboText->isHidden());
    EXPECT_FALSE(bar->_bonousBar->isCountingDown());
    bar->updateComboWithValue(2);
    EXPECT_FALSE(bar->comboText->isHidden());
    EXPECT_EQ(text(bar->comboText), "2X HogTopHud.a2");
    EXPECT_TRUE(bar->_bonousBar->isCountingDown());
    bar->updateComboWithValue(5);
    EXPECT_EQ(text(bar->comboText), "5X HogTopHud.a2");
    // A new play starts from 0 with the home button on.
    bar->disableHogTopHudButton();
    bar->initializeHud();
    EXPECT_EQ(text(bar->scoreValue), "0");
    EXPECT_TRUE(bar->homeButton->isEnabled());
    EXPECT_EQ(text(bar->_hogName), "mission_fx.title");
}

TEST_F(SceneBarsTests, HomeInTheTutorialOnlyTellsAndNeverAborts)
{
    // The tutorial is switched on both in the fixture's flag and in the shell's main view
    // controller.
    tutorial = true;
    auto controller = std::make_shared<GameViewController>(m_views);
    ShellSession shell({ .mainViewController = controller });
    controller->setIsTutorialMode(true);
    top()->homeButtonTapped();
    auto popup = std::dynamic_pointer_cast<GenericPopUp>(m_views->getPopupIfOpen(GenericPopUp::kClassName));
    ASSERT_NE(popup, nullptr);
    // Without a delegate no button of this pop-up can lead back to the bar and its abort.
    EXPECT_FALSE(popup->hasDelegate());
    EXPECT_EQ(popup->style(), GenericPopUp::kPopUpNormal);
    EXPECT_EQ(held("AbortSceneAction"), nullptr);
}

TEST_F(SceneBarsTests, ExitAbortsAndReturnsToTheGardenWhileContinueOnlyCloses)
{
    playToStart();
    // The right button continues and the left one exits. The right one has to go first, because
    // exiting ends the play that both cycles share.
    for (int button : { GenericPopUpDelegate::kRightButtonId, GenericPopUpDelegate::kLeftButtonId }) {
        SCOPED_TRACE(button);
        top()->homeButtonTapped();
        auto popup = std::dynamic_pointer_cast<GenericPopUp>(m_views->getPopupIfOpen(GenericPopUp::kClassName));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->style(), GenericPopUp::kPopUpYesNo);
        top()->onButtonClick(nullptr, button, *popup);
        // Runs what the click has queued before the pop-up and the view mode are looked at.
        loop().pump();
        EXPECT_EQ(m_views->getPopupIfOpen(GenericPopUp::kClassName), nullptr);
        // Every check below turns on this: continuing must leave the mode, the scene view and the
        // marks as they were.
        const bool exit = button == GenericPopUpDelegate::kLeftButtonId;
        EXPECT_EQ(held("AbortSceneAction") != nullptr, exit);
        EXPECT_EQ(manager()->gameModeInstance() == nullptr, exit);
        EXPECT_EQ(m_views->viewMode(), exit ? ViewManager::kViewModeGarden : ViewManager::kViewModeScene);
        EXPECT_EQ(blitzMarksHidden, exit ? 1 : 0);
    }
    EXPECT_EQ(held("AbortSceneAction")->actionParameter()["mid"].asString(), "9001");
    // Counted over both cycles, so the garden's bars came back for the exit alone.
    EXPECT_EQ(gardenBarsShown, 1);
}

} // namespace
} // namespace tessaly::test
