// Art files built to cost a reader far more than their size: repeated frame offsets onto one heavy
// frame, heavy blocks in every state, heavy blocks behind a header that fails. Each is refused or
// loaded, and the checks are on the bytes the reader inflated and walked, never on wall time.

#include "BldFixtures.h"

#include <cstdlib>
#include <fstream>
#include <functional>

using namespace tessaly;
using namespace tessaly::bldtest;
using bldtool::BldDescription;
using bldtool::BldWriter;

namespace {

constexpr std::size_t kMB = std::size_t(1) << 20;
constexpr std::uint64_t kFileCap = BuildingFile::kMaxInflatedBytesPerFile;
// A heavy block: eight times what a case that must leave it alone may inflate, so inflating it even
// once breaks that case's bound. Only the file's own budget needs blocks that add up past it; the
// rest stay this size, since writing the file (deflating every padding byte at the best
// compression) was most of what these cases cost.
constexpr std::size_t kHeavy = 8 * kMB;

// A stateless version-7 file whose frame 0 is a full side x side picture of runs and whose other
// `repeats` frames all point at frame 0's runs.
Bytes repeatedOffsets(int side, int repeats, int animatedFrames)
{
    Bytes runs;
    BldWriter::putPackedInt(runs, 1);
    BldWriter::putPackedInt(runs, 0);
    BldWriter::putPackedInt(runs, side);
    for (int row = 0; row < side; ++row) {
        BldWriter::putPackedInt(runs, 1);
        BldWriter::putPackedInt(runs, 0);
        BldWriter::putPackedInt(runs, side);
        runs.insert(runs.end(), std::size_t(side), std::uint8_t(1 + row % 200));
    }
    const int frames = 1 + repeats;
    const std::uint32_t paletteAt = 16 + 4 * std::uint32_t(frames);
    Bytes block = { 'P', 'A', 'L', '7' };
    BldWriter::putU16(block, side);
    BldWriter::putU16(block, side);
    BldWriter::putU16(block, 3);
    BldWriter::putU32(block, paletteAt);
    BldWriter::putU16(block, frames);
    for (int i = 0; i < frames; ++i)
        BldWriter::putU32(block, paletteAt + 768);
    block.insert(block.end(), 768, 0x40);
    block.insert(block.end(), runs.begin(), runs.end());

    bldtool::BldHeaderDesc header;
    header.rects.assign(std::size_t(animatedFrames) + 1, { 0, 0, side, side, 0, 0, true, 0 });
    header.states = { { "idle", 0, { 0 } } };
    bldtool::BldAnimationDesc animation { "a", {} };
    for (int i = 1; i <= animatedFrames; ++i)
        animation.frames.push_back({ i, 100 });
    header.animations = { animation };

    Bytes out = { 's', 'c', 7, 0 };
    const Bytes packedHeader = BldWriter::deflate(*BldWriter::encodeHeader(header, 7, false));
    BldWriter::putU32(out, std::uint32_t(packedHeader.size()));
    out.insert(out.end(), packedHeader.begin(), packedHeader.end());
    out.push_back(1);
    const Bytes packedBlock = BldWriter::deflate(block);
    BldWriter::putU32(out, std::uint32_t(packedBlock.size()));
    out.insert(out.end(), packedBlock.begin(), packedBlock.end());
    return out;
}

bldtool::BldStateArtDesc heavyState(std::size_t padding)
{
    bldtool::BldStateArtDesc s;
    s.paletted.frames = { draw(solid(4, 4, 'R')), draw(overlay(solid(4, 4, 'R'), { "W" }, 3, 3)) };
    s.paletted.padding = padding;
    s.header.rects = { { 0, 0, 4, 4, 0, 0, true, 0 } };
    s.header.states = { { "x", 0, { 0 } } };
    s.header.animations = { { "a", { { 1, 100 } } } };
    return s;
}

BldDescription heavyStateful(int states, std::size_t padding)
{
    BldDescription d;
    d.version = 7;
    d.stateful = true;
    for (int i = 0; i < states; ++i)
        d.stateArt.push_back(heavyState(padding));
    return d;
}

// Every state offset of a stateful file set to the first one.
Bytes sameOffsetForEveryState(Bytes file)
{
    const int states = file[4] << 8 | file[5];
    for (int i = 1; i < states; ++i)
        std::copy(file.begin() + 6, file.begin() + 10, file.begin() + 6 + 4 * i);
    return file;
}

struct Hostile {
    const char* name;
    std::function<Bytes()> file;
    const char* error; // nullptr: the file loads
    std::uint64_t maxInflated; // what the reader may inflate at most
    std::uint64_t maxWalkedPerInflated; // run bytes read per inflated byte at most
};

// Stable test names: the case's name, not its bytes.
void PrintTo(const Hostile& c, std::ostream* out)
{
    *out << c.name;
}

class HostileArt : public BldTest, public testing::WithParamInterface<Hostile> { };

TEST_P(HostileArt, CostsNoMoreThanItsBound)
{
    const Hostile& c = GetParam();
    const Bytes file = c.file();
    // The fuzzing seeds take these files too (fuzz/imaging/make-seeds.sh).
    if (const char* dir = std::getenv("TESSALY_HOSTILE_ART_DIR")) {
        std::ofstream out(std::string(dir) + "/hostile-" + c.name + ".bld", std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    BuildingFile::LoadCost cost;
    auto art = BuildingFile::load("hostile.bld", file.data(), file.size(), &cost);
    if (c.error) {
        ASSERT_FALSE(art) << "loaded";
        EXPECT_NE(art.error().find(c.error), std::string::npos) << art.error();
    } else {
        ASSERT_TRUE(art) << art.error();
    }
    EXPECT_LE(cost.inflatedBytes, c.maxInflated);
    EXPECT_LE(cost.runBytesWalked, c.maxWalkedPerInflated * cost.inflatedBytes);
}

const Hostile kHostile[] = {
    // One 1 MB frame listed 32,000 times: walked once, not once per listing.
    // (The still picture decodes it once more.)
    { "RepeatedOffsetsOntoOneHeavyFrame", [] { return repeatedOffsets(1024, 32000, 64); }, nullptr, 2 * kMB, 2 },
    // A small picture, so the listed frames are precomposed: composing stays within its budget.
    { "RepeatedOffsetsPrecomposed", [] { return repeatedOffsets(64, 2000, 40); }, nullptr, kMB,
        1 + BuildingFile::kMaxPrecomposeWalkFactor },
    // Three states of 100 MB each, each within a block's limit and together past the file's:
    // refused when the file's one budget runs out.
    { "ManyStatesWithHeavyBlocks", [] { return make(heavyStateful(3, 100 * kMB)); }, "file's limit", kFileCap, 1 },
    // Five states sharing one block: inflated once (inflating it for each state would take five
    // times the bound), and the file loads.
    { "StatesSharingOneHeavyBlock", [] { return sameOffsetForEveryState(make(heavyStateful(5, kHeavy))); }, nullptr,
        kHeavy + kMB, 1 },
    // The last header has no base rect: nothing but the headers is inflated.
    { "HeaderFailsAfterHeavyBlocks",
        [] {
            auto d = heavyStateful(3, kHeavy);
            d.stateArt[2].header.rects.clear();
            return make(d);
        },
        "no base rect", kMB, 1 },
    { "StatesWithoutBlocksBeforeHeavyBlocks",
        [] {
            auto d = heavyStateful(2, kHeavy);
            d.stateArt[1].header.states.push_back(d.stateArt[1].header.states[0]);
            return make(d);
        },
        "state 2 has no paletted block", kMB, 1 },
    { "StatelessHeaderFailsBeforeHeavyBlock",
        [] {
            auto d = palettedArt({ solid(4, 4, 'R') });
            d.header.rects.clear();
            d.paletted.padding = kHeavy;
            return make(d);
        },
        "no base rect", kMB, 1 },
    // Runs far larger than their 4 x 4 picture: 100,000 empty spans.
    { "RunsFarLargerThanThePicture",
        [] {
            auto d = palettedArt({ solid(4, 4, 'R') });
            auto block = *BldWriter::encodePalettedBlock(d.paletted, 3);
            const std::uint32_t runsAt = std::uint32_t(block[16]) << 24 | std::uint32_t(block[17]) << 16
                | std::uint32_t(block[18]) << 8 | block[19];
            block.resize(runsAt);
            BldWriter::putPackedInt(block, 1);
            BldWriter::putPackedInt(block, 0);
            BldWriter::putPackedInt(block, 1);
            BldWriter::putPackedInt(block, 16000);
            for (int i = 0; i < 16000; ++i)
                block.insert(block.end(), { 0x80, 0x80 });
            Bytes out = { 's', 'c', 7, 0 };
            const Bytes header = BldWriter::deflate(*BldWriter::encodeHeader(d.header, 7, false));
            BldWriter::putU32(out, std::uint32_t(header.size()));
            out.insert(out.end(), header.begin(), header.end());
            out.push_back(1);
            const Bytes packed = BldWriter::deflate(block);
            BldWriter::putU32(out, std::uint32_t(packed.size()));
            out.insert(out.end(), packed.begin(), packed.end());
            return out;
        },
        "bytes of runs for a picture of 16 pixels", kMB, 1 },
    // A GIF sheet whose screen is that of its two pictures and whose one frame claims 65535 x 65535
    // pixels: refused from the frame's descriptor before one row is decoded.
    { "GifSheetFramePastItsScreen", gifSheetFramePastItsScreen,
        "sheet: loaded: GIF frame of 65535 x 65535 at 0,0 lies outside its screen of 18 x 10", kMB, 1 },
};

INSTANTIATE_TEST_SUITE_P(Cases, HostileArt, testing::ValuesIn(kHostile),
    [](const testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

TEST_F(BldTest, RepeatedFrameOffsetsDecodeAsTheFrameTheyShare)
{
    const Bytes file = repeatedOffsets(8, 5, 3);
    auto art = BuildingFile::load("shared.bld", file.data(), file.size());
    ASSERT_TRUE(art) << art.error();
    RenderInfo first;
    RenderInfo last;
    ASSERT_TRUE((*art)->renderInfoForFrame(first, 0, 0));
    ASSERT_TRUE((*art)->renderInfoForFrame(last, 3, 0));
    auto a = (*art)->compositeFrame(first, false);
    auto b = (*art)->compositeFrame(last, false);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->pixels, b->pixels);
}

} // namespace
