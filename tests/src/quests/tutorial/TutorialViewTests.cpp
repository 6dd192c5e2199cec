// The tutorial's two views: the speech bubble's looks and buttons, and the overlay's hit test,
// arrow and dimmed layer.

#include "TutorialFixture.h"

#include "quests/TutorialStepTable.h"
#include "shell/SharedNames.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/GraphicsContext.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace tessaly::test {
namespace {

using T = TutorialStepTable;

// Lets a test press one of the bubble's buttons and read back exactly what it posted, apart from
// any step change the post would cause.
class TutorialViews : public TutorialFixture {
protected:
    // The notifications the bubble's buttons post, as {step, mode}.
    std::vector<std::pair<int, int>> pressRecorded(const std::function<void()>& press)
    {
        std::vector<std::pair<int, int>> posted;
        host->tutorialMode = false; // only what the button posts, not what the machine does with it
        // Declared after the vector its callback writes to, so it is destroyed first. The token
        // has to stay in scope until the press has returned.
        auto token = NotificationCenter::defaultCenter().observe(
            names::kTutorialStepNotification, nullptr, [&](const Notification& n) {
                posted.emplace_back(
                    intValueOf(n.userInfo[names::kTutorialStepKey]), intValueOf(n.userInfo[names::kStepModeKey]));
            });
        press();
        // Turns the mode on whatever it was before, so a test that needs it off has to clear it
        // again after this call.
        host->tutorialMode = true;
        return posted;
    }
};

TEST_F(TutorialViews, SkipModeMovesTheGuideAndTheBubbleUp)
{
    struct Case {
        bool skip;
        Point character, tip;
    };
    // Skip mode puts the guide 150 points higher (580 to 430) and the bubble 118 higher and 4 to
    // the right (536, 368 to 540, 250). The plain case runs second, so a position left over from
    // skip mode would fail it.
    for (const Case& c : { Case { true, { 175, 430 }, { 540, 250 } }, Case { false, { 175, 580 }, { 536, 368 } } }) {
        SCOPED_TRACE(c.skip ? "skip" : "plain");
        auto bubble = TutorialConversationController::getInstance();
        bubble->showCharacterConversionWithData(Value::dictionary({ { T::kStepKey, 7 }, { T::kSkipModeKey, c.skip } }));
        EXPECT_EQ(bubble->leftCharacter->center(), c.character);
        EXPECT_EQ(bubble->toolTipView->center(), c.tip);
        EXPECT_EQ(bubble->skipView->isHidden(), !c.skip);
    }
}

TEST_F(TutorialViews, TheBubbleDrawsWhatItsDictionarySays)
{
    auto bubble = TutorialConversationController::getInstance();
    bubble->showCharacterConversionWithData(Value::dictionary({ { T::kStepKey, 12 }, { T::kTitleKey, "嗯" },
        { T::kDescriptionKey, "回花园" }, { T::kThinkingKey, true }, { T::kBoxBubbleKey, true } }));
    EXPECT_EQ(bubble->characterArt(), "Zezadad_7.png");
    // The name alone would pass with a missing picture, so the loaded image is checked as well.
    EXPECT_NE(bubble->leftCharacter->image(), nullptr) << "the bundle has the thinking guide";
    EXPECT_FALSE(bubble->leftCharacter->isHidden());
    EXPECT_EQ(bubble->bubbleArt(), "bg_boxBubble.png");
    EXPECT_EQ(bubble->titleLabel->text(), "嗯");
    EXPECT_EQ(bubble->textLabel->text(), "回花园");
    EXPECT_DOUBLE_EQ(bubble->textLabel->font().size(), 16);

    // Leaves out the thinking and box keys, which selects the other guide picture and the other
    // bubble. Hiding the guide affects only its view: the art name is still set.
    bubble->showCharacterConversionWithData(
        Value::dictionary({ { T::kStepKey, 10 }, { T::kCharacterHiddenKey, true } }));
    EXPECT_EQ(bubble->characterArt(), "Zezadad_2.png");
    EXPECT_TRUE(bubble->leftCharacter->isHidden());
    EXPECT_EQ(bubble->bubbleArt(), "bg_bubble.png");
}

TEST_F(TutorialViews, NextCleansUpTheBubblesStepAndSkipJumpsOverItsPair)
{
    struct Case {
        int current;
        std::vector<std::pair<int, int>> posted;
    };
    // Steps 7 and 8 form one pair and 11 and 12 the other. Skipping from either half posts the
    // second half with mode 1, so 7 gives {8, 1} and 11 gives {12, 1}. Steps 10 and 4 belong to no
    // pair and post nothing.
    const Case cases[] = { { 7, { { 8, 1 } } }, { 8, { { 8, 1 } } }, { 11, { { 12, 1 } } }, { 12, { { 12, 1 } } },
        { 10, {} }, { 4, {} } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        // No dictionary is shown in this loop: skip takes its step from the manager.
        manager()->setCurrentTutorialStep(c.current);
        auto bubble = TutorialConversationController::getInstance();
        EXPECT_EQ(pressRecorded([&] { bubble->skipButtonTouched(); }), c.posted);
    }
    auto bubble = TutorialConversationController::getInstance();
    // Next takes its step from the bubble's dictionary instead. The loop's last case set the
    // manager to step 4, yet 14 is what gets posted.
    bubble->showCharacterConversionWithData(Value::dictionary({ { T::kStepKey, 14 } }));
    EXPECT_EQ(pressRecorded([&] { bubble->nextButtonTouched(); }), (std::vector<std::pair<int, int>> { { 14, 1 } }));
}

TEST_F(TutorialViews, SkipAtElevenCleansUpTwelveWhichLeavesTheScene)
{
    // Here tutorial mode stays on, so the manager acts on the post: skipping at 11 cleans up 12
    // and moves on to 13. The exact count makes sure the scene is left once, not once for each
    // step of the pair.
    manager()->ShowTutorialStep(11);
    TutorialConversationController::getInstance()->skipButtonTouched();
    EXPECT_EQ(manager()->currentTutorialStep(), 13);
    EXPECT_EQ(std::count(host->calls.begin(), host->calls.end(), "hideHOGScene"), 1);
}

TEST_F(TutorialViews, TheOverlayLetsTouchesThroughOnlyInsideTheClickEllipse)
{
    auto overlay = TutorialViewController::getInstance();
    // Step 5: the click ellipse (450, 315, 110, 110) inside the hole (450, 305, 130, 130).
    overlay->setHoleRect({ 450, 305, 130, 130 });
    overlay->setClickRect({ 450, 315, 110, 110 });
    struct Case {
        const char* where;
        Point p;
        bool passes;
    };
    // The click ellipse spans y 315 to 425 and the hole y 305 to 435. The point (515, 310) is
    // therefore inside the hole but 5 points above the click ellipse, which shows that the visible
    // hole does not decide what passes.
    const Case cases[] = {
        { "click centre", { 505, 370 }, true },
        { "hole only, above the click ellipse", { 515, 310 }, false },
        { "far away", { 100, 100 }, false },
        { "on the bubble, outside the click ellipse", { 700, 300 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // A null hit lets the touch go on to what lies beneath; returning the overlay ends it
        // there.
        View* hit = overlay->hitTest(c.p);
        if (c.passes)
            EXPECT_EQ(hit, nullptr);
        else
            EXPECT_EQ(hit, overlay.get()) << "swallowed by the overlay itself";
    }
    // An empty click area (step 24) swallows everything.
    overlay->setClickRect({ 530, 350, 0, 0 });
    // Even the empty area's own origin must not count as inside. The second point passed with the
    // earlier click rectangle, so it shows that the old area is gone.
    EXPECT_EQ(overlay->hitTest({ 530, 350 }), overlay.get());
    EXPECT_EQ(overlay->hitTest({ 505, 370 }), overlay.get());
    // Touch handling off (after the purchase): everything passes.
    overlay->setUserInteractionEnabled(false);
    EXPECT_EQ(overlay->hitTest({ 100, 100 }), nullptr);
    EXPECT_EQ(overlay->hitTest({ 530, 350 }), nullptr);
}

TEST_F(TutorialViews, TheArrowTurnsAndBouncesByDirection)
{
    struct Case {
        int direction;
        double angle;
        Point to; // where the bounce goes from (300, 200)
        bool animated;
    };
    const double pi = std::numbers::pi;
    // Directions 1 to 4 move the arrow 10 points up, down, right and left, with y growing
    // downwards. The unrotated picture serves for left, so right needs a half turn. The values 0
    // and 7 stand for everything outside 1 to 4: an arrow that is placed but neither turned nor
    // moved.
    const Case cases[]
        = { { 1, -pi / 2, { 300, 190 }, true }, { 2, pi / 2, { 300, 210 }, true }, { 3, pi, { 310, 200 }, true },
              { 4, 0, { 290, 200 }, true }, { 0, 0, { 300, 200 }, false }, { 7, 0, { 300, 200 }, false } };
    auto overlay = TutorialViewController::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        overlay->animateArrowBy({ 300, 200 }, c.direction);
        auto arrow = overlay->arrowImgView;
        ASSERT_NE(arrow, nullptr);
        EXPECT_EQ(arrow->superview(), overlay.get());
        // The size is checked before rotation: a quarter turn makes the 88 by 86 picture cover 86
        // by 88.
        EXPECT_EQ(arrow->bounds().size, (Size { 88, 86 }));
        EXPECT_EQ(arrow->transform(), AffineTransform::rotation(c.angle));
        // The centre already holds the far end of the bounce, while the movement itself lives in
        // the layer's "position" animation.
        EXPECT_EQ(arrow->center(), c.to);
        auto bounce = std::dynamic_pointer_cast<const BasicAnimation>(arrow->layer().animationForKey("position"));
        // The cast gives null for a missing animation, which is what 0 and 7 expect. For 1 to 4 a
        // null stops the test before the fields are read.
        ASSERT_EQ(bounce != nullptr, c.animated);
        if (bounce) {
            EXPECT_DOUBLE_EQ(bounce->duration, 0.5);
            EXPECT_TRUE(bounce->autoreverses);
            // At half a second a way, this many repeats run for well over an hour, so the bounce
            // does not stop while a player hesitates.
            EXPECT_DOUBLE_EQ(bounce->repeatCount, 10000);
        }
    }
    // Only the newest arrow is on the overlay.
    int arrows = 0;
    // The loop above asked for six arrows, so a count of one proves that each call removed the
    // arrow before it.
    for (const auto& sub : overlay->subviews())
        arrows += sub->accessibilityIdentifier() == "tutorialArrow" ? 1 : 0;
    EXPECT_EQ(arrows, 1);
}

// The overlay's own drawing, read back pixel by pixel.
TEST_F(TutorialViews, TheDimmedLayerIsHalfBlackWithAClearSoftEdgedHole)
{
    auto overlay = TutorialViewController::getInstance();
    overlay->setHoleRect({ 412, 40, 200, 40 }); // step 2 on iPad: a wide ellipse
    // At scale 1 a point is a pixel, so view coordinates can be used directly to read the surface.
    GraphicsContext ctx(Size { 1024, 768 }, 1.0);
    overlay->draw(ctx, overlay->bounds());
    // The surface now belongs to the test, which destroys it at the end. After the null check only
    // EXPECTs follow, so a failed check cannot skip that call.
    cairo_surface_t* surface = ctx.takeSurface();
    ASSERT_NE(surface, nullptr);
    // Cairo requires a flush before the pixels are read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Reads 32-bit pixels with alpha in the top byte of the native integer, so the shift works for
    // either byte order. Rows are stepped by the stride, which may be wider than the visible
    // pixels.
    auto alphaAt = [&](int x, int y) {
        std::uint32_t pixel;
        std::memcpy(&pixel, data + y * stride + x * 4, 4);
        return double(pixel >> 24) / 255.0;
    };
    EXPECT_NEAR(alphaAt(100, 600), 0.5, 0.01) << "far from the hole";
    EXPECT_NEAR(alphaAt(1000, 10), 0.5, 0.01);
    EXPECT_NEAR(alphaAt(512, 60), 0.0, 0.01) << "the hole's centre";
    // The rim: the ellipse's edge on its short axis (y 40 and 80) lies 20 from the centre; 5 in
    // and out of it the dimming fades.
    const double rim = alphaAt(512, 81);
    EXPECT_GT(rim, 0.05);
    EXPECT_LT(rim, 0.45);
    EXPECT_NEAR(alphaAt(512, 88), 0.5, 0.01) << "past the rim";
    cairo_surface_destroy(surface);
}

TEST_F(TutorialViews, TheOverlayFadesInOnEveryShowAndCarriesItsDictionary)
{
    auto overlay = TutorialViewController::getInstance();
    manager()->ShowTutorialStep(5);
    // Alpha holds its final value at once; the fade exists only as the "opacity" animation on the
    // layer.
    EXPECT_DOUBLE_EQ(overlay->alpha(), 1.0);
    EXPECT_NE(overlay->layer().animationForKey("opacity"), nullptr) << "the fade in";
    EXPECT_EQ(overlay->bubbleArt(), "bg_boxBubble.png");
    EXPECT_TRUE(overlay->leftCharacter->isHidden());
    // Step 2 differs from step 5 in both the bubble and the guide, so anything left from the
    // earlier show would be caught.
    manager()->ShowTutorialStep(2);
    EXPECT_EQ(overlay->bubbleArt(), "bg_bubble.png");
    EXPECT_FALSE(overlay->leftCharacter->isHidden());
    EXPECT_EQ(overlay->textLabel->className(), "Label") << "iPad: a plain label";
    overlay->removeSelfFromSuperView();
    EXPECT_EQ(overlay->superview(), nullptr);
}

} // namespace
} // namespace tessaly::test
