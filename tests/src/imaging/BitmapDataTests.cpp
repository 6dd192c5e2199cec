/*
 * Checks how BitmapData turns PNG and GIF bytes into pixel blocks, and how it pads, copies,
 * downscales and outlines them. Input is built in memory: a shape or a generated pattern goes
 * through a fixture writer, the bytes go to decode, and the pixels read back are compared with
 * values worked out from that same shape. Two pairs of sizes recur: width and height describe the
 * block in memory, imageWidth and imageHeight the picture inside it, and padding or downscaling
 * changes just the first pair. Refused input is checked through the error text of the returned
 * result. The tests share helpers but no state.
 */
#include "ImageFixtures.h"
#include "imaging/BitmapData.h"
#include "support/HostileGif.h"

#include <gtest/gtest.h>

#include <chrono>
#include <png.h>
#include <string>
#include <thread>

using tessaly::BitmapData;
using namespace tessaly::fixtures;

namespace {

using Rgba = std::array<std::uint8_t, 4>;

// Copies the four bytes out in R, G, B, A order, so a whole pixel compares with one array literal.
// It suits blocks of 4 bytes per pixel; blocks of 2 are read with pixel16.
Rgba at32(const BitmapData& b, std::uint32_t x, std::uint32_t y)
{
    const std::uint8_t* p = b.pixel32(x, y);
    return { p[0], p[1], p[2], p[3] };
}

// A failed decode is recorded with EXPECT, because gtest's ASSERT macros cannot be used in a
// function that returns a value. The caller then goes on with an empty BitmapData, so a size check
// placed before the pixel reads gives the clearer failure.
BitmapData decodeOk(std::uint32_t bpp, const Bytes& file, bool pad = false)
{
    auto r = BitmapData::decode(bpp, file.data(), file.size(), pad);
    EXPECT_TRUE(r) << r.error();
    return r ? std::move(r.value()) : BitmapData {};
}

// A picture whose every pixel is different: (x * 16, y * 16, x + y, alpha by column).
Bytes patternRgba(std::uint32_t w, std::uint32_t h)
{
    Bytes rgba;
    // Red and green wrap at 256, so pixels stay distinct up to 16 columns and 16 rows. Alpha is
    // 255 in each pixel, which means premultiplying changes nothing and the decoded block can be
    // compared with these bytes directly.
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            rgba.insert(rgba.end(), { std::uint8_t(x * 16), std::uint8_t(y * 16), std::uint8_t(x + y), 255 });
    return rgba;
}

TEST(BitmapDataSizes, NextPowerOfTwo)
{
    // The side starts at 4, even for 0, and stops at 2048. For 3000 the answer is therefore
    // smaller than the input, and a caller that pads has to check for that.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = { { 0, 4 }, { 1, 4 }, { 4, 4 }, { 5, 8 }, { 8, 8 },
        { 9, 16 }, { 16, 16 }, { 17, 32 }, { 1024, 1024 }, { 1025, 2048 }, { 3000, 2048 } };
    for (auto [n, side] : cases)
        EXPECT_EQ(BitmapData::nextPowerOfTwo(n), side) << n;
}

TEST(BitmapDataSizes, BlankIsTransparentAndChecksItsDepth)
{
    auto b = BitmapData::blank(2, 5, 3);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->width, 5u);
    EXPECT_EQ(b->imageHeight, 3u);
    EXPECT_EQ(b->pixels, Bytes(5 * 3 * 2, 0));
    auto bad = BitmapData::blank(3, 5, 3);
    ASSERT_FALSE(bad);
    // The text is compared word for word, so rewording the check in blank breaks this test.
    EXPECT_EQ(bad.error(), "bytesPerPixel == 2 || bytesPerPixel == 4");
    EXPECT_FALSE(BitmapData::blank(4, 100000, 1)) << "refused before allocating";
}

