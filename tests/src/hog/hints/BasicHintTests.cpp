/*
 * Checks the bottom bar's hint tools: which are unlocked, and how the spotlight runs, recharges
 * and finds its target. A hint tap opens a view on the root view and lowers the hint count in the
 * play's record; one timer then ends the spotlight, while a slower one draws the recharge arc and
 * finally allows the next hint. Where ticks are counted, the clock moves through run() in small
 * steps; elsewhere one long advance is enough.
 */
#include "HintFixture.h"

#include "hog/scene/UIMaskedView.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly::test {
namespace {

const std::vector<std::string> kItems { "vase_1", "cup_2", "key_3", "lamp_4", "rotor_5", "fan_6" };

class BasicHintTests : public HintFixture { };

// A missing image turns into a readable name, so a wrong icon shows up as a failed comparison and
// not as a null access.
std::string nameOf(const std::shared_ptr<Image>& image)
{
    return image ? image->name() : std::string("<none>");
}

TEST_F(BasicHintTests, ToolsUnlockByLevelWithTheirIconAndCountOrBuyButton)
{
    struct Row {
        int level;
        bool cheat;
        bool pad;
        bool goggles, thermometer, flash;
    };
    // The rows sit on the unlock levels: goggles are off at 4 and on at 5, thermometers are on at
    // 10, the flash is off at 10 and on at 15. In the last row the cheat opens all three at level
    // 1, but only in a developer build.
    const Row rows[] = {
        { 4, false, true, false, false, false },
        { 5, false, true, true, false, false },
        { 10, false, false, true, true, false },
        { 15, false, true, true, true, true },
        { 1, true, false, isDeveloperBuild(), isDeveloperBuild(), isDeveloperBuild() },
    };
    playWith(kItems);
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "level " << row.level << (row.cheat ? " cheat" : ""));
        ProgramSettings::setIsPadDevice(row.pad);
        game()->isSceneCheatEnabled = row.cheat;
        // Goggles in stock, thermometers out, one flash.
        player(row.level, 2, 0, 1);
        // Must come after device, cheat, level and stock are set, because the bar is brought up to
        // date with them here. The play itself is started once for all the rows.
        bar()->hintSetup();
        struct Tool {
            std::shared_ptr<Button> button;
            bool enabled;
            const char *stock, *empty, *locked;
            int count;
            std::shared_ptr<Label> label;
            std::shared_ptr<Button> buy;
        };
        auto b = bar();
        const Tool tools[] = {
            { b->btnGoggle, row.goggles, "icon_gog.png", "icon_gogDis.png", "icon_gogLocked.png", 2, b->goggleCountTxt,
                b->buyGoggles },
            { b->btnTherm, row.thermometer, "icon_therm.png", "icon_thermDis.png", "icon_thermLocked.png", 0,
                b->thermCountTxt, b->buyThermometers },
            { b->btnFlash, row.flash, "hint_flash.png", "hint_flashDis.png", "hint_flashLocked.png", 1,
                b->flashCountTxt, b->buyFlashes },
        };
        for (const auto& tool : tools) {
            EXPECT_EQ(tool.button->isEnabled(), tool.enabled) << tool.stock;
            const unsigned state = tool.enabled ? ControlStateNormal : ControlStateDisabled;
            // The lock wins over the stock. At level 5 the thermometer shows its locked icon
            // although none are left; at level 10, with the same stock of 0, it shows the "Dis"
            // icon.
            const std::string expected = tool.enabled ? (tool.count ? tool.stock : tool.empty) : tool.locked;
            // The iPad sets the icon as the button's image, other devices as its background.
            EXPECT_EQ(nameOf(row.pad ? tool.button->imageForState(state) : tool.button->backgroundImageForState(state)),
                expected);
            // Count and buy button depend on the stock alone: at level 4 the goggles are locked
            // and still show their 2.
            EXPECT_EQ(tool.label->isHidden(), tool.count == 0) << tool.stock;
            EXPECT_EQ(tool.buy->isHidden(), tool.count != 0) << tool.stock;
            if (tool.count) {
                EXPECT_EQ(tool.label->text(), std::to_string(tool.count));
            }
        }
    }
}

TEST_F(BasicHintTests, TheIdleArrowStartsInStandardFlashlightAndParadoxOnly)
{
    for (int mode : { 1, 2, 4, 5 }) {
        SCOPED_TRACE(mode);
        playWith(kItems, mode);
        EXPECT_EQ(bar()->hintsArrowTimer != nullptr, mode != 5);
        // The bar is shared between plays, so each one is closed before the next mode's timer is
        // looked at.
        manager()->hideHOGScene();
    }
}

