/*
 * Loads small hand-drawn buildings in format versions 5 to 8 and checks that pictures, sizes,
 * state names and frame numbers come back as described. Sheet art stores a base and pieces drawn
 * over it, while version 7 palette art stores whole frames, for the building or for each state.
 * Descriptions go through make and load; pictures are then taken with pictureAt, or by filling a
 * RenderInfo from a time and handing it to compositeFrame. Palette tests with a size parameter run
 * at 1 and 8, as precomposed art and art composed on request must agree.
 */
#include "BldFixtures.h"

using namespace tessaly;
using namespace tessaly::bldtest;
using bldtool::SheetFormat;

namespace {

const Art kBase = {
    ".RRRRRRR",
    "RRRRRRRR",
    "RRYYYYRR",
    "RRRRRRRR",
    "RRRRRRRR",
    "KKKKKKKK",
};
const Art kDot = { "BB", "BB" };
const Art kBar = { "G.G" };

// Base, then rect 1 (blue square at 1,1) and rect 2 (green bar with a hole at 4,4).
const Art kWithDot = overlay(kBase, kDot, 1, 1);
// The bar's middle pixel is a hole, so in sheet art the base shows through at 5, 4. overlay would
// copy the hole into the picture, hence two single green pixels instead of kBar.
const Art kWithBar = overlay(overlay(kBase, { "G" }, 4, 4), { "G" }, 6, 4);

// Times 1 to 100 show the dot and 101 to 200 the bar, then the cycle restarts. The tile sizes
// differ from each other, as do the signs of rpX and rpY, so a swapped pair or a lost sign would
// be noticed.
bldtool::BldDescription blinkingSheet(int version, SheetFormat format)
{
    auto d = sheetArt(version, format, { { kBase }, { kDot, 1, 1 }, { kBar, 4, 4 } });
    d.header.buildingHeight = 33;
    d.header.tileWidth = 3;
    d.header.tileHeight = 2;
    d.header.rpX = -12;
    d.header.rpY = 40;
    d.header.states = { { "idle", 0, { 0 } } };
    d.header.animations = { { "blink", { { 1, 100 }, { 2, 100 } } } };
    return d;
}

// One format version and sheet encoding, with the pixel size expected after loading: 2 bytes for
// GIF and 4 for PNG.
struct SheetCase {
    int version;
    SheetFormat format;
    std::uint32_t bytesPerPixel;
};

// Printed in a few words (not as raw bytes), so test names stay the same from run to run.
void PrintTo(const SheetCase& c, std::ostream* out)
{
    *out << "version " << c.version << (c.format == SheetFormat::Png ? " PNG" : " GIF");
}

class SheetArt : public BldTest, public testing::WithParamInterface<SheetCase> { };

TEST_P(SheetArt, DecodesToTheDrawnPictures)
{
    const SheetCase c = GetParam();
    auto file = load(make(blinkingSheet(c.version, c.format)));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->version(), c.version);
    EXPECT_FALSE(file->isStateful());
    EXPECT_EQ(file->getBuildingHeight(), 33);
    EXPECT_EQ(file->tileWidth(), 3);
    EXPECT_EQ(file->tileHeight(), 2);
    EXPECT_EQ(file->baseWidth(), 8);
    EXPECT_EQ(file->baseHeight(), 6);
    ASSERT_EQ(file->sheets().size(), 1u);
    EXPECT_EQ(file->sheets()[0].bytesPerPixel, c.bytesPerPixel);
    // The pieces lie side by side: 8 + 2 + 3 = 13 columns, as tall as the base. That makes 156
    // bytes for GIF and 312 for PNG.
    EXPECT_EQ(file->getSize(), 13u * 6u * c.bytesPerPixel);
    EXPECT_FALSE(file->isPrecomposed()) << "the frames cost more than the sheet";

    EXPECT_TRUE(holds(pictureAt(*file, 0, 0), kBase));
    EXPECT_TRUE(holds(pictureAt(*file, 0, 50), kWithDot));
    EXPECT_TRUE(holds(pictureAt(*file, 0, 150), kWithBar));
    EXPECT_TRUE(holds(pictureAt(*file, 0, 250), kWithDot)) << "time wraps round the animation";
    EXPECT_TRUE(holds(pictureAt(*file, 0, 150, true), kWithBar)) << "padded to 8 x 8";
    EXPECT_TRUE(holds(file->base(false), kBase));

