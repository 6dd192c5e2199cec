/*
 * Exercises a floating award message of up to three lines, each with text and an optional icon,
 * that fades in line by line, fades out as a whole and then removes itself. The shown() helper
 * fills the lines from the top, adds the effect to a parent and starts it, after which the tests
 * move time forward with advance(). Layout tests read the frames built by startAnimation, and
 * timing tests read the values on display at a given moment. Tables of cases cover the colours,
 * icons and opacities.
 */
#include "EffectsFixture.h"
#include "shell/effects/AwardEffect.h"
#include "ui/Image.h"
#include "ui/ImageView.h"

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

namespace tessaly::test {
namespace {

class AwardEffectTest : public EffectsFixture {
protected:
    // The texts are set before startAnimation because that call builds the line views from them.
    // The parent is a member and owns the effect too, so the effect stays alive if the caller
    // drops the returned pointer.
    std::shared_ptr<AwardEffect> shown(int lines, Point at = { 500, 300 })
    {
        parent = std::make_shared<View>(Rect { 0, 0, 1024, 768 });
        auto effect = AwardEffect::initWithPoint(at);
        const char* texts[] = { "+100", "+5 XP", "+1" };
        std::string* strings[] = { &effect->topString, &effect->middleString, &effect->bottomString };
        for (int i = 0; i < lines; ++i)
            *strings[i] = texts[i];
        parent->addSubview(effect);
        effect->startAnimation();
        return effect;
    }
    std::shared_ptr<View> parent;
};

TEST_F(AwardEffectTest, StartsAsAnUntouchableZeroSizeViewAtItsPoint)
{
    auto effect = AwardEffect::initWithPoint({ 12, 34 });
    EXPECT_EQ(effect->frame(), (Rect { 12, 34, 0, 0 }));
    EXPECT_FALSE(effect->isUserInteractionEnabled());
    EXPECT_TRUE(effect->backgroundColor().isClear());
}

TEST_F(AwardEffectTest, LinesStackFromTheTopAndTheEffectSitsCentredAboveItsPoint)
{
    auto effect = shown(3);
    const auto& lines = effect->lineViews();
    ASSERT_EQ(lines.size(), 3u);
    double width = 0, height = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Rect f = lines[i]->frame();
        EXPECT_DOUBLE_EQ(f.origin.y, double(i) * f.size.height) << i;
        EXPECT_EQ(f.origin.x, 0) << i;
        width = std::max(width, f.size.width);
        height = std::max(height, f.origin.y + f.size.height);
    }
    for (const auto& line : lines)
        EXPECT_DOUBLE_EQ(line->frame().size.width, width); // every line widened to the widest
    // The point given is the middle of the bottom edge: the frame goes left by half its width and
    // up by its full height.
    EXPECT_EQ(effect->frame(), (Rect { 500 - width / 2, 300 - height, width, height }));
    EXPECT_TRUE(effect->warnings().empty());
}

// Covers a single line with an icon. The picture begins where the label ends, and the effect as a
// whole is still centred on x 400 with its bottom edge at 200.
TEST_F(AwardEffectTest, TopLineWithSilverIconShowsThePictureRightOfTheCentredText)
{
    parent = std::make_shared<View>(Rect { 0, 0, 1024, 768 });
    auto effect = AwardEffect::initWithPoint({ 400, 200 });
    effect->topString = "+50";
    effect->setTopIconType(1);
    ASSERT_NE(effect->topImage, nullptr);
    EXPECT_EQ(effect->topImage->name(), "icon_silver.png");
    parent->addSubview(effect);
    effect->startAnimation();
    ASSERT_EQ(effect->lineViews().size(), 1u);
    View& container = *effect->lineViews()[0];
    View* label = nullptr;
    ImageView* icon = nullptr;
    for (const auto& sub : container.subviews()) {
        if (sub->tag() == AwardEffect::kLabelTag)
            label = sub.get();
        if (sub->tag() == AwardEffect::kIconTag)
            icon = dynamic_cast<ImageView*>(sub.get());
    }
    ASSERT_NE(label, nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->image()->name(), "icon_silver.png");
    EXPECT_EQ(icon->frame().size, icon->image()->size()); // an iPad shows it at its own size
    EXPECT_DOUBLE_EQ(icon->frame().origin.x, label->frame().origin.x + label->frame().size.width);
    const Rect l = label->frame();
    EXPECT_DOUBLE_EQ(icon->frame().origin.y, (l.origin.y + l.size.height) / 2 - icon->frame().size.height / 2);
    EXPECT_DOUBLE_EQ(effect->frame().origin.x + effect->frame().size.width / 2, 400);
    EXPECT_DOUBLE_EQ(effect->frame().origin.y + effect->frame().size.height, 200);
}

struct KindCase {
    const char* name;
    int kind;
    double r, g, b;
    const char* icon; // empty: none
};

void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << c.name;
}

// Takes WithParamInterface and not TestWithParam, since the latter would bring in a second
// testing::Test base beside the one from the fixture.
class AwardEffectKinds : public AwardEffectTest, public ::testing::WithParamInterface<KindCase> { };

TEST_P(AwardEffectKinds, InfoTypeGivesTheShadowColourAndIconTypeThePicture)
{
    const KindCase& c = GetParam();
    const Color colour = AwardEffect::colorForInfoType(c.kind);
    EXPECT_NEAR(colour.red, c.r, 1e-9);
    EXPECT_NEAR(colour.green, c.g, 1e-9);
    EXPECT_NEAR(colour.blue, c.b, 1e-9);
    EXPECT_EQ(colour.alpha, 1);
    AwardEffect effect({ 0, 0 });
    effect.setTopIconType(c.kind);
    if (*c.icon) {
        ASSERT_NE(effect.topImage, nullptr);
        EXPECT_EQ(effect.topImage->name(), c.icon);
    } else {
        EXPECT_EQ(effect.topImage, nullptr);
    }
}

