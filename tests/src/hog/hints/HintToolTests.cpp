/*
 * Taps the hint tools in the bottom bar, lets time pass with run(), then looks at what the bar
 * shows, what the player has left and which calls were made. A tool with uses left starts a timed
 * view, takes one use and makes one call; with none left the tap opens the shop instead. SetUp
 * starts a play with six items, so each test begins on a live bar.
 */
#include "HintFixture.h"

#include "ui/Label.h"

namespace tessaly::test {
namespace {

const std::vector<std::string> kToolItems { "vase_1", "cup_2", "key_3", "lamp_4", "rotor_5", "fan_6" };

class HintToolTests : public HintFixture {
protected:
    void SetUp() override
    {
        // Three goggles, one thermometer and two flashes. The single thermometer matters: one tap
        // uses it up in the test of the last one.
        player(15, 3, 1, 2);
        playWith(kToolItems);
    }
    void use(int tool)
    {
        switch (tool) {
        case HogBottomHudController::kGoggles: bar()->onGogglesHintClicked(); break;
        case HogBottomHudController::kThermometer: bar()->onThermoHintClicked(); break;
        case HogBottomHudController::kFlash: bar()->onFlashHintClicked(); break;
        // FAIL() returns from use() only; the calling test runs on, already marked as failed.
        default: FAIL() << "no hint tool " << tool;
        }
    }
    std::shared_ptr<BasePanel> shop() { return m_views->getPopupIfOpen("HintJamPopup"); }
};

TEST_F(HintToolTests, GogglesReportTheirUseOnceWithTheBasicHintsSoFar)
{
    bar()->onButtonHintClicked();
    run(50); // the spotlight is over and the basic hint charged again
    use(HogBottomHudController::kGoggles);
    EXPECT_EQ(bar()->goggleCountTxt->text(), "2");
    EXPECT_EQ(user()->goggles(), 2);
    // Two hints were used but one call was made: the basic hint waits in the record and travels
    // with the next tool's report.
    ASSERT_EQ(usedCalls().size(), 1u);
    const Value& sent = usedCalls()[0]->actionParameter()[HogSceneUpdateHintUsedAction::kRecordParameter];
    EXPECT_EQ(sent["goggles"].asString(), "-1");
    EXPECT_EQ(sent["hints"].asString(), "-1");
    EXPECT_EQ(sent["thermometer"].asString(), "0");
    // Reporting leaves the goggles entry at 0, while the basic hint's -1 stays in the record.
    EXPECT_EQ(record()->goggles, 0);
    EXPECT_EQ(record()->hints, -1);
    // A failed call keeps what was counted here.
    usedCalls()[0]->fail(Value::dictionary({ { "errorVO", Value::dictionary({ { "code", 500 } }) } }));
    EXPECT_EQ(user()->goggles(), 2);
    EXPECT_EQ(bar()->goggleCountTxt->text(), "2");
}

TEST_F(HintToolTests, EndingTheHintsLeavesARunningToolToItsTimer)
{
    use(HogBottomHudController::kGoggles);
    bar()->disableHints();
    for (const auto& button : { bar()->btnHint, bar()->btnGoggle, bar()->btnTherm, bar()->btnFlash })
        EXPECT_FALSE(button->isEnabled());
    EXPECT_NE(bar()->goggleView, nullptr);
    EXPECT_TRUE(bar()->isHintRunning());
    // The goggles last 12 seconds; the extra 0.1 puts the check past their end.
    run(12.1);
    EXPECT_EQ(bar()->goggleView, nullptr);
    EXPECT_FALSE(bar()->isHintRunning());
}

TEST_F(HintToolTests, TheLastThermometerShowsTheBuyButtonAndTheNextTapOpensTheShop)
{
    use(HogBottomHudController::kThermometer);
    EXPECT_TRUE(bar()->thermCountTxt->isHidden());
    EXPECT_FALSE(bar()->buyThermometers->isHidden());
    run(12.1);
    // Using up the last one does not open the shop by itself; a tap with none left does.
    EXPECT_EQ(shop(), nullptr);
    use(HogBottomHudController::kThermometer);
    ASSERT_NE(shop(), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<HintJamPopup>(shop())->kind, 2);
    EXPECT_FALSE(bar()->isHintRunning());
    EXPECT_EQ(usedCalls().size(), 1u);
}

TEST_F(HintToolTests, OneHintRunsAtATime)
{
    use(HogBottomHudController::kGoggles);
    bar()->onButtonHintClicked();
    use(HogBottomHudController::kFlash);
    EXPECT_EQ(bar()->hintView, nullptr);
    EXPECT_EQ(bar()->flashView, nullptr);
    EXPECT_EQ(user()->flash(), 2);
    EXPECT_EQ(usedCalls().size(), 1u);
    // The recharge of the basic hint does not block a tool.
    run(12.1);
    bar()->onButtonHintClicked();
    // Long enough for the basic hint itself to end, but not its recharge.
    run(3);
    use(HogBottomHudController::kFlash);
    EXPECT_NE(bar()->flashView, nullptr);
}

// Developer builds: the cheat makes the tools free; other builds ignore it and sell them.
TEST_F(HintToolTests, WithTheSceneCheatToolsCostNothingAndSendNothing)
{
    game()->isSceneCheatEnabled = true;
    player(1, 0, 0, 0);
    bar()->hintSetup();
    use(HogBottomHudController::kGoggles);
    // One body serves both builds: a developer build shows the goggles and no shop, any other
    // build the shop and no goggles.
    EXPECT_EQ(bar()->goggleView != nullptr, isDeveloperBuild());
    EXPECT_EQ(shop() != nullptr, !isDeveloperBuild());
    EXPECT_EQ(user()->goggles(), 0);
    EXPECT_TRUE(usedCalls().empty());
}

TEST_F(HintToolTests, EachToolEndsOnItsOwnTimer)
{
    struct Row {
        int tool;
        double seconds;
        std::function<bool(HogBottomHudController&)> shown;
    };
    const Row rows[] = {
        { HogBottomHudController::kGoggles, 12, [](HogBottomHudController& b) { return b.goggleView != nullptr; } },
        { HogBottomHudController::kThermometer, 12, [](HogBottomHudController& b) { return b.thermoView != nullptr; } },
        { HogBottomHudController::kFlash, 2, [](HogBottomHudController& b) { return b.flashView != nullptr; } },
    };
    // Uses for every row, so no tap lands in the shop.
    player(15, 3, 3, 3);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tool);
        use(row.tool);
        EXPECT_TRUE(row.shown(*bar()));
        // Looks on either side of the end: goggles and thermometer still run at 11.95 seconds and
        // are over at 12.05, the flash at 1.95 and 2.05.
        run(row.seconds - 0.05);
        EXPECT_TRUE(bar()->isHintRunning());
        run(0.1);
        EXPECT_FALSE(bar()->isHintRunning());
        EXPECT_FALSE(row.shown(*bar()));
    }
}