    RenderInfo info;
    info.state = 0;
    ASSERT_TRUE(file->renderInfoFromCommonTime(info, 50, 0));
    EXPECT_EQ(info.frames, std::vector<int> { 1 });
    EXPECT_EQ(info.rpX, -12);
    EXPECT_EQ(info.rpY, 40);
    std::uint32_t fullWidth = 0, fullHeight = 0;
    // Padding raises the height from 6 to 8 and leaves the width at 8. The full size still reports
    // 6, which a caller needs to find the real picture inside the padded one.
    auto padded = file->compositeFrame(info, true, &fullWidth, &fullHeight);
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->width, 8u);
    EXPECT_EQ(padded->height, 8u);
    EXPECT_EQ(fullWidth, 8u);
    EXPECT_EQ(fullHeight, 6u);
}

INSTANTIATE_TEST_SUITE_P(Versions, SheetArt,
    testing::Values(SheetCase { 5, SheetFormat::Gif, 2 }, SheetCase { 5, SheetFormat::Png, 4 },
        SheetCase { 6, SheetFormat::Gif, 2 }, SheetCase { 6, SheetFormat::Png, 4 },
        SheetCase { 8, SheetFormat::Gif, 2 }, SheetCase { 8, SheetFormat::Png, 4 }),
    [](const testing::TestParamInfo<SheetCase>& info) {
        // googletest accepts only letters, digits and underscores in these names, so the parts are
        // joined without spaces, as in V5Gif.
        return "V" + std::to_string(info.param.version) + (info.param.format == SheetFormat::Png ? "Png" : "Gif");
    });

TEST_F(BldTest, PngSheetKeepsPartialAlphaPremultiplied)
{
    // h is red at half coverage, held premultiplied as (128, 0, 0, 128). GIF transparency is all
    // or nothing, so this needs a PNG sheet.
    const Art base = { "hhRR", "RRRR" };
    auto d = sheetArt(6, SheetFormat::Png, { { base } });
    auto file = load(make(d));
    ASSERT_TRUE(file);
    EXPECT_TRUE(holds(file->base(false), base));
}

const Art kFrame0 = {
    "..RRRR..",
    ".RRRRRR.",
    "RRRYYRRR",
    "RRRYYRRR",
    ".RRRRRR.",
    "..RRRR..",
};
const Art kFrame1 = overlay(kFrame0, { "BBB", "BBB" }, 0, 2);
// Clears the two yellow pixels of row 2 and turns the two of row 3 green, so a decoder that let
// earlier colour show through the holes would fail.
const Art kFrame2 = overlay(kFrame0, { "..", "GG" }, 3, 2); // draws holes as well as colour

// Small art is precomposed (the palette alone outweighs its frames); enlarged art is composed from
// the block on every request. Both must give the drawn pictures.
class PaletteArt : public BldTest, public testing::WithParamInterface<int> { };

TEST_P(PaletteArt, Version7StatelessDecodesPaletteFrames)
{
    // At 1 a picture is 8 x 6 pixels, 96 bytes; at 8 it is 64 x 48 pixels, 6144 bytes, and the
    // pictures then outweigh the block.
    const int k = GetParam();
    auto d = palettedArt({ enlarge(kFrame0, k), enlarge(kFrame1, k), enlarge(kFrame2, k) });
    d.header.rpX = 5;
    d.header.states = { { "idle", 0, { 0 } } };
    d.header.animations = { { "glow", { { 1, 100 }, { 2, 100 } } } };
    auto file = load(make(d));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->ibits(), 3);
    EXPECT_TRUE(file->sheets().empty());
    EXPECT_EQ(file->isPrecomposed(), k == 1);
    EXPECT_EQ(file->palettedBlocks().size(), k == 1 ? 0u : 1u) << "precomposition releases the block";
    EXPECT_TRUE(holds(pictureAt(*file, 0, 0), enlarge(kFrame0, k)));
    EXPECT_TRUE(holds(pictureAt(*file, 0, 100), enlarge(kFrame1, k)));
    EXPECT_TRUE(holds(pictureAt(*file, 0, 101), enlarge(kFrame2, k)));
    EXPECT_TRUE(holds(pictureAt(*file, 0, 199, true), enlarge(kFrame2, k)));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PaletteArt, testing::Values(1, 8));