TEST_F(BasicHintTests, TheSpotlightEndsOnItsFiftySecondTickAndTheArcRechargesAfter361Drawings)
{
    playWith(kItems);
    auto b = bar();
    b->onButtonHintClicked();
    ASSERT_NE(b->hintView, nullptr);
    EXPECT_EQ(b->hintView->superview(), m_root.get());
    EXPECT_NE(b->hintView->sheet(), nullptr);
    EXPECT_TRUE(b->isHintRunning());
    EXPECT_FALSE(b->animationView->isHidden());
    // One drawing, due at 0.125 s, has happened by now.
    run(0.13);
    EXPECT_EQ(b->animationView->degreeAngle, 271);
    // Brings the time since the tap to 51 x 0.05 + 0.025 = 2.575 s, halfway between ticks 51 and
    // 52; the 0.13 s already spent is taken off.
    run(51 * 0.05 + 0.025 - 0.13);
    EXPECT_NE(b->hintView, nullptr);
    EXPECT_EQ(HogBottomHudController::spotlightTickCount(), 51);
    run(0.05); // the 52nd tick, 2.6 s after the tap
    EXPECT_EQ(b->hintView, nullptr);
    EXPECT_FALSE(b->isHintRunning());

    // 361 drawings at 0.125 s end the turn; the next tick charges the hint.
    run(361 * 0.125 - 2.625 + 0.01);
    EXPECT_EQ(b->animationView->loop_count, 1);
    EXPECT_FALSE(b->isOneHintEnabled);
    b->onButtonHintClicked(); // during the recharge: nothing
    EXPECT_EQ(b->hintView, nullptr);
    // The tap made during the recharge must not be counted as a use.
    EXPECT_EQ(record()->hints, -1);
    run(0.125);
    EXPECT_TRUE(b->isOneHintEnabled);
    EXPECT_TRUE(b->animationView->isHidden());
    b->onButtonHintClicked();
    EXPECT_NE(b->hintView, nullptr);
    // Two uses, no call: the count travels with the saved progress.
    EXPECT_EQ(record()->hints, -2);
    EXPECT_TRUE(usedCalls().empty());
    EXPECT_EQ(mode()->sceneProgVO->encode()["special_items_vo"]["hints"].asString(), "-2");
}

TEST_F(BasicHintTests, WithoutAMatchingClipNothingIsDrawnAndTheHintStillCounts)
{
    playWith({ "ghost_1" });
    auto b = bar();
    b->onButtonHintClicked();
    // No clip answers to this item, so the view opens without a sheet or target point, but the use
    // is counted and the recharge begins as usual.
    ASSERT_NE(b->hintView, nullptr);
    EXPECT_EQ(b->hintView->sheet(), nullptr);
    EXPECT_FALSE(b->hintView->targetPoint.has_value());
    EXPECT_EQ(record()->hints, -1);
    EXPECT_FALSE(b->isOneHintEnabled);
    advance(2.7);
    EXPECT_EQ(b->hintView, nullptr);
}

TEST_F(BasicHintTests, ADarkScenesMaskHidesForTheSpotlightAndComesBack)
{
    playWith(kItems);
    // Sets the running scene up again as a dark one, which is what gives it a mask.
    scene()->initializeScene(m_tree.root, m_tree.touchable, UIHOGScene::kTypeDark);
    ASSERT_NE(scene()->maskView(), nullptr);
    bar()->onButtonHintClicked();
    EXPECT_TRUE(scene()->maskView()->isHidden());
    // Just past the 2.6 s at which the spotlight ends and has to bring the mask back.
    advance(2.7);
    EXPECT_FALSE(scene()->maskView()->isHidden());
}

// The spotlight's circle sits on the centre of the rectangle where the clip is drawn, for a
// clip at the top of the tree and one inside another, on the iPad and elsewhere.
TEST_F(BasicHintTests, TheSpotlightShinesWhereTheClipIsDrawn)
{
    struct Row {
        bool pad;
        std::uint32_t pick; // 0: the vase (level 1), 1: the cup inside it (level 2)
    };
    for (const Row row : { Row { true, 0 }, Row { true, 1 }, Row { false, 0 }, Row { false, 1 } }) {
        SCOPED_TRACE(::testing::Message() << (row.pad ? "iPad" : "other") << " pick " << row.pick);
        ProgramSettings::setIsPadDevice(row.pad);
        // The shared objects are dropped after the device changes so that they are made anew for
        // it. The new manager then needs its collaborators again, including the factory that
        // records each mode in played.
        resetSingletons();
        manager()->setCollaborators([this] {
            auto c = collaborators();
            c.makePlayMode = [this](int mode, std::weak_ptr<ViewManager> views) {
                auto made = GamePlayInterface::createForMode(mode, std::move(views));
                played.push_back(made);
                return made;
            };
            return c;
        }());
        playWith({ "vase_1", "cup_2" }, 1, row.pick);
        auto target = clip(row.pick == 0 ? "Vase" : "cup");
        ASSERT_NE(target, nullptr);
        // Measured from the clip itself before the hint is opened, so the expected centre doesn't
        // depend on the spotlight's own reckoning.
        const Rect onScreen = target->convertRectTo(target->bounds(), m_root.get());
        bar()->onButtonHintClicked();
        auto spot = bar()->hintView;
        ASSERT_NE(spot, nullptr);
        ASSERT_TRUE(spot->targetPoint.has_value());
        // The target point is in the spotlight view's coordinates, so the view's origin is taken
        // off. Where that view starts at x = 65, a clip centred at x = 300 on the root view would
        // give 235.
        const Point expected { onScreen.origin.x + onScreen.size.width / 2 - spot->frame().origin.x,
            onScreen.origin.y + onScreen.size.height / 2 - spot->frame().origin.y };
        EXPECT_NEAR(spot->targetPoint->x, expected.x, 1e-6);
        EXPECT_NEAR(spot->targetPoint->y, expected.y, 1e-6);
        EXPECT_EQ(spot->frame().origin.x, row.pad ? 0 : 65);
        // Long enough for the spotlight and the recharge of about 45 s to finish before the next
        // row.
        advance(50);
    }
}

} // namespace
} // namespace tessaly::test