TEST(BitmapDataSizes, ClonePadsWithZeroesAndKeepsThePictureSize)
{
    auto png = writeRgbaPng(5, 3, patternRgba(5, 3));
    BitmapData source = decodeOk(4, png);
    // 5 x 3 grows to 8 x 4. Rows have to be copied one by one, since the stride changes: row 1
    // starts at byte 20 in the source and at byte 32 in the padded block.
    auto padded = source.clone(true);
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->width, 8u);
    EXPECT_EQ(padded->height, 4u);
    EXPECT_EQ(padded->imageWidth, 5u);
    EXPECT_EQ(padded->imageHeight, 3u);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 8; ++x)
            EXPECT_EQ(at32(*padded, x, y), (x < 5 && y < 3 ? at32(source, x, y) : Rgba {})) << x << "," << y;
    auto same = source.clone(false);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->pixels, source.pixels);

    // nextPowerOfTwo(3000) gives 2048, so the padded block would be narrower than its picture.
    // clone has to report that instead of cutting columns off.
    auto wide = BitmapData::blank(2, 3000, 2);
    ASSERT_TRUE(wide);
    EXPECT_FALSE(wide->clone(true)) << "2048 cannot hold 3000 columns";
}

TEST(BitmapDataPng, RgbaRowsAndAdam7DecodeToTheSamePixels)
{
    // Neither 13 nor 11 is a multiple of Adam7's 8 x 8 block, so the interlace passes end in
    // partial blocks, where a wrong pass width or height would show.
    const Bytes rgba = patternRgba(13, 11);
    for (bool interlaced : { false, true }) {
        BitmapData b = decodeOk(2, writeRgbaPng(13, 11, rgba, interlaced));
        EXPECT_EQ(b.bytesPerPixel, 4u) << "PNG is always 4 bytes per pixel";
        ASSERT_EQ(b.width, 13u);
        ASSERT_EQ(b.height, 11u);
        EXPECT_EQ(b.pixels, rgba) << (interlaced ? "Adam7" : "plain");
    }
}

TEST(BitmapDataPng, PaddingLeavesTheExtraRowsAndColumnsTransparent)
{
    const Bytes rgba = patternRgba(6, 9);
    // 6 columns pad to 8 and 9 rows to 16. The file is interlaced, so the passes have to step by
    // the padded stride while still covering just the picture's own columns.
    BitmapData b = decodeOk(4, writeRgbaPng(6, 9, rgba, true), true);
    EXPECT_EQ(b.width, 8u);
    EXPECT_EQ(b.height, 16u);
    EXPECT_EQ(b.imageWidth, 6u);
    EXPECT_EQ(b.imageHeight, 9u);
    for (std::uint32_t y = 0; y < 16; ++y) {
        for (std::uint32_t x = 0; x < 8; ++x) {
            if (x >= 6 || y >= 9) {
                EXPECT_EQ(at32(b, x, y), Rgba {}) << x << "," << y;
            }
        }
    }
    // The last pixel of the picture, next to the padding: 5 * 16 = 80, 8 * 16 = 128, 5 + 8 = 13.
    EXPECT_EQ(at32(b, 5, 8), (Rgba { 80, 128, 13, 255 }));
}

TEST(BitmapDataPng, AlphaIsPremultipliedAndZeroAlphaClearsTheColour)
{
    // Each channel becomes channel * alpha / 255. The last pixel gives 100 * 51 / 255 = 20, 51 *
    // 51 / 255 = 10.2, kept as 10, and 255 * 51 / 255 = 51. With alpha 0 the colour is lost for
    // good, so 200, 100, 50 reads back as zeroes.
    const Bytes rgba = { 255, 0, 0, 128, /**/ 200, 100, 50, 0, /**/ 255, 255, 255, 255, /**/ 100, 51, 255, 51 };
    BitmapData b = decodeOk(4, writeRgbaPng(4, 1, rgba));
    EXPECT_EQ(at32(b, 0, 0), (Rgba { 128, 0, 0, 128 }));
    EXPECT_EQ(at32(b, 1, 0), (Rgba { 0, 0, 0, 0 }));
    EXPECT_EQ(at32(b, 2, 0), (Rgba { 255, 255, 255, 255 }));
    EXPECT_EQ(at32(b, 3, 0), (Rgba { 20, 10, 51, 51 }));
}

