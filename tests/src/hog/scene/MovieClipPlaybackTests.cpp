/*
 * Plays clips of the fixture scene on a clock that the tests advance by hand, and checks picture,
 * sample and transformation after the ticks. The fixture reads the scene anew for each test;
 * play() starts a clip's timer, advance() lets it tick and stop() drops it again. The clock counts
 * in seconds, while the clips report their times in milliseconds.
 */
#include "SceneTestSupport.h"

#include "server/Logger/TraceLog.h"
#include "support/ManualClockFixture.h"
#include "ui/Layer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tessaly::test {
namespace {

// Expected colour for each vase frame, indexed by frame number; the entries all differ, so a
// colour identifies the picture shown.
constexpr int kVaseFrame[] = { 0x0000c8, 0x2800c8, 0x5000c8, 0x7800c8, 0xa000c8 };
constexpr int kLampFrame[] = { 0xfa0000, 0xfa5000, 0xfaa000 };

class MovieClipPlaybackTests : public ManualClockFixture {
protected:
    MovieClipPlaybackTests()
        : m_tree(readFixture(content::FixtureScenes::kScene))
    {
    }
    // The body runs before m_tree and the base class are destroyed, so a clip still playing is
    // stopped while both exist.
    ~MovieClipPlaybackTests() override
    {
        for (const auto& clip : m_tree.touchable)
            clip->stop();
    }
    std::shared_ptr<MovieClip> clip(std::string_view name) { return clipNamed(m_tree, name); }

