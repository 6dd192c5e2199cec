/*
 * Checks how loaded art turns a time or a frame number into the frames to draw, and how loading
 * rewrites animations to keep within limits. The helpers build small descriptions, which are
 * written to bytes, loaded, and then asked for their frame lists, durations or pictures. The frame
 * limit is a static setting of BuildingFile that is applied while a file loads, so a test sets it
 * before the load it should affect. The later tests use durations that are zero, negative, huge or
 * uneven, where precomposing must be skipped or arithmetic must saturate.
 */
#include "BldFixtures.h"

#include <climits>
#include <numeric>

using namespace tessaly;
using namespace tessaly::bldtest;
using bldtool::BldFrameDesc;
using bldtool::SheetFormat;

namespace {

// Exact values are pinned, so any change to the mixing shows up here. The 37 passed to frameKey
// equals the hash of the list { 5 }.
TEST(FrameKeys, HashVectors)
{
    EXPECT_EQ(frameListHash({}), 0);
    EXPECT_EQ(frameListHash({ 5 }), 37);
    EXPECT_EQ(frameListHash({ 1, 2 }), 2082);
    EXPECT_EQ(frameKey(0, 32), 2080);
    EXPECT_EQ(frameKey(3, 32), 2112);
    EXPECT_EQ(frameKey(0, 37), 2085);
    EXPECT_GE(frameListHash({ -1, INT_MAX, 7, 7, 7, 7, 7, 7, 7 }), 0) << "the sign bit is always cleared";
}

// A 4 x 4 base and `rects - 1` one-pixel rects; state "idle" plays one animation of `frames`.
bldtool::BldDescription animatedArt(int version, std::vector<BldFrameDesc> frames, int rects = 30, int flags = 0)
{
    std::vector<Piece> pieces = { { solid(4, 4, 'R') } };
    // Positions repeat every 16 rects, so each pixel stays inside the 4 x 4 base: rect 5 and rect
    // 21 both land on 1,1. A rect drawn outside the base would make the load fail.
    for (int i = 1; i < rects; ++i)
        pieces.push_back({ { "B" }, i % 4, (i / 4) % 4 });
    auto d = sheetArt(version, SheetFormat::Gif, pieces);
    d.header.flags = flags;
    d.header.states = { { "idle", 0, { 0 } } };
    d.header.animations = { { "a", std::move(frames) } };
    return d;
}

std::vector<BldFrameDesc> run(int count, int durationMs, int step = 0)
{
    std::vector<BldFrameDesc> frames;
    // Frame numbers start at 1 because rect 0 is the base, so `count` must stay below the number
    // of rects in the file. With a step of 1, run(25, 1000, 1) lasts 1000, 1001, ... 1024 ms.
    for (int i = 0; i < count; ++i)
        frames.push_back({ i + 1, durationMs + step * i });
    return frames;
}

std::vector<int> framesAt(const BuildingFile& file, std::int64_t t, int state = 0)
{
    RenderInfo info;
    info.state = state;
    EXPECT_TRUE(file.renderInfoFromCommonTime(info, t, state));
    return info.frames;
}

std::vector<int> framesFor(const BuildingFile& file, int n, int state = 0)
{
    RenderInfo info;
    info.state = state;
    EXPECT_TRUE(file.renderInfoForFrame(info, n, state));
    return info.frames;
}

TEST_F(BldTest, TimeAndFrameIndexPickFrames)
{
    auto d = animatedArt(5, { { 1, 100 }, { 2, 100 } });
    d.header.states.push_back({ "both", 3, { 0, 1 } });
    d.header.animations.push_back({ "b", { { 4, 50 }, { 5, 50 }, { 6, 50 } } });
    auto file = load(make(d));
    ASSERT_TRUE(file);

    // The cycle lasts 200 ms and a frame includes its last millisecond: 100 is still rect 1, 101
    // is rect 2, and 301 wraps to 101. At 200 the remainder is 0, which gives the first frame and
    // not the base; that is kept for time 0 itself.
    const std::pair<std::int64_t, int> atTime[]
        = { { 1, 1 }, { 100, 1 }, { 101, 2 }, { 199, 2 }, { 200, 1 }, { 201, 1 }, { 301, 2 }, { -1, 1 } };
    for (auto [t, frame] : atTime)
        EXPECT_EQ(framesAt(*file, t), std::vector<int> { frame }) << "t=" << t;
    EXPECT_EQ(framesAt(*file, 0), std::vector<int> { 0 }) << "time 0 shows the base frame";
    EXPECT_EQ(framesAt(*file, 0, 1), std::vector<int> { 3 });
    // Each animation wraps by its own length: 120 of 200 ms falls in the second frame of "a", 120
    // of 150 ms in the third of "b".
    EXPECT_EQ(framesAt(*file, 120, 1), (std::vector<int> { 2, 6 })) << "one frame per animation of the state";

    const std::pair<int, int> atFrame[] = { { 1, 2 }, { 2, 1 }, { 3, 2 }, { -1, 2 } };
    for (auto [n, frame] : atFrame)
        EXPECT_EQ(framesFor(*file, n), std::vector<int> { frame }) << "n=" << n;
    EXPECT_EQ(framesFor(*file, 0), std::vector<int> { 0 });
    // Frame numbers wrap per animation too: 4 modulo 2 is entry 0 of "a", 4 modulo 3 is entry 1 of
    // "b".
    EXPECT_EQ(framesFor(*file, 4, 1), (std::vector<int> { 1, 5 }));
    EXPECT_EQ(file->frameCount(0), 2);
    EXPECT_EQ(file->frameCount(1), 2) << "the count of the state's first animation";

    RenderInfo info;
    auto negative = file->renderInfoFromCommonTime(info, 10, -1);
    ASSERT_FALSE(negative);
    EXPECT_EQ(negative.error(), "state >= 0");
    EXPECT_FALSE(file->renderInfoFromCommonTime(info, 10, 2));
    EXPECT_FALSE(file->renderInfoForFrame(info, 1, 7));
    EXPECT_FALSE(file->hasAnimations(7));
}

TEST_F(BldTest, FrameLimitKeepsEveryFewthFrameAndCountsOnlyThose)
{
    // 25 frames against a limit of 10 need a step of 3, since a step of 2 would still keep 13. The
    // total is summed over the nine kept frames, 9 x 1012 = 9108 ms, so dropping frames also
    // shortens the cycle.
    BuildingFile::setMaxFramesPerAnimations(10);
    auto file = load(make(animatedArt(5, run(25, 1000, 1))));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->maxFramesPerAnimation(), 10);
    const auto& a = file->animations()[0];
    EXPECT_EQ(a.frames, (std::vector<int> { 1, 4, 7, 10, 13, 16, 19, 22, 25 })) << "frames 0, 3, ... 24";
    EXPECT_EQ(a.durations, (std::vector<int> { 1000, 1003, 1006, 1009, 1012, 1015, 1018, 1021, 1024 }));
    EXPECT_EQ(a.totalDuration, 9108);

