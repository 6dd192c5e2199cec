/*
 * Checks when a loaded building file swaps its sheet or palette block for ready-made pictures, and
 * which still picture it then shows. Each test describes the art, turns it into a file with make,
 * reads it back with load and compares pixels with art drawn by hand. Size decides the swap: it
 * happens once the source weighs at least as much as the frames, so padding or a widened sheet
 * moves a file across the limit. A scale has to be set before load, since the loaded rects and
 * frames follow it.
 */
#include "BldFixtures.h"

using namespace tessaly;
using namespace tessaly::bldtest;
using bldtool::SheetFormat;

namespace {

const Art kPrecomposeBase = enlarge({ "RRRR", "RYYR", "RRRR", "KKKK" }, 4); // 16 x 16
const Art kLit = overlay(kPrecomposeBase, solid(4, 4, 'B'), 0, 0);
const Art kDim = overlay(kPrecomposeBase, solid(16, 2, '.'), 0, 14);

// One state "idle" cycling frames 1 and 2 of 100 ms: three distinct pictures (time 0 shows the
// base, then 1, then 2) plus the still picture, 4 x 16 x 16 x 2 = 2048 bytes when precomposed.
bldtool::BldDescription palettedIdle(std::size_t padding, int flags = 0, int ms = 100)
{
    auto d = palettedArt({ kPrecomposeBase, kLit, kDim });
    d.header.flags = flags;
    d.header.states = { { "idle", 0, { 0 } } };
    // A frame lasts up to and including its final millisecond: with ms at 100, times 1 to 100 show
    // frame 1 and 101 to 200 show frame 2.
    d.header.animations = { { "a", { { 1, ms }, { 2, ms } } } };
    d.paletted.padding = padding;
    return d;
}

// Gives the block's natural length, from which the padding for an exact size is worked out. A
// failed encode gives 0, which the caller's ASSERT_GT stops before the subtraction.
std::size_t blockLengthWithoutPadding()
{
    auto block = bldtool::BldWriter::encodePalettedBlock(palettedIdle(0).paletted, 3);
    return block ? block->size() : 0;
}

TEST_F(BldTest, PrecomposesAtExactlyTheHeldSizeAndNotOneByteBelow)
{
    const std::size_t frames = 4 * 16 * 16 * 2;
    const std::size_t plain = blockLengthWithoutPadding();
    ASSERT_GT(plain, 0u);
    ASSERT_LT(plain, frames) << "the fixture must need padding to reach the frames' size";

    // Padding of 2048 - plain brings the block to 2048 bytes, equal to the four pictures, and
    // equality is enough to precompose. The ASSERT_LT above keeps this unsigned subtraction from
    // wrapping round.
    auto exact = load(make(palettedIdle(frames - plain)));
    ASSERT_TRUE(exact);
    EXPECT_TRUE(exact->isPrecomposed());
    EXPECT_TRUE(exact->palettedBlocks().empty()) << "the sources are released";
    EXPECT_EQ(exact->frameTableCount(), 4u);
    EXPECT_EQ(exact->getSize(), frames);

    auto short1 = load(make(palettedIdle(frames - plain - 1)));
    ASSERT_TRUE(short1);
    EXPECT_FALSE(short1->isPrecomposed());
    EXPECT_EQ(short1->palettedBlocks().size(), 1u);
    EXPECT_EQ(short1->frameTableCount(), 0u);
    EXPECT_EQ(short1->getSize(), frames - 1);

    for (BuildingFile* file : { exact.get(), short1.get() }) {
        EXPECT_TRUE(holds(pictureAt(*file, 0, 0), kPrecomposeBase));
        EXPECT_TRUE(holds(pictureAt(*file, 0, 50), kLit));
        EXPECT_TRUE(holds(pictureAt(*file, 0, 150, true), kDim));
    }
}

TEST_F(BldTest, SheetArtIsPrecomposedWhenTheSheetOutweighsItsFrames)
{
    // A sheet of 64 x 16 pixels holds base and two 4 x 4 rects: 2048 bytes, the frames need the same.
    auto d = sheetArt(5, SheetFormat::Gif, { { kPrecomposeBase }, { solid(4, 4, 'B') }, { solid(16, 2, 'G'), 0, 14 } });
    // Side by side the pieces take 16 + 4 + 16 = 36 columns of 16 rows, 1152 bytes at 2 per pixel,
    // less than the 2048 of the frames. Widening to 64 columns reaches the limit, and pasting at
    // 0, 0 keeps the rects' sheet positions valid.
    d.sheet = [&] {
        bldtool::Picture wide(64, 16);
        wide.paste(d.sheet, 0, 0);
        return wide;
    }();
    d.header.states = { { "idle", 0, { 0 } } };
    d.header.animations = { { "a", { { 1, 100 }, { 2, 100 } } } };
    auto file = load(make(d));
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->isPrecomposed());
    EXPECT_TRUE(file->sheets().empty());
    EXPECT_EQ(file->getSize(), 4u * 16 * 16 * 2);
    EXPECT_TRUE(holds(pictureAt(*file, 0, 0), kPrecomposeBase));
    EXPECT_TRUE(holds(pictureAt(*file, 0, 100), kLit));
    EXPECT_TRUE(holds(pictureAt(*file, 0, 101), overlay(kPrecomposeBase, solid(16, 2, 'G'), 0, 14)));
}