TEST(BitmapDataPng, PaletteGreyAndColourKeysExpandToRgba)
{
    // Palette with tRNS: entry 1 half transparent, entry 2 fully transparent.
    PngShape palette;
    palette.width = 3;
    palette.height = 2;
    palette.colourType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = { { 10, 20, 30 }, { 255, 0, 0 }, { 0, 255, 0 } };
    palette.paletteAlpha = { 255, 102, 0 };
    palette.rows = { { 0, 1, 2 }, { 2, 1, 0 } };
    palette.interlaced = true;
    // Premultiplying follows the palette lookup: red with alpha 102 becomes 102, 0, 0, 102, and
    // the green of entry 2 disappears with its zero alpha.
    BitmapData p = decodeOk(4, writePng(palette));
    EXPECT_EQ(at32(p, 0, 0), (Rgba { 10, 20, 30, 255 }));
    EXPECT_EQ(at32(p, 1, 0), (Rgba { 102, 0, 0, 102 }));
    EXPECT_EQ(at32(p, 2, 0), (Rgba { 0, 0, 0, 0 }));
    EXPECT_EQ(at32(p, 0, 1), (Rgba { 0, 0, 0, 0 }));

    // 4-bit grey with a transparent grey key.
    PngShape grey;
    grey.width = 2;
    grey.height = 1;
    grey.colourType = PNG_COLOR_TYPE_GRAY;
    grey.bitDepth = 4;
    grey.transparentGrey = 3;
    // One byte holds two pixels, high nibble first. 15 widens to 255, while 3 equals the key,
    // which is given on the 4-bit scale, so that pixel turns transparent and its colour is
    // cleared.
    grey.rows = { { 0xF3 } };
    BitmapData g = decodeOk(4, writePng(grey));
    EXPECT_EQ(at32(g, 0, 0), (Rgba { 255, 255, 255, 255 }));
    EXPECT_EQ(at32(g, 1, 0), (Rgba { 0, 0, 0, 0 }));

    // 16-bit RGB with a colour key: channels keep their high byte.
    PngShape rgb;
    rgb.width = 2;
    rgb.height = 1;
    rgb.colourType = PNG_COLOR_TYPE_RGB;
    rgb.bitDepth = 16;
    rgb.transparentRgb = { 0x1111, 0x2222, 0x3333 };
    // Samples are big-endian pairs. The first pixel is 0xABCD, 0x1234, 0x5678; the second equals
    // the key in all 16 bits of each channel.
    rgb.rows = { { 0xAB, 0xCD, 0x12, 0x34, 0x56, 0x78, /**/ 0x11, 0x11, 0x22, 0x22, 0x33, 0x33 } };
    BitmapData c = decodeOk(4, writePng(rgb));
    EXPECT_EQ(at32(c, 0, 0), (Rgba { 0xAB, 0x12, 0x56, 255 }));
    EXPECT_EQ(at32(c, 1, 0), (Rgba { 0, 0, 0, 0 }));

    // Grey with alpha.
    PngShape greyAlpha;
    greyAlpha.width = 1;
    greyAlpha.height = 1;
    greyAlpha.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
    greyAlpha.rows = { { 200, 255 } };
    EXPECT_EQ(at32(decodeOk(4, writePng(greyAlpha)), 0, 0), (Rgba { 200, 200, 200, 255 }));
}