TEST_F(BldTest, Version7WithoutStatesShowsFrameZero)
{
    // Frame 0 of this file is the picture named kFrame1. With no state to animate, a time of 1234
    // still gives frame 0, and the file counts as having one frame.
    auto file = load(make(palettedArt({ kFrame1, kFrame2 })));
    ASSERT_TRUE(file);
    RenderInfo info;
    info.state = 0;
    ASSERT_TRUE(file->renderInfoFromCommonTime(info, 1234, 0));
    EXPECT_EQ(info.frames, std::vector<int> { 0 });
    EXPECT_TRUE(holds(file->compositeFrame(info, false), kFrame1));
    EXPECT_FALSE(file->hasAnimations(0));
    EXPECT_EQ(file->frameCount(0), 1);
}

// Builds the art and header of one state: each picture becomes a palette frame with a rect of its
// full size, and the state lists all the given animations by index from 0. Pictures need at least
// one row, since front() gives the width. The key is written as passed, although loading a
// stateful file names states by position.
bldtool::BldStateArtDesc stateArt(const std::vector<Art>& frames, std::string key, int rpX, int rpY,
    std::vector<bldtool::BldAnimationDesc> animations)
{
    bldtool::BldStateArtDesc s;
    for (const Art& f : frames) {
        s.paletted.frames.push_back(draw(f));
        s.header.rects.push_back({ 0, 0, int(f.front().size()), int(f.size()), 0, 0, true, 0 });
    }
    s.header.rpX = rpX;
    s.header.rpY = rpY;
    bldtool::BldStateDesc state { std::move(key), 0, {} };
    for (std::size_t a = 0; a < animations.size(); ++a)
        state.animations.push_back(int(a));
    s.header.states = { state };
    // The loop above reads animations.size(), so the move has to come after it.
    s.header.animations = std::move(animations);
    return s;
}

class StatefulArt : public BldTest, public testing::WithParamInterface<int> { };

TEST_P(StatefulArt, NamesStatesByIndexAndKeepsEachRegistration)
{
    const int k = GetParam();
    const Art work = enlarge(solid(4, 3, 'R'), k);
    const Art workLit = enlarge(overlay(solid(4, 3, 'R'), { "YY" }, 1, 1), k);
    const Art rotten = enlarge(solid(4, 3, 'K'), k);
    const Art messy = enlarge(solid(6, 2, 'G'), k);
    const Art messy1 = enlarge(overlay(solid(6, 2, 'G'), { "B" }, 0, 0), k);
    const Art messy2 = enlarge(overlay(solid(6, 2, 'G'), { "." }, 5, 1), k);
    bldtool::BldDescription d;
    d.version = 7;
    d.stateful = true;
    d.stateArt = {
        stateArt({ work, workLit }, "idle", 1, 2, { { "lamp", { { 1, 100 } } } }),
        stateArt({ rotten }, "whatever", 3, 4, {}),
        stateArt({ messy, messy1, messy2 }, "idle", -5, 6, { { "flies", { { 1, 100 }, { 2, 100 } } } }),
    };
    auto file = load(make(d));
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->isStateful());
    EXPECT_EQ(file->ibits(), 11);
    ASSERT_EQ(file->states().size(), 3u);
    EXPECT_EQ(file->states()[0].key, "work");
    EXPECT_EQ(file->states()[1].key, "rotten");
    EXPECT_EQ(file->states()[2].key, "messy") << "whatever key its header holds";
    EXPECT_EQ(file->stateIndex("messy"), 2);
    EXPECT_EQ(file->stateIndex("idle"), -1);
    // flies is number 0 in its own header, but lamp already holds 0 in the loaded file, so flies
    // becomes 1.
    EXPECT_EQ(file->states()[2].animations, std::vector<int> { 1 }) << "indices continue after earlier states'";
    EXPECT_EQ(file->baseWidth(), 6 * k) << "only the last state's rects remain";
    EXPECT_EQ(file->isPrecomposed(), k == 1);

    const std::pair<int, int> registration[] = { { 1, 2 }, { 3, 4 }, { -5, 6 } };
    for (int s = 0; s < 3; ++s) {
        RenderInfo info;
        info.state = s;
        ASSERT_TRUE(file->renderInfoFromCommonTime(info, 0, s));
        EXPECT_EQ(info.rpX, registration[s].first) << s;
        EXPECT_EQ(info.rpY, registration[s].second) << s;
    }
    EXPECT_TRUE(holds(pictureAt(*file, 0, 0), work));
    EXPECT_TRUE(holds(pictureAt(*file, 0, 50), workLit));
    EXPECT_TRUE(holds(pictureAt(*file, 1, 50), rotten));
    EXPECT_TRUE(holds(pictureAt(*file, 2, 50), messy1));
    EXPECT_TRUE(holds(pictureAt(*file, 2, 150), messy2));
    EXPECT_TRUE(file->hasAnimations(2));
    EXPECT_FALSE(file->hasAnimations(1));
    EXPECT_EQ(file->frameCount(2), 2);
}

