/*
 * Exercises a clock dial that darkens all but a swept sector, a splash screen, and two looping
 * picture animations. The clock is drawn to an image and probed for alpha, so the test checks real
 * pixels. The splash screen is loaded through its own initialiser and then checked for progress
 * bar width, placement and the pictures chosen by language and device. Those choices come from the
 * shared ProgramSettings, which have to be set before the screen is created.
 */
#include "EffectsFixture.h"
#include "shell/effects/ClockView.h"
#include "shell/effects/FireworksAnimation.h"
#include "shell/effects/FlowersAnimation.h"
#include "shell/effects/SplashScreenController.h"
#include "ui/Compositor.h"
#include "ui/Image.h"
#include "ui/ImageView.h"

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

namespace tessaly::test {
namespace {

class ClockViewTest : public EffectsFixture { };

// The frame moves in by 3 and 9 and shrinks by 10 and 18: x 10 + 3, y 20 + 9, width 110 - 10,
// height 118 - 18.
TEST_F(ClockViewTest, InsetsItsRectangle)
{
    ClockView clock({ 10, 20, 110, 118 });
    EXPECT_EQ(clock.frame(), (Rect { 13, 29, 100, 100 }));
}

// Whether the clock is dark at a point 30 points from the centre in a compass direction.
struct ClockCase {
    const char* name;
    int angel;
    bool darkNorthEast, darkSouthEast, darkSouthWest, darkNorthWest;
};

void PrintTo(const ClockCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClockViewPixels : public ClockViewTest, public ::testing::WithParamInterface<ClockCase> { };

TEST_P(ClockViewPixels, DarkensEverythingButTheSweptSector)
{
    const ClockCase& c = GetParam();
    // The offsets of -3 and -9 cancel the inset, so the frame comes out at the origin and the
    // probe points can be given straight from a centre of (50, 50).
    auto clock = std::make_shared<ClockView>(Rect { -3, -9, 110, 118 }); // a 100 x 100 dial
    clock->setAngel(c.angel);
    auto picture = Compositor::snapshot(*clock, 1);
    ASSERT_NE(picture, nullptr);
    // Each probe lies on a diagonal, so both offsets are 30 / sqrt(2), about 21.2, and its
    // distance from the centre is 30. That keeps it well inside the disc and in the middle of its
    // quarter, away from sector edges. With y growing downwards, north is centre.y minus d.
    const double d = 30 / std::sqrt(2.0);
    const Point centre { 50, 50 };
    const struct {
        Point p;
        bool dark;
    } probes[] = { { { centre.x + d, centre.y - d }, c.darkNorthEast },
        { { centre.x + d, centre.y + d }, c.darkSouthEast }, { { centre.x - d, centre.y + d }, c.darkSouthWest },
        { { centre.x - d, centre.y - d }, c.darkNorthWest } };
    for (const auto& probe : probes)
        EXPECT_NEAR(picture->alphaAt(probe.p), probe.dark ? 0.8 : 0, 0.02) << probe.p.x << "," << probe.p.y;
    // From (2, 2) to the centre is about 67.9 points, beyond the radius of 50, so the corner stays
    // clear whatever the angle.
    EXPECT_EQ(picture->alphaAt({ 2, 2 }), 0); // outside the disc
}

// The sweep starts at north and runs clockwise. At 90 degrees only the north-east quarter is
// clear, at 180 the south-east joins it, and at 270 just the north-west is still dark.
INSTANTIATE_TEST_SUITE_P(Table, ClockViewPixels,
    ::testing::Values(ClockCase { "Quarter", 90, false, true, true, true },
        ClockCase { "Half", 180, false, false, true, true },
        ClockCase { "ThreeQuarters", 270, false, false, false, true }),
    [](const auto& info) { return std::string(info.param.name); });

class SplashScreenTest : public EffectsFixture { };

struct BarCase {
    const char* name;
    double fraction;
    double width;
};

void PrintTo(const BarCase& c, std::ostream* os)
{
    *os << c.name;
}

class SplashScreenBar : public SplashScreenTest, public ::testing::WithParamInterface<BarCase> { };

TEST_P(SplashScreenBar, ProgressBarGrowsFromFortyToFourHundredFifteenPoints)
{
    const BarCase& c = GetParam();
    auto splash = SplashScreenController::initWithNibName();
    ASSERT_TRUE(splash->loadStatus()) << splash->loadStatus().error();
    ASSERT_NE(splash->progressView, nullptr);
    const Rect before = splash->progressView->frame();
    // Gives the bar a known width of 0.2 * 375 + 40 = 115 first, so a refused value shows as the
    // bar staying at 115.
    splash->updateProgressBarWith(0.2);
    splash->updateProgressBarWith(c.fraction);
    const Rect after = splash->progressView->frame();
    EXPECT_DOUBLE_EQ(after.size.width, c.width);
    EXPECT_EQ(after.origin, before.origin);
    EXPECT_EQ(after.size.height, before.size.height);
    advance(0.3); // the change is animated, and ends where the model is
    EXPECT_NEAR(splash->progressView->layer().presentationState().bounds.size.width, c.width, 1e-6);
}

// The width is 40 plus 375 times the fraction, so 0.5 gives 187.5 + 40 = 227.5. A fraction
// slightly over 1 is still applied and 30 / 29 gives about 427.9, past the full 415, but 150 is
// ignored.
INSTANTIATE_TEST_SUITE_P(Table, SplashScreenBar,
    ::testing::Values(BarCase { "Empty", 0, 40 }, BarCase { "Half", 0.5, 227.5 }, BarCase { "Full", 1, 415 },
        BarCase { "PastTheLastPhase", 30.0 / 29, 30.0 / 29 * 375 + 40 },
        BarCase { "TooLargeKeepsTheBar", 150, 0.2 * 375 + 40 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplashScreenTest, IsCentredOnTheScreenWithTheBannerPlacedForAnIPad)
{
    auto splash = SplashScreenController::initWithNibName();
    const Rect frame = splash->view()->frame();
    EXPECT_EQ(frame.origin, (Point { 512 - frame.size.width / 2, 384 - frame.size.height / 2 }));
    const Rect banner = splash->bannerView->frame();
    // The banner's x plus its width comes to 1088, so it reaches 64 points past a width of 1024.
    EXPECT_EQ(banner.origin.x, 1024 - banner.size.width + 64);
}

struct PictureCase {
    const char* name;
    const char* folder;
    bool pad;
    bool lowResolution;
    const char* loading;
    const char* badge; // empty: the layout's own (none)
};

void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << c.name;
}

// The settings are static and the pictures are picked while the screen loads, which is why each
// case sets all three before creating the controller.
class SplashScreenPictures : public SplashScreenTest, public ::testing::WithParamInterface<PictureCase> { };

TEST_P(SplashScreenPictures, LanguageFolderAndScreenChooseTheLoadingPictureAndBadge)
{
    const PictureCase& c = GetParam();
    ProgramSettings::setLanguageFolder(c.folder);
    ProgramSettings::setIsPadDevice(c.pad);
    ProgramSettings::setIsLowResolutionPhone(c.lowResolution);
    auto splash = SplashScreenController::initWithNibName();
    ASSERT_NE(splash->loadingScreenView->image(), nullptr);
    EXPECT_EQ(splash->loadingScreenView->image()->name(), c.loading);
    if (*c.badge) {
        ASSERT_NE(splash->m_img->image(), nullptr);
        EXPECT_EQ(splash->m_img->image()->name(), c.badge);
    } else {
        EXPECT_EQ(splash->m_img->image(), nullptr);
    }
    // Unloading drops both pictures but leaves the image views in place, so they can still be
    // asked for their image here.
    splash->viewDidUnload();
    EXPECT_EQ(splash->loadingScreenView->image(), nullptr);
    EXPECT_EQ(splash->m_img->image(), nullptr);
}

// The loading picture depends on language and on the low-resolution flag, so a retina phone shares
// the iPad's. The badge exists only for zh_tw/, where the iPad alone gets the @2x file.
INSTANTIATE_TEST_SUITE_P(Table, SplashScreenPictures,
    ::testing::Values(PictureCase { "SimplifiedPad", "zh_cn/", true, false, "final_mainloadingsceen.png", "" },
        PictureCase { "SimplifiedOldPhone", "zh_cn/", false, true, "final_mainloadingsceen_iphone.png", "" },
        PictureCase { "TraditionalPad", "zh_tw/", true, false, "final_mainloadingsceen_tw.png", "_GDCaward_tw@2x.png" },
        PictureCase {
            "TraditionalRetinaPhone", "zh_tw/", false, false, "final_mainloadingsceen_tw.png", "_GDCaward_tw.png" },
        PictureCase {
            "TraditionalOldPhone", "zh_tw/", false, true, "final_mainloadingsceen_iphone_tw.png", "_GDCaward_tw.png" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplashScreenTest, TakesItsViewOffTheScreenWhenItGoes)
{
    View screen(Rect { 0, 0, 1024, 768 });
    auto splash = SplashScreenController::initWithNibName();
    screen.addSubview(splash->view());
    // The screen still shares ownership of the view, so releasing the controller does not by
    // itself make the view disappear. The screen empties because the controller's destruction
    // takes the view out.
    splash.reset();
    EXPECT_TRUE(screen.subviews().empty());
}

// The two animations differ only in their numbers here: 15 flower pictures over 2.5 seconds, or 6
// a second, against 17 firework pictures over 2.
TEST_F(SplashScreenTest, FrameAnimationsLoopTheirPicturesFromViewLoad)
{
    auto flowers = FlowersAnimation::initViewWithFrame({ 10, 20, 100, 100 });
    EXPECT_EQ(flowers->view()->frame(), (Rect { 10, 20, 100, 100 }));
    ASSERT_NE(flowers->container(), nullptr);
    EXPECT_EQ(flowers->animationImages.size(), 15u);
    EXPECT_EQ(flowers->animationImages.front()->name(), "flower_1.png");
    EXPECT_EQ(flowers->animationImages.back()->name(), "flower_15.png");
    EXPECT_DOUBLE_EQ(flowers->container()->animationDuration(), 2.5);
    EXPECT_TRUE(flowers->container()->isAnimating());

    View screen(Rect { 0, 0, 1024, 768 });
    auto fireworks = FireworksAnimation::initViewWithFrame({ 0, 0, 200, 200 });
    screen.addSubview(fireworks->view());
    EXPECT_EQ(fireworks->animationImages.size(), 17u);
    EXPECT_DOUBLE_EQ(fireworks->container()->animationDuration(), 2.0);
    // Held separately so that the picture view can still be asked whether it stopped after onTimer
    // has taken the animation's view off the screen.
    auto container = fireworks->container();
    fireworks->onTimer();
    EXPECT_FALSE(container->isAnimating());
    EXPECT_TRUE(screen.subviews().empty());
}

} // namespace
} // namespace tessaly::test