    auto ten = load(make(animatedArt(5, run(10, 1000))));
    EXPECT_EQ(ten->animations()[0].frames.size(), 10u) << "a limit equal to the count drops nothing";
}

TEST_F(BldTest, FrameRateIsCappedByStretchingDurations)
{
    BuildingFile::setMaxFramesPerAnimations(10);
    // Ten frames of 50 ms last 500 ms, or 20 frames per second. The cap is 5, so each duration is
    // multiplied by 4 and the cycle grows to 2000 ms.
    auto capped = load(make(animatedArt(5, run(10, 50))));
    ASSERT_TRUE(capped);
    EXPECT_EQ(capped->animations()[0].durations, std::vector<int>(10, 200)) << "20 per second stretched by 4";
    EXPECT_EQ(capped->animations()[0].totalDuration, 2000);
    EXPECT_EQ(capped->minFrameDurationInMS(), 200);

    auto fivePerSecond = load(make(animatedArt(5, run(5, 200))));
    EXPECT_EQ(fivePerSecond->animations()[0].durations, std::vector<int>(5, 200)) << "5 per second is allowed";

    // The exemption goes by the last part of the path, in any letter case, and must match to its
    // end: the name with ".old" added below is limited as usual.
    for (const char* name : { "time_machine.bld", "art/TIME_MACHINE.bld", "Time_Machine.BLD" }) {
        auto exempt = load(make(animatedArt(5, run(25, 50))), name);
        ASSERT_TRUE(exempt);
        EXPECT_EQ(exempt->maxFramesPerAnimation(), -1) << name;
        EXPECT_EQ(exempt->maxFrameRatePerAnimation(), -1) << name;
        EXPECT_EQ(exempt->animations()[0].durations, std::vector<int>(25, 50)) << name;
    }
    auto notExempt = load(make(animatedArt(5, run(25, 50))), "time_machine.bld.old");
    EXPECT_EQ(notExempt->animations()[0].frames.size(), 9u);
}