INSTANTIATE_TEST_SUITE_P(Sizes, StatefulArt, testing::Values(1, 8));

TEST_F(BldTest, StatefulFileOfFiveStatesHasAllTheNames)
{
    bldtool::BldDescription d;
    d.version = 7;
    d.stateful = true;
    const char fills[] = { 'R', 'G', 'B', 'Y', 'W' };
    for (char c : fills)
        d.stateArt.push_back(stateArt({ solid(2, 2, c) }, "x", 0, 0, {}));
    auto file = load(make(d));
    ASSERT_TRUE(file);
    const char* names[] = { "work", "rotten", "messy", "idle", "complete" };
    for (int s = 0; s < 5; ++s) {
        EXPECT_EQ(file->stateIndex(names[s]), s);
        EXPECT_TRUE(holds(pictureAt(*file, s, 0), solid(2, 2, fills[s])));
    }
    // idle is fourth, at index 3, so its yellow is shown rather than the red of state 0.
    EXPECT_TRUE(holds(file->heroImage(0), solid(2, 2, 'Y'))) << "the still picture is the idle state's";
}

// Alpha data gives frame 0's pixels partial coverage, premultiplied; a later frame's own pixels
// are opaque, and index 0 stays transparent.
class AlphaArt : public BldTest, public testing::WithParamInterface<int> { };

TEST_P(AlphaArt, AlphaDataOfAPaletteBlockIsMergedPremultiplied)
{
    const int k = GetParam();
    const Art frame0 = enlarge({ "RhhR", "hRRh", ".hh." }, k);
    // The blue pixel replaces a half-covered one and must come out opaque: frame 0's alpha may not
    // leak into a later frame's own pixels.
    const Art frame1 = enlarge(overlay({ "RhhR", "hRRh", ".hh." }, { "B" }, 1, 0), k);
    bldtool::BldDescription d;
    d.version = 7;
    d.stateful = true;
    d.stateArt = { stateArt({ frame0, frame1 }, "x", 0, 0, { { "a", { { 1, 100 } } } }) };
    d.stateArt[0].paletted.alpha = true;
    auto file = load(make(d));
    ASSERT_TRUE(file);
    // At size 1 precomposition has released the block, so there is none to index; only the larger
    // size can inspect it.
    if (k > 1) {
        ASSERT_EQ(file->palettedBlocks().size(), 1u);
        EXPECT_EQ(file->palettedBlocks()[0].ibits(), 15);
    }
    EXPECT_TRUE(holds(pictureAt(*file, 0, 0), frame0));
    EXPECT_TRUE(holds(pictureAt(*file, 0, 50), frame1));
    auto pixels = pictureAt(*file, 0, 0);
    ASSERT_TRUE(pixels);
    // Column k is the first pixel of the second cell, an h, at either size. Each channel shrinks
    // to four bits, so 128 becomes 8 and the pixel is red 8, green 0, blue 0, alpha 8.
    EXPECT_EQ(pixels->pixel16(std::uint32_t(k), 0), 0x8008) << "(128, 0, 0, 128) in 4-4-4-4";
}