// Once the sources are released, a frame the table lacks shows the still picture: with flags 2 the
// still picture is taken at 70 ms, so here it is the "lit" frame.
TEST_F(BldTest, AfterPrecompositionAMissingFrameFallsBackToTheStillPicture)
{
    // With 50 ms frames, 70 ms lies in 51 to 100, so the still picture is frame 2, kDim. The
    // padding of 4096 alone exceeds the 2048 bytes of frames, which ensures precomposition.
    auto file = load(make(palettedIdle(4096, 2, 50)));
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->isPrecomposed());
    RenderInfo missing;
    missing.state = 0;
    // The single animation yields one frame number at a time, so the table has no entry for this
    // pair.
    missing.frames = { 2, 1 };
    EXPECT_TRUE(holds(file->compositeFrame(missing, true), kDim)) << "70 ms is the second 50 ms frame";
    EXPECT_TRUE(holds(file->compositeFrame(missing, false), kDim));
    missing.state = 3;
    EXPECT_TRUE(holds(file->compositeFrame(missing, false), kDim));
    EXPECT_TRUE(holds(file->base(true), kDim));
    EXPECT_TRUE(holds(file->heroImage(0), kDim)) << "the kept still picture, whatever the time";
}

TEST_F(BldTest, StillPictureTakenAtSeventyMillisecondsOnlyWithFlagsTwo)
{
    auto plain = load(make(palettedIdle(4096, 0, 50)));
    auto flagged = load(make(palettedIdle(4096, 2, 50)));
    ASSERT_TRUE(plain && flagged);
    ASSERT_TRUE(plain->isPrecomposed() && flagged->isPrecomposed());
    EXPECT_TRUE(holds(plain->heroImage(70), kPrecomposeBase)) << "taken at 0 ms";
    EXPECT_TRUE(holds(flagged->heroImage(0), kDim));
}

TEST_F(BldTest, StillPictureIsIdleThenRrxxThenStateZero)
{
    // Big enough not to be precomposed, so the still picture is composed at the time asked.
    const Art base = enlarge({ "RR", "RR" }, 8);
    const Art one = overlay(base, solid(8, 8, 'B'), 0, 0);
    const Art two = overlay(base, solid(8, 8, 'G'), 8, 8);
    auto art = [&](std::vector<bldtool::BldStateDesc> states) {
        auto d = sheetArt(6, SheetFormat::Gif, { { base }, { solid(8, 8, 'B') }, { solid(8, 8, 'G'), 8, 8 } });
        d.header.states = std::move(states);
        d.header.animations = { { "a", { { 1, 100 }, { 2, 100 } } } };
        return load(make(d));
    };
    // rrxx comes first in the list here, yet idle wins: the choice goes by key, not by position.
    // At 150 ms the animation is in frame 2, the green corner.
    auto idle = art({ { "rrxx", 1, {} }, { "idle", 0, { 0 } } });
    EXPECT_TRUE(holds(idle->heroImage(150), two)) << "idle at the time asked";
    EXPECT_TRUE(holds(idle->heroImage(0), base));

    // The animation would give frame 1 at 50 ms, so getting two proves that rrxx's base frame 2 is
    // used alone.
    auto rrxx = art({ { "work", 0, { 0 } }, { "rrxx", 2, { 0 } } });
    EXPECT_TRUE(holds(rrxx->heroImage(50), two)) << "rrxx's base frame, whatever the time";

    auto neither = art({ { "work", 0, { 0 } }, { "other", 2, {} } });
    EXPECT_TRUE(holds(neither->heroImage(50), one)) << "state 0 at the time asked";

    auto none = art({});
    EXPECT_TRUE(holds(none->heroImage(50), base));
}

