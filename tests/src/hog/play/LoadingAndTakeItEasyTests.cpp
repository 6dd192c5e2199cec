/*
 * Checks the loading screen's layout and rotations and the countdown pop-up that interrupts a
 * scene. The loading screen is built directly, and its views and layer animations are read without
 * running them. The pop-up is opened through the view manager, and simulated seconds then take it
 * to its closing. While it is open, a flag on the shared scene is set, and closing has to clear
 * it.
 */
#include "ScenePlayFixture.h"

#include "hog/play/HogLoadingAnimationController.h"
#include "ui/Animation.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"

#include <numbers>

namespace tessaly::test {
namespace {

// Adds the two pop-up helpers, both going through the view manager so that opening and looking up
// use the same register.
class LoadingAndTakeItEasyTests : public ScenePlayFixture {
protected:
    std::shared_ptr<TakeItEasyPopup> open(std::int32_t seconds)
    {
        return m_views->show<TakeItEasyPopup>({ .seconds = seconds });
    }
    // Asks the view manager and not the pop-up, because the tests hold a pointer that keeps a
    // closed pop-up alive.
    bool isOpen() const { return m_views->getPopupIfOpen(TakeItEasyPopup::kClassName) != nullptr; }
};

// The loading screen covers the whole screen on every device (1152 points off the iPad), its clock
// in the middle.
TEST_F(LoadingAndTakeItEasyTests, TheLoadingScreenSpansTheScreenWithItsClockInTheMiddle)
{
    for (bool pad : { true, false }) {
        SCOPED_TRACE(pad ? "pad" : "phone");
        // Set before the screen is built, so that it is laid out for this device. The clock's
        // middle is then x 512 on the iPad and 576 elsewhere.
        ProgramSettings::setIsPadDevice(pad);
        const double screen = pad ? 1024 : 1152;
        HogLoadingAnimationController loading(m_views);
        ASSERT_TRUE(loading.view);
        EXPECT_EQ(loading.view->frame(), (Rect { 0, 0, screen, 768 }));
        EXPECT_EQ(loading._background->frame(), (Rect { 0, 0, screen, 768 }));
        // Each part's own centre is converted to the screen's coordinates, so the check holds
        // however deep the part is nested.
        for (const auto& part : { loading.outerRing, loading.clockRing, loading.minHand })
            EXPECT_DOUBLE_EQ(part->convertPointTo(part->bounds().center(), loading.view.get()).x, screen / 2);
    }
}

TEST_F(LoadingAndTakeItEasyTests, TheLoadingScreenTurnsEachPartAtItsOwnSpeedAndDirection)
{
    HogLoadingAnimationController loading(m_views);
    EXPECT_EQ(sounds, std::vector<std::string> { HogLoadingAnimationController::kStartSound });
    // One full turn in radians. The sign gives the direction, and only the outer ring turns the
    // positive way.
    const double turn = 2 * std::numbers::pi;
    struct Row {
        const char* part;
        std::shared_ptr<ImageView> view;
        double angle;
        double period;
    };
    const Row rows[] = {
        { "outerRing", loading.outerRing, turn, 5 },
        { "clockRing", loading.clockRing, -turn, 5 },
        { "gearMedium1", loading.gearMedium1, -turn, 4 },
        { "gearMedium2", loading.gearMedium2, -turn, 4 },
        { "gearSmall1", loading.gearSmall1, -turn, 2 },
        { "gearSmall2", loading.gearSmall2, -turn, 2 },
        { "gearLarge1", loading.gearLarge1, -turn, 10 },
        { "minHand", loading.minHand, -turn, 1 },
        { "hourHand", loading.hourHand, -turn, 2 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.part);
        ASSERT_NE(row.view, nullptr);
        auto animation = std::dynamic_pointer_cast<const BasicAnimation>(
            row.view->layer().animationForKey(HogLoadingAnimationController::kRotationKey));
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->keyPath, "transform.rotation");
        // Checked before the optional is read in the next expectation.
        ASSERT_TRUE(animation->toValue.has_value());
        EXPECT_DOUBLE_EQ(std::get<double>(*animation->toValue), row.angle);
        EXPECT_DOUBLE_EQ(animation->duration, row.period);
        // Endless and not removed on completion, so the parts keep turning however long the
        // loading takes.
        EXPECT_EQ(animation->repeatCount, LayerAnimation::infinity);
        EXPECT_FALSE(animation->removedOnCompletion);
    }
    // The pictures come from the bundle.
    EXPECT_NE(loading.outerRing->image(), nullptr);
    EXPECT_NE(loading._background->image(), nullptr);
}

TEST_F(LoadingAndTakeItEasyTests, TheCountdownShowsFiveToOneAndClosesAtFiveSeconds)
{
    auto popup = open(UIHOGScene::kTakeItEasySeconds);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(UIHOGScene::sharedInstance()->isShowingTakeItEasyPopup);
    // The texts are the panel's own.
    EXPECT_EQ(popup->headerText->text(), "TakeItEasyPopUp.a1");
    // Centred in the 1024 by 768 screen, whose middle is 512, 384.
    EXPECT_EQ(popup->view()->frame().origin,
        (Point { 512 - popup->view()->frame().size.width / 2, 384 - popup->view()->frame().size.height / 2 }));
    // The first text is read before any time passes. Four seconds then add 4, 3, 2 and 1.
    std::vector<std::string> shown { popup->timeToDisappear->text() };
    for (int second = 1; second <= 4; ++second) {
        advance(1);
        shown.push_back(popup->timeToDisappear->text());
    }
    EXPECT_EQ(shown, (std::vector<std::string> { "5", "4", "3", "2", "1" }));
    EXPECT_TRUE(isOpen());
    // The fifth second closes the pop-up instead of showing a 0.
    advance(1);
    EXPECT_FALSE(isOpen());
    EXPECT_FALSE(UIHOGScene::sharedInstance()->isShowingTakeItEasyPopup);
}

TEST_F(LoadingAndTakeItEasyTests, OneSecondShowsOneAndClosesAfterASecond)
{
    auto popup = open(1);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->timeToDisappear->text(), "1");
    // Stops just short of the second, and the next 0.02 carries the clock to 1.01 and past it.
    advance(0.99);
    EXPECT_TRUE(isOpen());
    advance(0.02);
    EXPECT_FALSE(isOpen());
}

TEST_F(LoadingAndTakeItEasyTests, WithoutTimeItClosesAtItsFirstTickNeverDuringItsSetUp)
{
    // Zero and a negative time behave alike: the pop-up opens fully, flag included, and the first
    // tick after a second closes it.
    for (const std::int32_t seconds : { 0, -3 }) {
        SCOPED_TRACE(seconds);
        auto popup = open(seconds);
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(isOpen());
        EXPECT_TRUE(UIHOGScene::sharedInstance()->isShowingTakeItEasyPopup);
        advance(1.01);
        EXPECT_FALSE(isOpen());
        EXPECT_FALSE(UIHOGScene::sharedInstance()->isShowingTakeItEasyPopup);
        // The pop-up is still held here, so it can be seen that closing let go of its timer.
        EXPECT_EQ(popup->countdownTimer(), nullptr);
    }
}

} // namespace
} // namespace tessaly::test