INSTANTIATE_TEST_SUITE_P(Sizes, AlphaArt, testing::Values(1, 8));

TEST_F(BldTest, FrameNumbersAreStoredAsEachVersionEncodesThem)
{
    // Five rects; in version 6 a frame stored as 9 becomes 10 and is clamped to rect 4.
    std::vector<Piece> five = { { solid(4, 4, 'R') } };
    for (char c : { 'G', 'B', 'Y', 'W' })
        five.push_back({ { std::string(1, c) }, 0, 0 });
    auto v6 = sheetArt(6, SheetFormat::Gif, five);
    // Puts the numbers into the file as given. Version 6 adds 1 on reading, so -1 becomes 0.
    // Without this flag the writer allows for that shift, which is why the blinking sheet's frame
    // 1 reads back as 1.
    v6.storedIndices = true;
    v6.header.states = { { "idle", -1, { 0 } } }; // stored -1: the base frame 0
    v6.header.animations = { { "a", { { 9, 100 } } } };
    auto file6 = load(make(v6));
    ASSERT_TRUE(file6);
    EXPECT_EQ(file6->states()[0].baseFrame, 0);
    EXPECT_EQ(file6->animations()[0].frames, std::vector<int> { 4 });
    EXPECT_TRUE(holds(pictureAt(*file6, 0, 10), overlay(solid(4, 4, 'R'), { "W" }, 0, 0)));

    // Version 8 stores frames as they are: frame 9 is rect 9.
    std::vector<Piece> ten = { { solid(4, 4, 'R') } };
    // Rect 9 lands at column 9 % 4 = 1, row 9 / 4 = 2, and is the only black one, so an index read
    // one too low would show green instead.
    for (int i = 1; i < 10; ++i)
        ten.push_back({ { i == 9 ? "K" : "G" }, i % 4, i / 4 });
    auto v8 = sheetArt(8, SheetFormat::Gif, ten);
    v8.storedIndices = true;
    v8.header.states = { { "idle", 0, { 0 } } };
    v8.header.animations = { { "a", { { 9, 100 } } } };
    auto file8 = load(make(v8));
    ASSERT_TRUE(file8);
    EXPECT_EQ(file8->animations()[0].frames, std::vector<int> { 9 });
    EXPECT_TRUE(holds(pictureAt(*file8, 0, 10), overlay(solid(4, 4, 'R'), { "K" }, 1, 2)));

    // Version 5: a base frame of 255 stands for 0.
    auto v5 = sheetArt(5, SheetFormat::Gif, { { solid(3, 3, 'B') }, { { "Y" }, 1, 1 } });
    // Were 255 clamped to the last rect, as version 6 does with a frame out of range, the yellow
    // dot would appear; plain blue proves it is read as 0.
    v5.header.states = { { "idle", 255, {} } };
    auto file5 = load(make(v5));
    ASSERT_TRUE(file5);
    EXPECT_EQ(file5->states()[0].baseFrame, 0);
    EXPECT_TRUE(holds(pictureAt(*file5, 0, 0), solid(3, 3, 'B')));
}

TEST_F(BldTest, RepeatedStateKeyMapsToItsLastIndex)
{
    auto d = sheetArt(6, SheetFormat::Gif, { { solid(2, 2, 'R') }, { { "B" }, 0, 0 } });
    // Both entries keep their place in the list; the later one wins only in the lookup by key. Its
    // base frame 1 adds the blue pixel that tells it from state 0.
    d.header.states = { { "idle", 0, {} }, { "idle", 1, {} } };
    auto file = load(make(d));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->stateIndex("idle"), 1);
    EXPECT_TRUE(holds(pictureAt(*file, 1, 0), overlay(solid(2, 2, 'R'), { "B" }, 0, 0)));
}

} // namespace
