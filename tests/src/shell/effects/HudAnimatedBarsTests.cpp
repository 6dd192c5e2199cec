/*
 * Checks the bars' geometry, picture choice and bonus countdown by building them and reading their
 * frames back. Widths follow one rule: the inner width is the frame less the x offset on both
 * sides, and a fill takes its percent of that. The countdown tests move the fixture's manual
 * clock, so each tick of 0.05 seconds comes only when a test advances it.
 */
#include "EffectsFixture.h"
#include "shell/effects/HudAnimatedBars.h"
#include "ui/Image.h"
#include "ui/ImageView.h"

#include <memory>
#include <ostream>
#include <string>

namespace tessaly::test {
namespace {

// The kind is applied in a second step after construction, and that step builds the subviews.
// Shared ownership lets a test watch the bar through a weak pointer.
std::shared_ptr<HudAnimatedBars> bar(int kind, Rect frame = { 10, 10, 200, 30 })
{
    auto made = std::make_shared<HudAnimatedBars>(frame);
    made->initializeWithType(kind);
    return made;
}

class HudAnimatedBarsTest : public EffectsFixture { };

struct FillCase {
    const char* name;
    int kind;
    int percent;
    int xOffset;
    double width; // of the fill; < 0: the bar has no fill
    const char* basePicture;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FillCase.
void PrintTo(const FillCase& c, std::ostream* os)
{
    *os << c.name;
}

class HudAnimatedBarsFill : public HudAnimatedBarsTest, public ::testing::WithParamInterface<FillCase> { };

TEST_P(HudAnimatedBarsFill, FillWidthIsThePercentOfTheInnerWidth)
{
    const FillCase& c = GetParam();
    auto b = bar(c.kind);
    EXPECT_EQ(b->x_offset, c.xOffset);
    ASSERT_FALSE(b->subviews().empty());
    auto base = std::dynamic_pointer_cast<ImageView>(b->subviews().front());
    ASSERT_NE(base, nullptr);
    ASSERT_NE(base->image(), nullptr);
    EXPECT_TRUE(base->image()->isStretchable());
    EXPECT_EQ(base->image()->leftCapWidth(), 30);
    EXPECT_EQ(base->frame(), (Rect { 0, 0, 200, 30 }));
    b->percentFill(c.percent);
    if (c.width < 0) {
        // A bar without a fill must also accept percentFill, which ran just above.
        EXPECT_EQ(b->fillImage, nullptr);
        EXPECT_EQ(b->subviews().size(), 1u); // nothing but the base
        return;
    }
    ASSERT_NE(b->fillImage, nullptr);
    EXPECT_EQ(b->fillImage->frame(), (Rect { double(c.xOffset), 0, c.width, 30 }));
}

// With a frame 200 wide, an offset of 12 leaves 200 - 24 = 176, and 50 percent of that is 88.
// Percentages over 100 are not capped: 150 percent of 168 is 252.
INSTANTIATE_TEST_SUITE_P(Table, HudAnimatedBarsFill,
    ::testing::Values(FillCase { "BonusHalf", 1, 50, 12, 88, "bonus_base.png" },
        FillCase { "ScoreHasNoFill", 2, 50, 12, -1, "score_base.png" },
        FillCase { "EnergyEmpty", 3, 0, 14, 0, "energy_base.png" },
        FillCase { "EnergyFull", 3, 100, 14, 172, "energy_base.png" },
        FillCase { "ExperienceThird", 4, 33, 16, 33 * 168 / 100.0, "xp_base.png" },
        FillCase { "ReputationOverfull", 5, 150, 16, 252, "rep_base.png" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HudAnimatedBarsTest, FillIsInvisibleUntilTheFirstValueAndResetKeepsTheHeight)
{
    // A new fill has neither width nor height. The first percentage gives it the bar's height of
    // 30, and a reset takes back only the width.
    auto b = bar(HudAnimatedBars::kExperience);
    EXPECT_EQ(b->fillImage->frame(), (Rect { 16, 0, 0, 0 }));
    b->percentFill(40);
    b->resetFill();
    EXPECT_EQ(b->fillImage->frame(), (Rect { 16, 0, 0, 30 }));
}

TEST_F(HudAnimatedBarsTest, PhonesUseTheUnderscoredFillPicturesExceptForEnergy)
{
    // Set before bar() is called, because the picture is picked while the bar is being built.
    ProgramSettings::setIsPadDevice(false);
    EXPECT_EQ(bar(HudAnimatedBars::kBonus)->fillImage->image()->name(), "_bonus_fill.png");
    EXPECT_EQ(bar(HudAnimatedBars::kEnergy)->fillImage->image()->name(), "energy_fill.png");
    ProgramSettings::setIsPadDevice(true);
    EXPECT_EQ(bar(HudAnimatedBars::kBonus)->fillImage->image()->name(), "bonus_fill.png");
}

TEST_F(HudAnimatedBarsTest, ReputationShimmerStartsAtHalfWidthAndAnimatesBeforeAnyValue)
{
    auto b = bar(HudAnimatedBars::kReputation);
    ASSERT_NE(b->animatedImage, nullptr);
    // The starting width is half of the whole frame, 100 of 200. A later percentage counts from
    // the inner width instead: 25 percent of 168 is 42.
    EXPECT_EQ(b->animatedImage->frame(), (Rect { 16, 0, 100, 30 }));
    EXPECT_TRUE(b->animatedImage->isAnimating());
    EXPECT_EQ(b->animatedImage->animationImages().size(), 2u);
    EXPECT_DOUBLE_EQ(b->animatedImage->animationDuration(), 0.6);
    // Under the fill: base, shimmer, fill.
    ASSERT_EQ(b->subviews().size(), 3u);
    EXPECT_EQ(b->subviews()[1], b->animatedImage);
    EXPECT_EQ(b->subviews()[2], b->fillImage);
    b->percentAnimatedFill(25);
    EXPECT_EQ(b->animatedImage->frame(), (Rect { 16, 0, 42, 30 }));
}

TEST_F(HudAnimatedBarsTest, UnknownKindBuildsNothing)
{
    auto b = bar(9);
    EXPECT_TRUE(b->subviews().empty());
    b->percentFill(50); // ignored
    b->resetBonusBar();
    EXPECT_EQ(b->fillImage, nullptr);
}

TEST_F(HudAnimatedBarsTest, BonusCountdownRunsFromHundredAndHidesAtOne)
{
    auto b = bar(HudAnimatedBars::kBonus);
    EXPECT_EQ(b->currentBonusFill, 100);
    b->resetBonusBar();
    EXPECT_FALSE(b->fillImage->isHidden());
    EXPECT_DOUBLE_EQ(b->fillImage->frame().size.width, 176);
    // 98 ticks take the count from 100 to 2, still visible. The next tick reaches 1, where the
    // fill hides and the timer stops, so a further second changes nothing.
    advance(0.05 * 98);
    EXPECT_EQ(b->currentBonusFill, 2);
    EXPECT_FALSE(b->fillImage->isHidden());
    EXPECT_DOUBLE_EQ(b->fillImage->frame().size.width, 2 * 176 / 100.0);
    advance(0.05);
    EXPECT_EQ(b->currentBonusFill, 1);
    EXPECT_TRUE(b->fillImage->isHidden());
    EXPECT_FALSE(b->isCountingDown());
    advance(1);
    EXPECT_EQ(b->currentBonusFill, 1);
}

TEST_F(HudAnimatedBarsTest, SecondResetRestartsTheCountdownWithOneTimer)
{
    auto b = bar(HudAnimatedBars::kBonus);
    b->resetBonusBar();
    advance(0.05 * 40);
    EXPECT_EQ(b->currentBonusFill, 60);
    b->resetBonusBar();
    // The count is back at 100 at once, without waiting for a tick.
    EXPECT_EQ(b->currentBonusFill, 100);
    advance(0.05);
    EXPECT_EQ(b->currentBonusFill, 99); // one step per tick: a single timer runs
    advance(0.05 * 98);
    EXPECT_EQ(b->currentBonusFill, 1);
    EXPECT_TRUE(b->fillImage->isHidden());
}

TEST_F(HudAnimatedBarsTest, CountdownStopsWhenTheBarGoes)
{
    std::weak_ptr<HudAnimatedBars> weak;
    {
        auto b = bar(HudAnimatedBars::kBonus);
        b->resetBonusBar();
        // The weak pointer can expire only if the running countdown holds no owning reference to
        // its bar.
        weak = b;
    }
    EXPECT_TRUE(weak.expired());
    advance(1); // no tick reaches a freed bar
}

} // namespace
} // namespace tessaly::test