TEST(BitmapDataPng, BrokenFilesFailWithAReason)
{
    // The cuts start at 8, the length of the PNG signature, and stop 12 bytes before the end,
    // because IEND is a 4-byte length, a 4-byte type and a 4-byte CRC with no data.
    const Bytes good = writeRgbaPng(9, 7, patternRgba(9, 7), true);
    // Every truncation past the signature is caught by libpng's error path and reported.
    // (The closing IEND chunk is never read, so cuts stop before it.)
    for (std::size_t cut = 8; cut < good.size() - 12; cut += 3) {
        auto r = BitmapData::decode(4, good.data(), cut, false);
        EXPECT_FALSE(r) << "cut at " << cut;
        if (!r) {
            // rfind with position 0 can match at the start only, so this is a test for the prefix
            // "loaded".
            EXPECT_EQ(r.error().rfind("loaded", 0), 0u) << r.error();
        }
    }
    Bytes badCrc = good;
    // The signature takes 8 bytes, the chunk's length and type 8 more and its data 13, which puts
    // the CRC at bytes 29 to 32. This flips the CRC's second byte: the header fields stay valid
    // and just the checksum disagrees.
    badCrc[30] ^= 0xFF; // inside IHDR
    EXPECT_FALSE(BitmapData::decode(4, badCrc.data(), badCrc.size(), false));

    // A header claiming a huge picture is refused before pixels are allocated.
    PngShape big;
    // The width alone is excessive: the single row is really present, so the refusal does not come
    // from missing data.
    big.width = 20000;
    big.height = 1;
    big.colourType = PNG_COLOR_TYPE_GRAY;
    big.rows = { Bytes(20000, 0) };
    const Bytes bigFile = writePng(big);
    EXPECT_FALSE(BitmapData::decode(4, bigFile.data(), bigFile.size(), false));
}

// Builds a picture of eight colours whose index is (x + 3 * y) % 8. As 3 and 8 share no factor,
// the first eight rows start with 0, 3, 6, 1, 4, 7, 2, 5, all different. An interlaced row put in
// the wrong place therefore shows, unless it is off by a multiple of 8.
GifShape gridGif(int w, int h, bool interlaced)
{
    GifShape g;
    g.width = w;
    g.height = h;
    g.colourBits = 3;
    g.colours = { { 0, 0, 0 }, { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 255, 255, 0 }, { 0, 255, 255 },
        { 255, 0, 255 }, { 255, 255, 255 } };
    g.interlaced = interlaced;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            g.indices.push_back(std::uint8_t((x + 3 * y) % 8));
    return g;
}

// Expected values come from the class's own pack4444, so tests using this check where the decoder
// puts colours, not the packing itself. Literal values such as 0x000F elsewhere in these tests pin
// the bit layout.
std::uint16_t pack(const Rgb& c, std::uint8_t a = 255)
{
    return BitmapData::pack4444(c[0], c[1], c[2], a);
}

TEST(BitmapDataGif, DecodesAtBothDepthsPlainAndInterlaced)
{
    for (bool interlaced : { false, true }) {
        // 19 rows make the four GIF interlace passes unequal: 3 rows from 0 and 2 from 4, both in
        // steps of 8, then 5 from 2 in steps of 4, and 9 from 1 in steps of 2.
        const GifShape shape = gridGif(7, 19, interlaced);
        const Bytes file = writeGif(shape);
        BitmapData four = decodeOk(4, file);
        BitmapData two = decodeOk(2, file);
        ASSERT_EQ(four.bytesPerPixel, 4u);
        ASSERT_EQ(two.bytesPerPixel, 2u);
        for (std::uint32_t y = 0; y < 19; ++y) {
            for (std::uint32_t x = 0; x < 7; ++x) {
                const Rgb c = shape.colours[std::size_t((x + 3 * y) % 8)];
                ASSERT_EQ(at32(four, x, y), (Rgba { c[0], c[1], c[2], 255 })) << x << "," << y << " " << interlaced;
                ASSERT_EQ(two.pixel16(x, y), pack(c)) << x << "," << y << " " << interlaced;
            }
        }
    }
}

TEST(BitmapDataGif, TransparentIndexIsZeroAtBothDepths)
{
    GifShape shape = gridGif(8, 8, false);
    shape.transparentIndex = 7;
    const Bytes file = writeGif(shape);
    for (std::uint32_t bpp : { 2u, 4u }) {
        BitmapData b = decodeOk(bpp, file, true);
        EXPECT_EQ(b.width, 8u);
        int transparent = 0;
        for (std::uint32_t y = 0; y < 8; ++y) {
            for (std::uint32_t x = 0; x < 8; ++x) {
                const bool isSeven = (x + 3 * y) % 8 == 7;
                // Zero means transparent and nothing else here: opaque black, index 0, still
                // carries its alpha and reads 0x000F, or 0, 0, 0, 255.
                const bool zero = bpp == 4 ? at32(b, x, y) == Rgba {} : b.pixel16(x, y) == 0;
                EXPECT_EQ(zero, isSeven) << x << "," << y;
                transparent += zero;
            }
        }
        // A row holds eight consecutive indices modulo 8, so index 7 occurs once in each of the
        // eight rows.
        EXPECT_EQ(transparent, 8);
    }
}