// The same number drives two separate lookups. Kinds 0 to 2 have their own colour and the rest
// give black, while only 1 to 5 have a picture, so 0 and 6 check the ends of the icon range.
INSTANTIATE_TEST_SUITE_P(Table, AwardEffectKinds,
    ::testing::Values(KindCase { "Zero", 0, 0, 0.471, 0.596, "" },
        KindCase { "One", 1, 0.278, 0.129, 0.008, "icon_silver.png" },
        KindCase { "Two", 2, 0.078, 0.42, 0, "icon_gold.png" }, KindCase { "Three", 3, 0, 0, 0, "energybolt.png" },
        KindCase { "Four", 4, 0, 0, 0, "icon_XP.png" }, KindCase { "Five", 5, 0, 0, 0, "icon_rep.png" },
        KindCase { "Six", 6, 0, 0, 0, "" }),
    [](const auto& info) { return std::string(info.param.name); });

// Both switches write the same middleImage, so the last call decides. Turning gold off leaves the
// line without a picture and does not bring the coins back.
TEST_F(AwardEffectTest, CoinAndGoldSwitchesSetAndRemoveTheLineIcon)
{
    AwardEffect effect({ 0, 0 });
    effect.setMiddleShowCoinImage(true);
    ASSERT_NE(effect.middleImage, nullptr);
    EXPECT_EQ(effect.middleImage->name(), "coins.png");
    effect.setMiddleShowGoldImage(true);
    EXPECT_EQ(effect.middleImage->name(), "icon_gold.png");
    effect.setMiddleShowGoldImage(false);
    EXPECT_EQ(effect.middleImage, nullptr);
}

// A bottom line without a middle one only adds a warning. The line is still built, and the empty
// ones above it take up no line view.
TEST_F(AwardEffectTest, LinesOutOfOrderAreReportedAndShownAllTheSame)
{
    parent = std::make_shared<View>(Rect { 0, 0, 1024, 768 });
    auto effect = AwardEffect::initWithPoint({ 100, 100 });
    effect->bottomString = "+1";
    parent->addSubview(effect);
    effect->startAnimation();
    EXPECT_EQ(effect->warnings(), (std::vector<std::string> { AwardEffect::kBottomWithoutMiddle }));
    EXPECT_EQ(effect->lineViews().size(), 1u);
}

// Opacity of each line and of the whole effect at a time after the start.
struct TimingCase {
    const char* name;
    int lines;
    double at;
    // Holds one value per possible line. The test reads just the first `lines` of them, so shorter
    // initialisers can leave the others at zero.
    double lineOpacity[3];
    double effectOpacity;
};

void PrintTo(const TimingCase& c, std::ostream* os)
{
    *os << c.name;
}

class AwardEffectTiming : public AwardEffectTest, public ::testing::WithParamInterface<TimingCase> { };

TEST_P(AwardEffectTiming, LinesFadeInOneAfterAnotherThenTheEffectFadesOut)
{
    const TimingCase& c = GetParam();
    auto effect = shown(c.lines);
    advance(c.at);
    for (int i = 0; i < c.lines; ++i)
        EXPECT_NEAR(shownOpacity(*effect->lineViews()[i]), c.lineOpacity[i], 1e-6) << "line " << i;
    EXPECT_NEAR(shownOpacity(*effect), c.effectOpacity, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Table, AwardEffectTiming,
    ::testing::Values(TimingCase { "OneLineAtStart", 1, 0, { 0 }, 1 },
        TimingCase { "OneLineHalfIn", 1, 0.125, { 0.5 }, 1 }, TimingCase { "OneLineIn", 1, 0.25, { 1 }, 1 },
        TimingCase { "OneLineBeforeFade", 1, 0.7, { 1 }, 1 }, TimingCase { "OneLineHalfFaded", 1, 1.2, { 1 }, 0.5 },
        TimingCase { "ThreeLinesFirstIn", 3, 0.5, { 1, 0, 0 }, 1 },
        TimingCase { "ThreeLinesSecondHalf", 3, 0.825, { 1, 0.5, 0 }, 1 },
        TimingCase { "ThreeLinesAllIn", 3, 1.65, { 1, 1, 1 }, 1 },
        TimingCase { "ThreeLinesHalfFaded", 3, 2.6, { 1, 1, 1 }, 0.5 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AwardEffectTest, EachLineSlidesUpFromTheBottomEdgeToItsPlace)
{
    auto effect = shown(2);
    View& second = *effect->lineViews()[1];
    const double height = effect->frame().size.height;
    advance(0.7); // the second line starts now
    // The presentation state is what the running animation displays, while the view's own centre
    // already holds the final place. The line's position starts at the effect's bottom edge and
    // meets that centre 0.25 seconds later.
    EXPECT_NEAR(second.layer().presentationState().position.y, height, 1e-6);
    advance(0.25);
    EXPECT_NEAR(second.layer().presentationState().position.y, second.center().y, 1e-6);
}

TEST_F(AwardEffectTest, RemovesItselfWhenItsFadeOutEnds)
{
    std::weak_ptr<AwardEffect> weak;
    {
        auto effect = shown(1);
        weak = effect;
    }
    // The fade-out ends at 1.7 seconds, so 1.69 is just before it and the extra 0.02 just after.
    // Together they pin the removal to the end of the fade.
    advance(1.69);
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(weak.lock()->superview(), parent.get());
    advance(0.02);
    EXPECT_TRUE(parent->subviews().empty());
    EXPECT_TRUE(weak.expired()); // nothing else held it
}

} // namespace
} // namespace tessaly::test