    SceneTree m_tree;
};

TEST_F(MovieClipPlaybackTests, TheVaseShowsFramesOneToThreeThenZeroAndAppliesSamplesFrom400To900)
{
    auto vase = clip("instance1_Vase_instance1");
    vase->play();
    ASSERT_NE(vase->timer(), nullptr);
    EXPECT_DOUBLE_EQ(vase->timer()->interval(), 0.1);
    std::vector<int> frames;
    std::vector<int> samples;
    std::vector<bool> moved;
    AffineTransform last = vase->transform();
    for (int tick = 1; tick <= 10; ++tick) {
        advance(0.1);
        frames.push_back(vase->currentImageFrame());
        samples.push_back(vase->currentSampleCount());
        // This compares with the tick before, not with the start, so a transformation left in
        // place reads false, as at tick 10.
        moved.push_back(!(vase->transform() == last));
        last = vase->transform();
        EXPECT_EQ(colourOf(vase->image()), kVaseFrame[vase->currentImageFrame()]) << tick;
        // "posEnabled" "TRUE" reads NO: the rotation applies without the sample's translation.
        EXPECT_DOUBLE_EQ(vase->transform().tx, 0) << tick;
    }
    EXPECT_EQ(frames, (std::vector<int> { 1, 2, 3, 0, 1, 2, 3, 0, 1, 2 })) << "frame 4 is never shown";
    // Pictures repeat every four ticks and samples every three, so the two drift apart: tick 4 has
    // frame 0 with sample 1, tick 8 has frame 0 with sample 2.
    EXPECT_EQ(samples, (std::vector<int> { 1, 2, 0, 1, 2, 0, 1, 2, 0, 1 }));
    // Applied at 400 .. 900 ms (ticks 4 to 9); the sample at 0 (rotation 0) is the identity.
    EXPECT_EQ(moved, (std::vector<bool> { false, false, false, true, true, true, true, true, true, false }));
}

TEST_F(MovieClipPlaybackTests, TheLampChangesFrameAtItsDefiniteTimes)
{
    auto lamp = clip("instance4_anim_Lamp_instance1");
    lamp->play();
    std::vector<std::pair<int, int>> changes; // (time, frame)
    int frame = lamp->currentImageFrame();
    for (int tick = 1; tick <= 12; ++tick) {
        advance(0.1);
        // Only changes are kept. Twelve ticks make two rounds of 600 ms, with changes at ticks 2,
        // 4 and 6 and again at 8, 10 and 12.
        if (lamp->currentImageFrame() != frame) {
            frame = lamp->currentImageFrame();
            changes.emplace_back(lamp->currentFramesequenceTime(), frame);
            EXPECT_EQ(colourOf(lamp->image()), kLampFrame[frame]);
        }
    }
    EXPECT_EQ(changes,
        (std::vector<std::pair<int, int>> { { 200, 1 }, { 400, 2 }, { 0, 0 }, { 200, 1 }, { 400, 2 }, { 0, 0 } }));
}

TEST_F(MovieClipPlaybackTests, AMissingFrameKeepsTheImageShownAndIsTracedOnce)
{
    TraceLogInit(kTraceVerb, false, nullptr, 50, 3);
    // The logger is shared, so the count is taken first and only lines written after it are
    // examined.
    const std::uint64_t before = TraceLogger::shared().linesWritten();
    auto pictures = std::make_shared<MemoryPictures>();
    for (const auto& file : content::FixtureScenes::files(content::FixtureScenes::kScene)) {
        if (file.name != "lamp_1.png")
            pictures->put(file.name, file.bytes);
    }
    SceneDefinitionReader reader("fx_scene", pictures);
    auto tree = reader.readScene();
    ASSERT_TRUE(tree.ok());
    auto lamp = clipNamed(*tree, "instance4_anim_Lamp_instance1");
    lamp->play();
    advance(0.2);
    EXPECT_EQ(lamp->currentImageFrame(), 1);
    EXPECT_EQ(colourOf(lamp->image()), kLampFrame[0]) << "the missing frame leaves the old picture";
    advance(0.2);
    EXPECT_EQ(colourOf(lamp->image()), kLampFrame[2]);
    // Several visits to frame 1 are needed to show that the trace is not repeated: 1.6 s in all
    // reaches it at 0.2, 0.8 and 1.4 s.
    advance(1.2);
    // This lamp belongs to the local tree, which the fixture's destructor does not visit.
    lamp->stop();
    int traced = 0;
    const auto lines = TraceLogger::shared().ringLines();
    // The ring may hold fewer lines than were written, hence the smaller of the two numbers: with
    // 7 new lines among 50 held, the last 7 are searched.
    const std::size_t fresh = static_cast<std::size_t>(
        std::min<std::uint64_t>(TraceLogger::shared().linesWritten() - before, lines.size()));
    for (auto it = lines.end() - static_cast<std::ptrdiff_t>(fresh); it != lines.end(); ++it)
        traced += it->find("'lamp_1.png'") != std::string::npos ? 1 : 0;
    EXPECT_EQ(traced, 1);
}

TEST_F(MovieClipPlaybackTests, AStartRotationBecomesTheIdentityAtTheFirstTick)
{
    auto rotor = clip("instance6_rotor_instance1");
    EXPECT_NEAR(rotor->transform().rotationAngle(), M_PI / 2, 1e-6);
    rotor->play();
    advance(0.1);
    EXPECT_TRUE(rotor->transform().isIdentity());
}

TEST_F(MovieClipPlaybackTests, StopThenPlayContinuesWhereItStopped)
{
    auto vase = clip("instance1_Vase_instance1");
    vase->play();
    advance(0.2);
    vase->stop();
    EXPECT_EQ(vase->timer(), nullptr);
    advance(0.5);
    EXPECT_EQ(vase->currentImageFrame(), 2) << "no ticks while stopped";
    vase->play();
    advance(0.1);
    EXPECT_EQ(vase->currentImageFrame(), 3);
    // Two ticks before the stop and one after it make 300 ms; counting the 0.5 s in between would
    // give 800.
    EXPECT_EQ(vase->currentTranslationTime(), 300);
}

TEST_F(MovieClipPlaybackTests, ClipsThatCannotKeepTimeAreNotPlayed)
{
    // Not animated; animated without a timer interval.
    auto fan = clip("instance7_fan_instance1");
    fan->play();
    EXPECT_EQ(fan->timer(), nullptr);
    auto data = std::make_shared<MovieClipData>();
    data->isAnimation = true;
    data->frameSequenceTrack = std::make_shared<AnimationTrack>();
    auto noTransformation = MovieClip::initWithMovieClipData(data);
    noTransformation->play();
    EXPECT_FALSE(noTransformation->isAnimating());
    data->transformationTrack = std::make_shared<AnimationTrack>();
    auto zeroInterval = MovieClip::initWithMovieClipData(data);
    zeroInterval->play();
    EXPECT_FALSE(zeroInterval->isAnimating());
    // One count covers all three clips, and would also show a timer left behind by a clip that
    // reports itself as not animating.
    EXPECT_EQ(loop().scheduledTimerCount(), 0u);
}

TEST_F(MovieClipPlaybackTests, GlowPulsesStillClipsOnlyAndLeavesTheImageAlone)
{
    auto vase = clip("instance1_Vase_instance1");
    vase->glow();
    EXPECT_TRUE(vase->layer().animationKeys().empty()) << "an animated clip does not glow";

    auto fan = clip("instance7_fan_instance1");
    fan->glow();
    const auto first = fan->layer().animationKeys().size();
    EXPECT_GT(first, 0u);
    // isGlowing() is false although the pulse has its animations on the layer, so it does not tell
    // whether a pulse is still running.
    EXPECT_FALSE(fan->isGlowing());
    fan->glow();
    EXPECT_GT(fan->layer().animationKeys().size(), 0u) << "a second pulse right away";
    advance(1.0);
    EXPECT_NEAR(fan->transform().scaleX(), 1.0, 1e-6);

    const auto before = fan->image();
    auto glowing = fan->CreateImageWithGlow();
    ASSERT_NE(glowing, nullptr);
    EXPECT_EQ(fan->image(), before);
    EXPECT_EQ(glowing->size(), fan->bounds().size);
}

} // namespace
} // namespace tessaly::test