TEST(BitmapDataGif, SmallColourMapAndPadding)
{
    GifShape shape;
    shape.width = 3;
    shape.height = 2;
    shape.colourBits = 1;
    shape.colours = { { 0, 0, 0 }, { 255, 255, 255 } };
    shape.indices = { 1, 0, 1, 0, 1, 0 };
    BitmapData b = decodeOk(2, writeGif(shape), true);
    EXPECT_EQ(b.width, 4u);
    EXPECT_EQ(b.height, 4u);
    EXPECT_EQ(b.pixel16(0, 0), 0xFFFF);
    // Opaque black keeps its alpha in the low four bits, which tells it apart from the zeroed
    // padding checked next.
    EXPECT_EQ(b.pixel16(1, 0), 0x000F);
    EXPECT_EQ(b.pixel16(3, 0), 0) << "padding";
    EXPECT_EQ(b.pixel16(0, 3), 0) << "padding";
}

// The raster sits where its descriptor puts it; what it does not cover stays transparent.
TEST(BitmapDataGif, ImageSmallerOrOffsetInsideTheScreenIsPlaced)
{
    GifShape shape;
    shape.width = 4;
    shape.height = 4;
    shape.colourBits = 1;
    shape.colours = { { 0, 0, 0 }, { 255, 255, 255 } };
    // The raster covers columns 1 to 3 and rows 1 to 2, hence the six indices. Its right edge, 1 +
    // 3 = 4, touches the screen's edge exactly, which is still allowed.
    shape.imageLeft = 1;
    shape.imageTop = 1;
    shape.imageWidth = 3;
    shape.imageHeight = 2;
    shape.indices = Bytes(6, 1);
    BitmapData b = decodeOk(4, writeGif(shape));
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(at32(b, x, y)[3], (x >= 1 && y >= 1 && y <= 2) ? 255 : 0) << x << "," << y;
}