TEST_F(BldTest, ScaleTwoReducesSheetArtTwiceAndPaletteArtOnce)
{
    EXPECT_FALSE(BuildingFile::setScale(0));
    EXPECT_EQ(BuildingFile::setScale(0).error(), "scale >= 1");
    ASSERT_TRUE(BuildingFile::setScale(2));

    // 16 x 16 base with an 8 x 8 blue corner at (8, 8).
    const Art base = enlarge({ "RR", "RR" }, 8);
    // In the sheet the corner starts at column 16, right after the base. Loading halves both
    // numbers, giving x = 8 and oX = 4.
    auto sheet = sheetArt(5, SheetFormat::Gif, { { base }, { solid(8, 8, 'B'), 8, 8 } });
    sheet.header.states = { { "idle", 1, {} } };
    auto file = load(make(sheet));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->reductionFactor(), 2);
    EXPECT_EQ(file->baseWidth(), 8) << "rects are divided by the factor";
    EXPECT_EQ(file->rects()[1].oX, 4);
    EXPECT_EQ(file->rects()[1].x, 8);
    RenderInfo info;
    info.state = 0;
    ASSERT_TRUE(file->renderInfoFromCommonTime(info, 0, 0));
    std::uint32_t fullWidth = 0, fullHeight = 0;
    // Sizes go from 16 to 8 at load and from 8 to 4 here, while fullWidth and fullHeight still
    // report the unreduced 16.
    auto picture = file->compositeFrame(info, false, &fullWidth, &fullHeight);
    EXPECT_TRUE(holds(picture, { "RRRR", "RRRR", "RRBB", "RRBB" })) << "reduced once more when composed";
    EXPECT_EQ(picture->imageWidth, 8u) << "the reduced picture keeps its own size";
    EXPECT_EQ(fullWidth, 16u);
    EXPECT_EQ(fullHeight, 16u);

    auto paletted = palettedArt({ base, overlay(base, solid(8, 8, 'B'), 8, 8) });
    paletted.header.states = { { "idle", 1, {} } };
    auto pfile = load(make(paletted));
    ASSERT_TRUE(pfile);
    EXPECT_TRUE(holds(pictureAt(*pfile, 0, 0), enlarge({ "RR", "RB" }, 4)));
    ASSERT_TRUE(pfile->renderInfoFromCommonTime(info, 0, 0));
    ASSERT_TRUE(pfile->compositeFrame(info, false, &fullWidth, &fullHeight));
    EXPECT_EQ(fullWidth, 16u);
}

TEST_F(BldTest, ScaleTwoPrecomposesAtTheReducedSize)
{
    // Without padding this block is under 2048 bytes and would be kept at scale 1, so the size
    // comparison has to use the reduced frames, 512 bytes in all.
    ASSERT_TRUE(BuildingFile::setScale(2));
    auto file = load(make(palettedIdle(0)));
    ASSERT_TRUE(file);
    // Reduced frames are 8 x 8: 4 x 128 bytes fit in the block without padding.
    EXPECT_TRUE(file->isPrecomposed());
    EXPECT_EQ(file->getSize(), 4u * 8 * 8 * 2);
    EXPECT_TRUE(holds(pictureAt(*file, 0, 50), enlarge({ "BRRR", "RYYR", "RRRR", "KKKK" }, 2)));
}

} // namespace