TEST_F(HintToolTests, TheThermometerMarksTheSlotsOfNearItemsAndRestoresTheBases)
{
    use(HogBottomHudController::kThermometer);
    auto b = bar();
    auto vase = SceneModel::shared()->getItemForMovieClipName("vase");
    ASSERT_NE(vase, nullptr);
    b->button21->setTitle("");
    // Called directly with the vase as the near item, so the result does not hang on where the
    // thermometer lies.
    b->updateButtonsForThermoHint({ vase });
    std::vector<std::string> looks;
    // Compared by pointer: anything but the red image counts as blue.
    for (const auto& slot : b->slots())
        looks.push_back(slot->backgroundImageForState(ControlStateNormal) == b->thermoButtonRedImage ? "red" : "blue");
    // The vase's slot only; the empty slot is never near.
    EXPECT_EQ(looks, (std::vector<std::string> { "red", "blue", "blue", "blue", "blue", "blue" }));
    run(12.1);
    for (const auto& slot : b->slots())
        EXPECT_EQ(slot->backgroundImageForState(ControlStateNormal)->name(), "item_base.png");
}

TEST_F(HintToolTests, TheIdleArrowShowsOnThe31stTickAfterTheLastReset)
{
    struct Row {
        const char* reset;
        std::function<void()> act;
    };
    const Row rows[] = {
        { "find", [this] { tap("cup"); } },
        { "tool tap into the shop",
            [this] {
                // With no goggles left the tap opens the shop, yet it starts the arrow's wait
                // again just as a find does.
                player(15, 0, 0, 0);
                use(HogBottomHudController::kGoggles);
                m_views->closePopup("HintJamPopup");
            } },
    };
    auto arrow = bar()->_hintArrow;
    // With a tick each second, 30 have passed at 30.5 and the arrow is still hidden; the 31st
    // falls before 31.5.
    run(30.5);
    EXPECT_TRUE(arrow->isHidden());
    run(1);
    EXPECT_FALSE(arrow->isHidden());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reset);
        run(50);
        run(20);
        row.act();
        run(30);
        EXPECT_TRUE(arrow->isHidden());
        run(1);
        EXPECT_FALSE(arrow->isHidden());
    }
    // The basic hint stops the arrow until the next play's set-up.
    run(20);
    bar()->onButtonHintClicked();
    run(80);
    EXPECT_TRUE(arrow->isHidden());
    EXPECT_EQ(bar()->hintsArrowTimer, nullptr);
}

TEST_F(HintToolTests, TheIdleArrowNeverShowsInBlitzOrTheTutorial)
{
    // The play begun in SetUp is ended first, and the tutorial flag is set before the next one
    // starts.
    manager()->hideHOGScene();
    tutorial = true;
    playWith(kToolItems, 1);
    run(70);
    EXPECT_TRUE(bar()->_hintArrow->isHidden());
    manager()->hideHOGScene();
    // Cleared so that mode 5 alone keeps the arrow away in the second half.
    tutorial = false;
    playWith(kToolItems, 5);
    run(70);
    EXPECT_TRUE(bar()->_hintArrow->isHidden());
}

} // namespace
} // namespace tessaly::test