// A frame that reaches past its screen is refused from its descriptor, before a row of it is
// decoded: the decoder walks the frame's rows, not the screen's, and a frame of 65535 x 65535 on a
// small screen would cost billions of pixels clipped away.
TEST(BitmapDataGif, AFramePastItsScreenIsRefusedBeforeItsRowsAreRead)
{
    struct Case {
        const char* label;
        int left, top, width, height;
    };
    // On the 4 x 4 screen the first case ends at column 2 + 3 = 5 and the second at row 1 + 4 = 5,
    // each one too far. The last frame is tiny, so its position alone must be enough for a
    // refusal.
    const Case cases[] = {
        { "one column past the right edge", 2, 1, 3, 2 },
        { "one row past the bottom", 0, 1, 4, 4 },
        { "far past both", 0, 0, 65535, 65535 },
        { "placed far away", 60000, 60000, 2, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GifShape shape = gridGif(4, 4, false);
        shape.imageLeft = c.left;
        shape.imageTop = c.top;
        // Rows are written only for a frame small enough to write: the reader must not get to them.
        const bool small = std::int64_t(c.width) * c.height <= 16;
        // The 65535 x 65535 case is written as 1 x 1 and gets its real size in the bytes below.
        // The product above is taken in 64 bits because 65535 * 65535 = 4294836225 does not fit a
        // 32-bit int.
        shape.imageWidth = small ? c.width : 1;
        shape.imageHeight = small ? c.height : 1;
        shape.indices = Bytes(std::size_t(shape.imageWidth * shape.imageHeight), 1);
        Bytes file = writeGif(shape);
        if (!small) {
            // The descriptor's size, patched after the writer: 0x2C, left, top, width, height.
            const std::size_t at = 13 + 3 * (std::size_t(1) << shape.colourBits);
            // With 3 colour bits the offset is 13 + 3 * 8 = 37: a 6-byte header, a 7-byte screen
            // descriptor and eight colours of 3 bytes. The check stops the test if the writer ever
            // puts another block first, since the patch would then hit the wrong bytes.
            ASSERT_EQ(file[at], 0x2C);
            // GIF stores 16-bit numbers low byte first.
            file[at + 5] = std::uint8_t(c.width & 0xFF);
            file[at + 6] = std::uint8_t(c.width >> 8);
            file[at + 7] = std::uint8_t(c.height & 0xFF);
            file[at + 8] = std::uint8_t(c.height >> 8);
        }
        auto r = BitmapData::decode(4, file.data(), file.size(), false);
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().find("lies outside its screen of 4 x 4"), std::string::npos) << r.error();
    }

    // The crafted file of the fuzzing seeds: 18 x 10 screen, one frame of 65535 x 65535.
    const auto bomb = tessaly::test::gifFramePastItsScreen();
    const auto started = std::chrono::steady_clock::now();
    // Both depths are tried, and padding with one of them, so the frame check has to come before
    // either choice matters.
    for (std::uint32_t depth : { 2u, 4u }) {
        auto r = BitmapData::decode(depth, bomb.data(), bomb.size(), depth == 4);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "loaded: GIF frame of 65535 x 65535 at 0,0 lies outside its screen of 18 x 10");
    }
    // A guard against a hang only: decoding the frame took a quarter of a minute.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST(BitmapDataGif, RefusesWhatCannotBeDecoded)
{
    GifShape noMap = gridGif(4, 4, false);
    noMap.globalMap = false;
    GifShape noImage = gridGif(4, 4, false);
    noImage.withImage = false;
    const Bytes good = writeGif(gridGif(16, 16, true));
    // In order: no colour map, no image, a picture missing its last 20 bytes, header and screen
    // descriptor alone, a signature without its version, an empty file, and bytes that are no GIF.
    // The empty file may reach decode as a null pointer with size 0, which has to give an error as
    // well.
    const Bytes cases[]
        = { writeGif(noMap), writeGif(noImage), Bytes(good.begin(), good.begin() + long(good.size()) - 20),
              Bytes(good.begin(), good.begin() + 13), { 'G', 'I', 'F' }, {}, { 1, 2, 3, 4, 5, 6, 7, 8, 9 } };
    for (const Bytes& file : cases) {
        auto r = BitmapData::decode(2, file.data(), file.size(), false);
        EXPECT_FALSE(r) << file.size();
        if (!r) {
            EXPECT_EQ(r.error().rfind("loaded", 0), 0u) << r.error();
        }
    }
    // The frame stays 4 x 4 and fits its screen, so it is the screen's size that must be refused:
    // 60000 * 60000 * 2 bytes would be 7.2 GB.
    GifShape huge = gridGif(4, 4, false);
    huge.width = 60000;
    huge.height = 60000;
    huge.imageWidth = 4;
    huge.imageHeight = 4;
    const Bytes hugeFile = writeGif(huge);
    EXPECT_FALSE(BitmapData::decode(2, hugeFile.data(), hugeFile.size(), false)) << "refused before allocating";
}