TEST_F(BldTest, NoLimitMeansNoCapAndFlagsTwoLiftTheLimitInVersionsSixAndSeven)
{
    auto unlimited = load(make(animatedArt(5, run(10, 50))));
    EXPECT_EQ(unlimited->animations()[0].durations, std::vector<int>(10, 50));

    BuildingFile::setMaxFramesPerAnimations(10);
    auto v6 = load(make(animatedArt(6, run(25, 50), 30, 2)));
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->maxFramesPerAnimation(), -1);
    EXPECT_EQ(v6->animations()[0].frames.size(), 25u);
    EXPECT_EQ(v6->animations()[0].durations, std::vector<int>(25, 50));

    auto v8 = load(make(animatedArt(8, run(25, 50), 30, 2)));
    ASSERT_TRUE(v8);
    EXPECT_EQ(v8->animations()[0].frames.size(), 9u) << "version 8 keeps the limit";
}

// Durations that cannot step time: the animation shows its base frame and the file is composed on
// demand instead of precomposed; nothing divides by zero or loops without end.
TEST_F(BldTest, DurationsOfZeroOrLessShowTheBaseAndSkipPrecomposition)
{
    const Art base = { "RR", "RR" };
    const Art lit = { "YR", "RR" };
    auto zero = palettedArt({ base, lit, lit });
    zero.header.states = { { "idle", 0, { 0 } } };
    zero.header.animations = { { "a", { { 1, 0 }, { 2, 0 } } } };
    auto file = load(make(zero));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->animations()[0].totalDuration, 0);
    EXPECT_EQ(file->minFrameDurationInMS(), 0);
    EXPECT_FALSE(file->isPrecomposed());
    EXPECT_EQ(framesAt(*file, 50), std::vector<int> { 0 });
    EXPECT_EQ(framesFor(*file, 1), std::vector<int> { 2 }) << "frame indices still cycle";
    EXPECT_TRUE(holds(pictureAt(*file, 0, 50), base));
    EXPECT_TRUE(holds(file->heroImage(0), base));

    auto negative = zero;
    // The sum is 20 ms, so time can still be stepped although one entry is negative. The times
    // tried lie on both sides of the wrap at 20; either frame will do, as long as one is picked
    // and drawn.
    negative.header.animations = { { "a", { { 1, -10 }, { 2, 30 } } } };
    auto neg = load(make(negative));
    ASSERT_TRUE(neg);
    EXPECT_FALSE(neg->isPrecomposed());
    for (std::int64_t t : { 1, 5, 15, 19, 20, 21, 1000 }) {
        const auto frames = framesAt(*neg, t);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_TRUE(frames[0] == 1 || frames[0] == 2) << t;
        EXPECT_TRUE(pictureAt(*neg, 0, t)) << t;
    }

    auto mixed = zero;
    mixed.header.animations = { { "a", { { 1, -100 }, { 2, 100 } } } }; // sums to 0
    auto sumZero = load(make(mixed));
    ASSERT_TRUE(sumZero);
    EXPECT_EQ(framesAt(*sumZero, 77), std::vector<int> { 0 });
}

TEST_F(BldTest, StretchedDurationsSaturateInsteadOfOverflowing)
{
    // The limit is above the 2001 frames, so none is dropped, but setting it turns the rate cap
    // on. At 5 per second the stretch is 2,001,000 / 5 = 400,200, and 32767 times that is far past
    // INT_MAX.
    BuildingFile::setMaxFramesPerAnimations(5000);
    std::vector<BldFrameDesc> frames;
    for (int i = 0; i < 2000; ++i)
        frames.push_back({ 1, i % 2 == 0 ? 32767 : -32767 });
    frames.push_back({ 1, 1 }); // the whole animation lasts 1 ms: 2001 frames in it
    auto file = load(make(animatedArt(6, frames, 2)));
    ASSERT_TRUE(file);
    const auto& d = file->animations()[0].durations;
    EXPECT_EQ(d[0], INT_MAX);
    EXPECT_EQ(d[1], INT_MIN) << "negative durations saturate too";
    EXPECT_TRUE(pictureAt(*file, 0, 12345));
}

// A file whose precomposition would walk a huge number of time steps composes on demand instead.
TEST_F(BldTest, PrecompositionStepsAreBounded)
{
    // One cycle lasts 1 + 8 x 32767 = 262,137 ms while the shortest frame lasts 1 ms, so walking
    // it in steps of the shortest frame would take 262,137 steps for just three pictures.
    std::vector<BldFrameDesc> frames = { { 1, 1 } };
    for (int i = 0; i < 8; ++i)
        frames.push_back({ 2, 32767 });
    auto d = palettedArt({ { "R" }, { "G" }, { "B" } });
    d.header.states = { { "idle", 0, { 0 } } };
    d.header.animations = { { "slow", frames } };
    auto file = load(make(d));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->minFrameDurationInMS(), 1);
    EXPECT_FALSE(file->isPrecomposed());
    EXPECT_TRUE(holds(pictureAt(*file, 0, 2), { "B" }));
}

} // namespace
