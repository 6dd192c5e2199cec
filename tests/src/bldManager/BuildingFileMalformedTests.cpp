/*
 * Checks that the art loader refuses broken files with a fitting reason, accepts odd but permitted
 * ones, and survives damage at any byte. Small valid descriptions are the starting point; they are
 * either changed before writing, which gives a well-formed file with bad contents, or written
 * first and then patched, which breaks lengths, offsets and markers. Tables pair such recipes with
 * an expected message or a check, and parameterized tests run each entry. Byte positions in the
 * patches depend on the layout the writer produces, so a change of format must be carried over to
 * them.
 */
#include "BldFixtures.h"

#include <functional>

using namespace tessaly;
using namespace tessaly::bldtest;
using bldtool::BldDescription;
using bldtool::BldWriter;
using bldtool::SheetFormat;

namespace {

// Reads a big-endian number without a bounds check: the caller must know that four bytes exist
// from `at` on.
std::uint32_t u32At(const Bytes& b, std::size_t at)
{
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// A valid version-6 file: 4 x 4 base, two 2 x 2 rects, "idle" cycling them.
BldDescription goodSheet(int version = 6)
{
    // Rect 2 ends exactly at the base's corner, 2 + 2 = 4. Cases that shift a rect rely on this
    // tight fit: an oX of 3 already reaches column 5 of a base 4 wide.
    auto d = sheetArt(
        version, SheetFormat::Gif, { { solid(4, 4, 'R') }, { solid(2, 2, 'B'), 1, 1 }, { solid(2, 2, 'G'), 2, 2 } });
    d.header.states = { { "idle", 0, { 0 } } };
    d.header.animations = { { "a", { { 1, 100 }, { 2, 100 } } } };
    return d;
}

// A valid stateless version-7 file of three 4 x 4 frames.
BldDescription goodPalette()
{
    auto d = palettedArt(
        { solid(4, 4, 'R'), overlay(solid(4, 4, 'R'), { "B" }, 1, 1), overlay(solid(4, 4, 'R'), { "G" }, 2, 2) });
    d.header.states = { { "idle", 0, { 0 } } };
    d.header.animations = { { "a", { { 1, 100 }, { 2, 100 } } } };
    return d;
}

bldtool::BldStateArtDesc goodState(char fill, bool alpha = false)
{
    bldtool::BldStateArtDesc s;
    const Art base = overlay(solid(4, 4, fill), { "h" }, 0, 0);
    // Frame 0 is the state at rest and frame 1 differs from it in the corner pixel 3,3, so a
    // picture of the wrong frame can be told apart.
    s.paletted.frames = { draw(base), draw(overlay(base, { "W" }, 3, 3)) };
    s.paletted.alpha = alpha;
    s.header.rects = { { 0, 0, 4, 4, 0, 0, true, 0 }, { 0, 0, 4, 4, 0, 0, true, 0 } };
    s.header.states = { { "x", 0, { 0 } } };
    s.header.animations = { { "a", { { 1, 100 } } } };
    return s;
}

BldDescription goodStateful(int states = 3, bool alpha = true)
{
    BldDescription d;
    d.version = 7;
    d.stateful = true;
    // The letters give up to six states a fill of their own; the sixth is needed by the case that
    // goes past the limit of five.
    for (int i = 0; i < states; ++i)
        d.stateArt.push_back(goodState("RGBYWK"[i % 6], alpha));
    return d;
}

// A stateless file around a raw header and raw sheet bytes, for damage the writer would not do.
Bytes assemble(int version, const Bytes& inflatedHeader, const Bytes& sheet)
{
    // Layout: two magic bytes, the version, 0 for stateless, the length of the deflated header and
    // the header, a marker byte of 1, then the sheet's length and bytes. The sheet goes in as
    // given, so callers with a palette block must deflate it first, while a GIF is passed as it
    // is.
    Bytes out = { 's', 'c', std::uint8_t(version), 0 };
    const Bytes header = BldWriter::deflate(inflatedHeader);
    BldWriter::putU32(out, std::uint32_t(header.size()));
    out.insert(out.end(), header.begin(), header.end());
    out.push_back(1);
    BldWriter::putU32(out, std::uint32_t(sheet.size()));
    out.insert(out.end(), sheet.begin(), sheet.end());
    return out;
}

Bytes rawHeader(const BldDescription& d)
{
    auto h = BldWriter::encodeHeader(d.header, d.version, d.storedIndices);
    // A header the writer refuses becomes empty bytes here, so a recipe still returns something
    // and the load decides the outcome.
    return h ? *h : Bytes {};
}

Bytes rawBlock(const BldDescription& d)
{
    auto b = BldWriter::encodePalettedBlock(d.paletted, 3);
    return b ? *b : Bytes {};
}

Bytes paletteFile(const Bytes& inflatedBlock)
{
    // The header is a good one, so the block is the part that can make the load fail.
    return assemble(7, rawHeader(goodPalette()), BldWriter::deflate(inflatedBlock));
}

// A block of one 4 x 4 frame whose runs are given as packed integers and bytes.
Bytes blockWithRuns(const Bytes& runs, int frameCount = 1)
{
    // Field positions that the patches below rely on: width at 4, height at 6, the value 3 at 8,
    // palette offset at 10, frame count at 14 and the frame offsets from 16. With one frame the
    // palette starts at 20 and the runs at 20 + 768 = 788.
    Bytes b = { 'P', 'A', 'L', '7' };
    BldWriter::putU16(b, 4);
    BldWriter::putU16(b, 4);
    BldWriter::putU16(b, 3);
    BldWriter::putU32(b, std::uint32_t(16 + 4 * frameCount));
    BldWriter::putU16(b, frameCount);
    // All frames point at the same runs, which directly follow the palette.
    for (int i = 0; i < frameCount; ++i)
        BldWriter::putU32(b, std::uint32_t(16 + 4 * frameCount + 768));
    b.insert(b.end(), 768, 0x40);
    b.insert(b.end(), runs.begin(), runs.end());
    return b;
}

void patchU16(Bytes& b, std::size_t at, int v)
{
    // Big-endian, and the narrowing keeps the two's complement of a negative number: -4 is stored
    // as 0xFF 0xFC, which the loader reads back as a height of -4.
    b[at] = std::uint8_t(v >> 8);
    b[at + 1] = std::uint8_t(v);
}

struct Malformed {
    const char* name;
    // A function and not the bytes, so a file is built when its case runs and not while the static
    // tables are being set up.
    std::function<Bytes()> file;
    const char* error; // a part of the reason given
};

// Stable test names: the case's name, not its bytes.
void PrintTo(const Malformed& c, std::ostream* out)
{
    *out << c.name;
}

class MalformedArt : public BldTest, public testing::WithParamInterface<Malformed> { };

TEST_P(MalformedArt, FailsToLoadWithAReason)
{
    const Malformed& c = GetParam();
    const Bytes file = c.file();
    // An empty file would be refused as well, so without this check a recipe that failed to build
    // its file could be mistaken for a loader error.
    ASSERT_FALSE(file.empty());
    auto art = BuildingFile::load("bad.bld", file.data(), file.size());
    ASSERT_FALSE(art) << "loaded although broken";
    // Matching the reason shows that the load stopped at the intended check and not at some other
    // one the damage happened to reach.
    EXPECT_NE(art.error().find(c.error), std::string::npos) << art.error();
}

// Changes the description before it is written, so lengths and compression fit the changed
// contents and the fault lies in the values alone.
Bytes withSheet(std::function<void(BldDescription&)> change)
{
    auto d = goodSheet();
    change(d);
    return make(d);
}

Bytes withPalette(std::function<void(BldDescription&)> change)
{
    auto d = goodPalette();
    change(d);
    return make(d);
}

Bytes withStateful(std::function<void(BldDescription&)> change)
{
    auto d = goodStateful();
    change(d);
    return make(d);
}

// Changes finished bytes, for damage that has to bypass the writer. The file is taken by value, so
// the recipe's input stays untouched.
Bytes patched(Bytes file, std::function<void(Bytes&)> change)
{
    change(file);
    return file;
}

// Cases follow the order of the file: start, body, rects, frames, palette blocks, stateful files.
// The numbers in the first two messages are the characters 's' (115) and 'c' (99).
const Malformed kMalformed[] = {
    // The file start.
    { "WrongFirstMagicByte", [] { return patched(make(goodSheet()), [](Bytes& b) { b[0] = 'S'; }); }, "byte == 115" },
    { "WrongSecondMagicByte", [] { return patched(make(goodSheet()), [](Bytes& b) { b[1] = 'x'; }); }, "byte == 99" },
    { "VersionFour", [] { return patched(make(goodSheet()), [](Bytes& b) { b[2] = 4; }); }, "unsupported version 4" },
    { "VersionNine", [] { return patched(make(goodSheet()), [](Bytes& b) { b[2] = 9; }); }, "unsupported version 9" },
    { "StatefulVersionSix", [] { return patched(make(goodSheet()), [](Bytes& b) { b[3] = 1; }); },
        "stateful file of version 6" },
    { "FourBytes",
        [] {
            // Enough for the magic, version and stateful byte, but nothing is left for the header
            // length.
            return Bytes { 's', 'c', 6, 0 };
        },
        "too short" },
    // The stateless body.
    { "MarkerNotOne", [] { return patched(make(goodSheet()), [](Bytes& b) { b[8 + u32At(b, 4)] = 2; }); },
        "byte == 1" },
    { "HeaderLengthPastTheEnd",
        [] { return patched(make(goodSheet()), [](Bytes& b) { BldWriter::setU32(b, 4, 0xFFFFFFF0u); }); },
        "header block" },
    { "SheetLengthPastTheEnd",
        [] { return patched(make(goodSheet()), [](Bytes& b) { BldWriter::setU32(b, 9 + u32At(b, 4), 0xFFFFFFFFu); }); },
        "sheet" },
    { "HeaderNotZlib",
        [] { return patched(make(goodSheet()), [](Bytes& b) { std::fill(b.begin() + 8, b.begin() + 12, 0xFF); }); },
        "header block does not inflate" },
    { "HeaderCutShort",
        [] {
            Bytes h = rawHeader(goodSheet());
            // Keeps the 11 bytes in front of the rects and one byte of the first rect, which takes
            // 14, so reading stops inside the rect list.
            h.resize(12);
            return assemble(6, h, *goodSheet().sheet.encodeGIF());
        },
        "rect" },
    { "StateKeyPastTheHeader",
        [] {
            Bytes h = rawHeader(goodSheet());
            // Skips 11 bytes, three rects of 14 and the byte before the first key length: offset
            // 54. A length of 0x7000 is 28,672, far more than the header holds.
            patchU16(h, 11 + 3 * 14 + 1, 0x7000); // the key length of state 0
            return assemble(6, h, *goodSheet().sheet.encodeGIF());
        },
        "state key" },
    { "SheetNotAPicture", [] { return assemble(6, rawHeader(goodSheet()), Bytes(64, 0)); }, "loaded" },
    // Rects and sheets.
    { "NoRects",
        [] {
            return withSheet([](BldDescription& d) {
                d.header.rects.clear();
                // The state's list is emptied too, so that no state plays frames whose rects are
                // gone.
                d.header.states[0].animations.clear();
            });
        },
        "no base rect" },
    { "RectPastTheSheet", [] { return withSheet([](BldDescription& d) { d.header.rects[1].x = 7; }); },
        "rect 1 lies outside its sheet" },
    { "RectAboveTheSheet", [] { return withSheet([](BldDescription& d) { d.header.rects[2].y = -1; }); },
        "rect 2 lies outside its sheet" },
    { "BaseRectPastTheSheet", [] { return withSheet([](BldDescription& d) { d.header.rects[0].h = 5; }); },
        "base rect 0 lies outside" },
    { "RectDrawnPastTheBase", [] { return withSheet([](BldDescription& d) { d.header.rects[2].oX = 3; }); },
        "rect 2 is drawn outside the base picture" },
    { "RectDrawnAboveTheBase", [] { return withSheet([](BldDescription& d) { d.header.rects[1].oY = -2; }); },
        "rect 1 is drawn outside the base picture" },
    { "RectOnMissingSheet", [] { return withSheet([](BldDescription& d) { d.header.rects[1].sheet = 1; }); },
        "missing sheet 1" },
    { "BaseRectOnMissingSheet", [] { return withSheet([](BldDescription& d) { d.header.rects[0].sheet = 2; }); },
        "rect->sheet == 0" },
    // Frames, base frames and animations.
    { "Version5FramePastTheRects",
        [] {
            auto d = goodSheet(5);
            // Three rects are numbered 0 to 2, so 7 names none of them.
            d.header.animations[0].frames[1].frame = 7;
            return make(d);
        },
        "rect 7 of 3" },
    { "Version8FramePastTheRects",
        [] {
            auto d = goodSheet(8);
            d.header.animations[0].frames[0].frame = 9;
            return make(d);
        },
        "rect 9 of 3" },
    { "BaseFramePastTheRects", [] { return withSheet([](BldDescription& d) { d.header.states[0].baseFrame = 8; }); },
        "baseFrame: rect 8" },
    { "AnimationIndexPastTheAnimations",
        [] { return withSheet([](BldDescription& d) {
                 // The valid index 0 comes first, so the check has to look past the first entry of
                 // the list.
                 d.header.states[0].animations = { 0, 3 };
             }); },
        "lists animation 3 of 1" },
    // Palette blocks.
    { "BlockNotZlib", [] { return assemble(7, rawHeader(goodPalette()), Bytes(40, 0x33)); }, "does not inflate" },
    { "BlockInflatesToNothing", [] { return paletteFile({}); }, "paletted block is empty" },
    { "BlockHeaderCutShort",
        [] { return paletteFile(patched(rawBlock(goodPalette()), [](Bytes& b) { b.resize(12); })); },
        "header is cut short" },
    { "BlockWidthZero",
        [] { return paletteFile(patched(rawBlock(goodPalette()), [](Bytes& b) { patchU16(b, 4, 0); })); },
        "picture of 0 x 4" },
    { "BlockHeightNegative",
        [] { return paletteFile(patched(rawBlock(goodPalette()), [](Bytes& b) { patchU16(b, 6, -4); })); },
        "picture of 4 x -4" },
    { "BlockWithoutFrames",
        [] { return paletteFile(patched(rawBlock(goodPalette()), [](Bytes& b) { patchU16(b, 14, 0); })); },
        "no frames" },
    { "PaletteOffsetPastTheBlock",
        [] {
            return paletteFile(
                patched(rawBlock(goodPalette()), [](Bytes& b) { BldWriter::setU32(b, 10, 0x7FFFFFFF); }));
        },
        "palette offset" },
    { "PalettePassesTheEnd",
        [] {
            // This offset itself lies inside the block, unlike the case above, but 100 bytes
            // remain where the palette needs 768.
            return paletteFile(patched(
                rawBlock(goodPalette()), [](Bytes& b) { BldWriter::setU32(b, 10, std::uint32_t(b.size() - 100)); }));
        },
        "palette passes the end" },
    { "FrameOffsetPastTheBlock",
        [] {
            // Frame offsets take four bytes each from 16, so byte 20 holds that of frame 1. An
            // offset equal to the block's size is the first one that lies outside.
            return paletteFile(
                patched(rawBlock(goodPalette()), [](Bytes& b) { BldWriter::setU32(b, 20, std::uint32_t(b.size())); }));
        },
        "frame 1 offset is outside the block" },
    { "RunRowsPastTheHeight",
        [] {
            // In these packed integers the high bit marks the last byte, so 0x83 is 3. One run
            // block starts at row 3 and covers 2 rows, ending at 5 in a picture 4 high; the two
            // zeros are the span counts of its rows.
            return paletteFile(blockWithRuns({ 0x81, 0x83, 0x82, 0x80, 0x80 }));
        },
        "pass the picture height" },
    { "RunSpanPastTheWidth",
        [] {
            // One block, from row 0, one row, one span: it starts at column 3 and is 2 long, so it
            // would end at column 5 of 4.
            return paletteFile(blockWithRuns({ 0x81, 0x80, 0x81, 0x81, 0x83, 0x82, 1, 1 }));
        },
        "passes the picture width" },
    { "RunSpanStartPastTheWidth",
        [] {
            // The span is empty but starts at column 5. Length 0 does not excuse a start beyond
            // the width.
            return paletteFile(blockWithRuns({ 0x81, 0x80, 0x81, 0x81, 0x85, 0x80 }));
        },
        "passes the picture width" },
    { "RunPixelsCutShort",
        [] {
            // The span 0+4 fits the picture, but two of its four pixel bytes follow before the
            // block ends.
            return paletteFile(blockWithRuns({ 0x81, 0x80, 0x81, 0x81, 0x80, 0x84, 1, 1 }));
        },
        "run pixels" },
    { "RunCountCutShort", [] { return paletteFile(blockWithRuns({ 0x05 })); }, "run block count" },
    { "PaletteFramePastTheFrames",
        [] {
            // The header then has eight rects while the block still has three frames, so frame 5
            // is a valid rect number without a picture behind it.
            return withPalette([](BldDescription& d) {
                d.header.rects.resize(8, d.header.rects[0]); // enough rects that the number is not clamped
                d.header.animations[0].frames[1].frame = 5;
            });
        },
        "frame 5 of 3 paletted frames" },
    { "PaletteBaseFramePastTheFrames",
        [] { return withPalette([](BldDescription& d) { d.header.states[0].baseFrame = 3; }); }, "baseFrame 3 of 3" },
    // Stateful files.
    { "SixStates", [] { return make(goodStateful(6)); }, "at most 5" },
    { "StateOffsetPastTheFile",
        [] { return patched(make(goodStateful()), [](Bytes& b) { BldWriter::setU32(b, 6, 0xFFFFFFF0u); }); },
        "state 0: offset" },
    { "StateOffsetInTheLastFourBytes",
        [] {
            // The state offsets start at byte 6, so byte 10 holds that of state 1. The new offset
            // is inside the file, but the four bytes there leave no room for anything after the
            // block's four-byte tag.
            return patched(
                make(goodStateful()), [](Bytes& b) { BldWriter::setU32(b, 10, std::uint32_t(b.size() - 4)); });
        },
        "state 1: offset" },
    { "StateBlockLengthZero",
        [] {
            return patched(make(goodStateful(1)), [](Bytes& b) {
                // With one state the start of the file takes 10 bytes: magic, version, stateful
                // byte, a two-byte count and one offset. The state's tag of four bytes follows,
                // and then its header length.
                const std::size_t headerAt = 10 + 4;
                // Steps over the length field, the deflated header and the one byte behind it to
                // reach the length of the paletted block.
                const std::size_t lengthAt = headerAt + 4 + u32At(b, headerAt) + 1;
                BldWriter::setU32(b, lengthAt, 0);
            });
        },
        "block is empty" },
    { "TooManyStatesAcrossHeaders",
        [] {
            return withStateful([](BldDescription& d) {
                // Each of the three headers now lists two states, which is fine on its own; the
                // six together pass the limit of five.
                for (auto& s : d.stateArt)
                    s.header.states.push_back(s.header.states[0]);
            });
        },
        "more than 5 states" },
    { "StateFramePastItsBlock",
        [] { return withStateful([](BldDescription& d) { d.stateArt[2].header.states[0].baseFrame = 2; }); },
        "baseFrame 2 of 2 paletted frames" },
    { "StateWithoutABlock",
        [] {
            // The first header lists two states and the others one each, so there are four states,
            // numbered 0 to 3, for three blocks. Four is within the limit of five, which leaves
            // the missing block as the reason.
            return withStateful(
                [](BldDescription& d) { d.stateArt[0].header.states.push_back(d.stateArt[0].header.states[0]); });
        },
        "state 3 has no paletted block" },
    { "AlphaRunsPastTheWidth",
        [] {
            auto d = goodStateful(1);
            // A plain opaque frame replaces the one with the 'h' pixel, so its colour runs have a
            // known size and its alpha runs are empty.
            d.stateArt[0].paletted.frames[0] = draw(solid(4, 4, 'R'));
            auto block = BldWriter::encodePalettedBlock(d.stateArt[0].paletted, 15);
            Bytes raw = *block;
            // Frame 0's runs: 1 block, rows 0-3, each one span 0+4 and 4 pixels; the empty alpha
            // runs follow. Replace them by one alpha span of 0+5 in a 4-wide picture.
            const std::size_t alphaAt = u32At(raw, 16) + 3 + 4 * (3 + 4);
            // The colour runs take 3 + 4 x (3 + 4) = 31 bytes: three leading numbers, then four
            // rows of three numbers and four pixels. Cutting there leaves them whole, so the alpha
            // runs are what fails.
            raw.resize(alphaAt);
            // One block, from row 0, one row, one span, start 0, length 5.
            raw.insert(raw.end(), { 0x81, 0x80, 0x81, 0x81, 0x80, 0x85 });
            // Put together by hand because assemble() writes stateless files. The single state
            // offset is 10, just behind the two-byte count and the offset itself.
            Bytes out = { 's', 'c', 7, 1 };
            BldWriter::putU16(out, 1);
            BldWriter::putU32(out, 10);
            out.insert(out.end(), { 'S', 'T', 'A', 'T' });
            const Bytes header = BldWriter::deflate(*BldWriter::encodeHeader(d.stateArt[0].header, 7, false));
            BldWriter::putU32(out, std::uint32_t(header.size()));
            out.insert(out.end(), header.begin(), header.end());
            out.push_back(0);
            const Bytes packed = BldWriter::deflate(raw);
            BldWriter::putU32(out, std::uint32_t(packed.size()));
            out.insert(out.end(), packed.begin(), packed.end());
            return out;
        },
        "alpha data: run span 0+5 passes the picture width" },
};

// Case names become part of the test names, so each must be unique within its table and use
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedArt, testing::ValuesIn(kMalformed),
    [](const testing::TestParamInfo<Malformed>& info) { return std::string(info.param.name); });

// Files the format allows although they look odd: each loads, and draws what it holds.
struct Allowed {
    const char* name;
    std::function<Bytes()> file;
    // Gets the loaded file and makes its own expectations, since what counts as right differs from
    // case to case.
    std::function<void(BuildingFile&)> check;
};

// GoogleTest finds this overload through the argument's type. Without it the struct would be
// printed as raw bytes, which can include addresses that change from run to run.
void PrintTo(const Allowed& c, std::ostream* out)
{
    *out << c.name;
}

class AllowedArt : public BldTest, public testing::WithParamInterface<Allowed> { };

TEST_P(AllowedArt, LoadsAndDrawsWhatItHolds)
{
    const Bytes file = GetParam().file();
    auto art = BuildingFile::load("odd.bld", file.data(), file.size());
    ASSERT_TRUE(art) << art.error();
    GetParam().check(**art);
}

// A base frame below 0 is the base alone, at rest and whenever the state is drawn without animation.
void drawsTheBaseAlone(BuildingFile& f)
{
    const Art base = solid(4, 4, 'R');
    // The same picture is asked for by time, as the still picture and by frame number, since a
    // negative base frame has to be handled on each of these ways.
    EXPECT_TRUE(holds(pictureAt(f, 0, 0), base));
    EXPECT_TRUE(holds(f.heroImage(0), base));
    RenderInfo info;
    info.state = 0;
    ASSERT_TRUE(f.renderInfoForFrame(info, 0, 0));
    EXPECT_TRUE(holds(f.compositeFrame(info, false), base));
    EXPECT_TRUE(holds(pictureAt(f, 0, 50), overlay(base, { "BB", "BB" }, 1, 1))) << "animation still runs";
}

// Nothing to draw: every picture is refused, none is made up.
void drawsNothing(BuildingFile& f)
{
    // The file has loaded, so these refusals must come from the drawing calls, which have no
    // picture to start from.
    EXPECT_FALSE(f.base(false));
    EXPECT_FALSE(f.heroImage(0));
    EXPECT_FALSE(f.isPrecomposed());
}

const Allowed kAllowed[] = {
    { "Version8BaseFrameMinusOne",
        [] {
            // Version 8 is used because it stores a negative base frame as it is; -1 and -2 must
            // draw the same.
            auto d = goodSheet(8);
            d.header.states[0].baseFrame = -1;
            return make(d);
        },
        drawsTheBaseAlone },
    { "Version8BaseFrameMinusTwo",
        [] {
            auto d = goodSheet(8);
            d.header.states[0].baseFrame = -2;
            return make(d);
        },
        drawsTheBaseAlone },
    { "StatelessBlockNotMarkedThreeIsDropped",
        [] { return withPalette([](BldDescription& d) { d.paletted.ibits = 7; }); },
        [](BuildingFile& f) {
            // The block's mark is 7 where 3 is expected. The block is left out without failing the
            // load, so version and states can still be read.
            EXPECT_EQ(f.version(), 7);
            EXPECT_EQ(f.states().size(), 1u) << "the header is kept";
            drawsNothing(f);
        } },
    { "StatefulWithoutStates", [] { return withStateful([](BldDescription& d) { d.stateArt.clear(); }); },
        [](BuildingFile& f) {
            // A stateful file may list no states. Queries for state 0 must then give plain
            // answers: width 0, no animations, and a frame count of 1 and not 0.
            EXPECT_TRUE(f.states().empty());
            EXPECT_EQ(f.baseWidth(), 0);
            EXPECT_FALSE(f.hasAnimations(0));
            EXPECT_EQ(f.frameCount(0), 1);
            drawsNothing(f);
        } },
};

INSTANTIATE_TEST_SUITE_P(Cases, AllowedArt, testing::ValuesIn(kAllowed),
    [](const testing::TestParamInfo<Allowed>& info) { return std::string(info.param.name); });

struct GoodFile {
    const char* name;
    std::function<BldDescription()> description;
};

// Printed in a few words (not as raw bytes), so test names stay the same from run to run.
void PrintTo(const GoodFile& c, std::ostream* out)
{
    *out << c.name;
}

// One file for each kind of layout. They are kept tiny because the damage test below loads a file
// three times for each of its bytes.
const GoodFile kGoodFiles[] = {
    { "Version5Gif", [] { return goodSheet(5); } },
    { "Version6Png",
        [] {
            auto d = goodSheet(6);
            d.sheetFormat = SheetFormat::Png;
            return d;
        } },
    { "Version8Gif", [] { return goodSheet(8); } },
    { "Version7Stateless", [] { return goodPalette(); } },
    { "Version7Stateful", [] { return goodStateful(3, true); } },
};

class DamagedArt : public BldTest, public testing::WithParamInterface<GoodFile> { };

// Every prefix of a good file is refused: each kind's last field reaches the end of the file.
TEST_P(DamagedArt, TruncationAtEveryByteFails)
{
    const Bytes file = make(GetParam().description());
    // Without this check a broken recipe would let the test pass, as each shortened copy would be
    // refused for the wrong reason.
    ASSERT_TRUE(load(file)) << "the whole file loads";
    for (std::size_t size = 0; size < file.size(); ++size) {
        auto art = BuildingFile::load("cut.bld", file.data(), size);
        EXPECT_FALSE(art) << "cut to " << size << " of " << file.size();
    }
}

// Any single damaged byte either fails to load or gives art whose every picture can be drawn;
// palette art may turn into a file that holds no picture (a stateless file read as stateful with
// no states, a block no longer marked 3), which then refuses every picture.
TEST_P(DamagedArt, EveryDamagedByteLoadsSafelyOrFails)
{
    const Bytes file = make(GetParam().description());
    for (std::size_t at = 0; at < file.size(); ++at) {
        // Inverting the whole byte, its lowest bit or its highest bit gives a large change, a step
        // of one, and a flipped sign or end mark of a packed integer.
        for (std::uint8_t flip : { std::uint8_t(0xFF), std::uint8_t(0x01), std::uint8_t(0x80) }) {
            Bytes damaged = file;
            damaged[at] ^= flip;
            auto art = BuildingFile::load("damaged.bld", damaged.data(), damaged.size());
            // A refusal is a valid outcome; what follows applies to damaged files that still load.
            if (!art)
                continue;
            BuildingFile& f = **art;
            // Sheet versions must draw whatever damage they loaded with. For version 7 the base
            // decides: if it can be drawn, the other pictures must be too, and if not, they must
            // be refused as well.
            const bool drawable = f.version() != 7 || f.base(false);
            // At least one state is asked for, so a file that lists none is still queried.
            const int states = std::max<int>(1, int(f.states().size()));
            for (int s = 0; s < states; ++s) {
                // The times cover rest, the first frame, the second frame at 150, and a late time
                // that wraps. The odd ones, 1 and 99, also pass true as the last argument.
                for (std::int64_t t : { 0, 1, 99, 150, 100000 })
                    EXPECT_EQ(bool(pictureAt(f, s, t, (t % 2) == 1)), drawable)
                        << "byte " << at << " state " << s << " t " << t;
            }
            EXPECT_EQ(bool(f.heroImage(0)), drawable) << "byte " << at;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedArt, testing::ValuesIn(kGoodFiles),
    [](const testing::TestParamInfo<GoodFile>& info) { return std::string(info.param.name); });

// Pictures asked for with frames the file never lists are refused, not read out of bounds.
TEST_F(BldTest, RequestsForFramesOutsideTheFileAreRefused)
{
    auto sheet = load(make(goodSheet()));
    auto palette = load(make(goodPalette()));
    auto stateful = load(make(goodStateful()));
    ASSERT_TRUE(sheet && palette && stateful);
    // Precomposed art answers unknown frames with its still picture, so the refusal below can be
    // tested on this file just because it composes on demand.
    ASSERT_FALSE(sheet->isPrecomposed());
    RenderInfo info;
    info.state = 0;
    // Rect 1 exists and 3 is one past the last, so a single bad entry must refuse the whole
    // picture.
    info.frames = { 1, 3 };
    EXPECT_FALSE(sheet->compositeFrame(info, false));
    info.frames = { -4 };
    EXPECT_TRUE(sheet->compositeFrame(info, false)) << "negative entries mean nothing to draw";
    for (BuildingFile* f : { palette.get(), stateful.get() }) {
        info.state = 0;
        info.frames = { 7 };
        auto r = f->compositeFrame(info, false);
        // Both answers are correct, depending on how the file was loaded: composing on demand has
        // to read frame 7 and refuses, while precomposed art has no picture for it and falls back.
        if (!f->isPrecomposed())
            EXPECT_FALSE(r);
        else
            EXPECT_TRUE(r) << "after precomposition: the still picture";
        // An empty frame list with a state past the end: here the state number alone is out of
        // range.
        info.frames = {};
        info.state = 9;
        auto noFrames = f->compositeFrame(info, false);
        EXPECT_EQ(bool(noFrames), f->isPrecomposed());
    }
}

} // namespace