// Each decode reads through its own cursor, so decodes on several threads cannot disturb each other.
TEST(BitmapDataGif, DecodesInParallelWithoutSharedState)
{
    std::vector<Bytes> files;
    std::vector<GifShape> shapes;
    for (int i = 0; i < 8; ++i) {
        // Each file has its own width and height, and interlacing alternates, so decodes that
        // mixed up their state would show as a wrong width or colour.
        shapes.push_back(gridGif(20 + i, 30 - i, i % 2 == 0));
        files.push_back(writeGif(shapes.back()));
    }
    // Sized before the threads start and never resized while they run. Each thread writes just its
    // own element, so no lock is needed; files and shapes are only read.
    std::vector<int> mismatches(files.size(), 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < files.size(); ++t) {
        // t is captured by value because the loop changes it while earlier threads run. Threads
        // count mismatches instead of asserting, and the counts are checked on the main thread.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                auto r = BitmapData::decode(4, files[t].data(), files[t].size(), false);
                if (!r || r->width != std::uint32_t(shapes[t].width)) {
                    ++mismatches[t];
                    continue;
                }
                // Comparing red is enough to notice foreign pixels without slowing the 50 rounds.
                // The index y * width + x relies on the width check above.
                for (std::uint32_t y = 0; y < r->height; ++y)
                    for (std::uint32_t x = 0; x < r->width; ++x)
                        if (r->pixel32(x, y)[0] != shapes[t].colours[shapes[t].indices[y * r->width + x]][0])
                            ++mismatches[t];
            }
        });
    }
    // The joins must come before the counts are read, or the reads would race with the threads.
    for (auto& t : threads)
        t.join();
    for (std::size_t t = 0; t < files.size(); ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

TEST(BitmapDataDownscale, HalvingsPerFactor)
{
    // The block is halved while the factor is at least 2, the factor halving too, so factors
    // between powers of two act like the lower one: 7 gives two halvings, 40 to 20 to 10. Odd
    // sides round down, so 16 gives 40, 20, 10, 5, 2.
    const std::pair<int, std::uint32_t> cases[]
        = { { 0, 40 }, { 1, 40 }, { 2, 20 }, { 3, 20 }, { 4, 10 }, { 5, 10 }, { 7, 10 }, { 8, 5 }, { 16, 2 } };
    for (auto [factor, side] : cases) {
        auto b = BitmapData::blank(2, 40, 40);
        ASSERT_TRUE(b);
        b->downscale(factor);
        EXPECT_EQ(b->width, side) << factor;
        EXPECT_EQ(b->height, side) << factor;
        EXPECT_EQ(b->pixels.size(), std::size_t(side) * side * 2);
    }
}

// The block shrinks; the picture's own size stays, padded or not.
TEST(BitmapDataDownscale, KeepsThePicturesOwnSize)
{
    struct Case {
        std::uint32_t w, h;
        bool pad;
        int factor;
        std::uint32_t width, height;
    };
    // Halving starts from the block, padded or not. 20 x 9 pads to 32 x 16 and by 8 becomes 4 x 2.
    // 5 x 3 by 4 goes to 2 x 1 and then 1 x 0, an empty block that must still be handled.
    const Case cases[] = {
        { 5, 5, false, 2, 2, 2 },
        { 5, 3, false, 4, 1, 0 },
        { 5, 5, true, 2, 4, 4 },
        { 20, 9, true, 8, 4, 2 },
        { 7, 7, false, 1, 7, 7 },
    };
    for (const Case& c : cases) {
        auto b = BitmapData::blank(4, c.w, c.h, c.pad);
        ASSERT_TRUE(b);
        b->downscale(c.factor);
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + (c.pad ? " padded" : "") + " by "
            + std::to_string(c.factor);
        EXPECT_EQ(b->width, c.width) << what;
        EXPECT_EQ(b->height, c.height) << what;
        EXPECT_EQ(b->imageWidth, c.w) << what;
        EXPECT_EQ(b->imageHeight, c.h) << what;
        EXPECT_EQ(b->pixels.size(), std::size_t(c.width) * c.height * 4) << what;
    }
}

TEST(BitmapDataDownscale, AveragesEachChannelAndTruncates)
{
    auto four = BitmapData::blank(4, 2, 2);
    // Sums over the four pixels, divided by 4 and cut: red 101 gives 25, green 3 gives 0, blue
    // 1019 gives 254, alpha 510 gives 127. Rounding to nearest would give 1 for green and 255 for
    // blue.
    const std::uint8_t px[4][4] = { { 10, 0, 255, 255 }, { 20, 1, 255, 255 }, { 30, 1, 255, 0 }, { 41, 1, 254, 0 } };
    for (int i = 0; i < 4; ++i)
        std::memcpy(four->pixel32(std::uint32_t(i % 2), std::uint32_t(i / 2)), px[i], 4);
    four->downscale(2);
    ASSERT_EQ(four->width, 1u);
    EXPECT_EQ(at32(*four, 0, 0), (Rgba { 25, 0, 254, 127 }));

    // At 2 bytes per pixel the four nibbles must be averaged separately. Averaging the 16-bit
    // words as plain numbers would let channels carry into each other and give 0x83D7 here.
    auto two = BitmapData::blank(2, 2, 2);
    two->setPixel16(0, 0, 0xF00F);
    two->setPixel16(1, 0, 0xF10F);
    two->setPixel16(0, 1, 0x0F00);
    two->setPixel16(1, 1, 0x1F3F);
    two->downscale(2);
    // R (15+15+0+1)/4 = 7, G (0+1+15+15)/4 = 7, B (0+0+0+3)/4 = 0, A (15+15+0+15)/4 = 11.
    EXPECT_EQ(two->pixel16(0, 0), 0x770B);
}

TEST(BitmapDataOutline, PaintsTheSquareAroundAnOpaquePixelAtBothDepths)
{
    for (std::uint32_t bpp : { 2u, 4u }) {
        auto b = BitmapData::blank(bpp, 20, 20);
        if (bpp == 2)
            b->setPixel16(10, 10, 0x00FF);
        else
            std::memcpy(b->pixel32(10, 10), "\x00\x00\xFF\xFF", 4);
        b->addOutline(2, 255, 255, 0, 255);
        int painted = 0;
        for (std::uint32_t y = 0; y < 20; ++y) {
            for (std::uint32_t x = 0; x < 20; ++x) {
                // Radius 2 reaches 8 to 12 both ways, corners included: 5 * 5 less the opaque
                // centre leaves 24 painted pixels.
                const bool inSquare = x >= 8 && x <= 12 && y >= 8 && y <= 12 && !(x == 10 && y == 10);
                const bool yellow = bpp == 2 ? b->pixel16(x, y) == 0xFF0F : at32(*b, x, y) == Rgba { 255, 255, 0, 255 };
                EXPECT_EQ(yellow, inSquare) << bpp << ": " << x << "," << y;
                painted += yellow;
            }
        }
        EXPECT_EQ(painted, 24) << bpp;
        if (bpp == 2)
            EXPECT_EQ(b->pixel16(10, 10), 0x00FF) << "opaque pixels keep their colour";
        else
            EXPECT_EQ(at32(*b, 10, 10), (Rgba { 0, 0, 255, 255 }));
    }
}

TEST(BitmapDataOutline, PixelsNearTheEdgeNeverChangeAndColourIsPremultiplied)
{
    auto b = BitmapData::blank(4, 8, 8);
    std::memcpy(b->pixel32(1, 1), "\xFF\xFF\xFF\xFF", 4);
    b->addOutline(2, 255, 0, 0, 128);
    for (std::uint32_t y = 0; y < 8; ++y) {
        for (std::uint32_t x = 0; x < 8; ++x) {
            // The opaque pixel at 1,1 lies within the 2-pixel border, so it keeps its colour but
            // still casts an outline. Its square runs to 3, and painting starts at 2, which leaves
            // four pixels. The colour is stored premultiplied: 255 * 128 / 255 = 128.
            const bool painted = x >= 2 && y >= 2 && x <= 3 && y <= 3;
            const Rgba expected = painted ? Rgba { 128, 0, 0, 128 }
                : x == 1 && y == 1        ? Rgba { 255, 255, 255, 255 }
                                          : Rgba {};
            EXPECT_EQ(at32(*b, x, y), expected) << x << "," << y;
        }
    }
    // With radius 2 on a 4 x 4 block the borders meet and no pixel may be painted. Of its 32 bytes
    // just the two of the opaque corner pixel are not zero, hence 30.
    auto tiny = BitmapData::blank(2, 4, 4);
    tiny->setPixel16(0, 0, 0xFFFF);
    tiny->addOutline(2, 255, 255, 0, 255);
    EXPECT_EQ(std::count(tiny->pixels.begin(), tiny->pixels.end(), 0), 30) << "a radius that leaves no inner square";
}

} // namespace
