/*
 * Drawn text goes in at one end and is checked at the other. Descriptions built from text pictures
 * go through `make` to become file bytes, `load` hands those bytes to the reader, `pictureAt`
 * composites one moment, and `holds` compares the bitmap with text again. The one shared state is
 * the character table, read both when drawing and when checking, so a character means the same
 * colour on both sides.
 */
#include "BldFixtures.h"

#include "support/HostileGif.h"

#include <algorithm>
#include <sstream>

namespace tessaly::bldtest {

const std::map<char, Colour>& legend()
{
    // Alpha here is straight, not premultiplied; `pixelIs` does that conversion. Lookups use `at`,
    // so a character missing from the table throws instead of passing as some colour.
    static const std::map<char, Colour> colours = {
        { '.', { 0, 0, 0, 0 } },
        { 'R', { 255, 0, 0, 255 } },
        { 'G', { 0, 255, 0, 255 } },
        { 'B', { 0, 0, 255, 255 } },
        { 'Y', { 255, 255, 0, 255 } },
        { 'W', { 255, 255, 255, 255 } },
        { 'K', { 0, 0, 0, 255 } },
        { 'h', { 255, 0, 0, 128 } },
    };
    return colours;
}

// The first row sets the width, so the art needs at least one row and its rows should be equally
// long.
Picture draw(const Art& art)
{
    Picture p(std::uint32_t(art.front().size()), std::uint32_t(art.size()));
    for (std::size_t y = 0; y < art.size(); ++y)
        for (std::size_t x = 0; x < art[y].size(); ++x)
            p.set(int(x), int(y), legend().at(art[y][x]));
    return p;
}

Art solid(int w, int h, char c)
{
    return Art(std::size_t(h), std::string(std::size_t(w), c));
}

// With k = 2, the single row "RG" becomes two rows "RRGG".
Art enlarge(const Art& art, int k)
{
    Art out;
    for (const std::string& row : art) {
        std::string wide;
        for (char c : row)
            wide.append(std::size_t(k), c);
        for (int i = 0; i < k; ++i)
            out.push_back(wide);
    }
    return out;
}

// Nothing is clipped: the patch must fit inside the art. A patch 2 wide at x = 3 needs rows of at
// least 5 characters.
Art overlay(Art art, const Art& patch, int x, int y)
{
    for (std::size_t r = 0; r < patch.size(); ++r)
        for (std::size_t c = 0; c < patch[r].size(); ++c)
            art[std::size_t(y) + r][std::size_t(x) + c] = patch[r][c];
    return art;
}

// The sheet is as wide as all pieces together and as high as the tallest. Two 9 x 10 pieces give
// 18 x 10, with rects starting at x = 0 and x = 9. The offsets go only into the rects and don't
// move anything in the sheet.
bldtool::BldDescription sheetArt(int version, bldtool::SheetFormat format, const std::vector<Piece>& pieces)
{
    bldtool::BldDescription d;
    d.version = version;
    d.sheetFormat = format;
    int width = 0, height = 0;
    for (const Piece& p : pieces) {
        width += int(p.art.front().size());
        height = std::max(height, int(p.art.size()));
    }
    d.sheet = Picture(std::uint32_t(width), std::uint32_t(height));
    int x = 0;
    for (const Piece& p : pieces) {
        d.sheet.paste(draw(p.art), x, 0);
        d.header.rects.push_back({ x, 0, int(p.art.front().size()), int(p.art.size()), p.oX, p.oY, true, 0 });
        x += int(p.art.front().size());
    }
    return d;
}

Bytes gifSheetFramePastItsScreen()
{
    const auto d = sheetArt(8, bldtool::SheetFormat::Gif, { { solid(9, 10, 'R') }, { solid(9, 10, 'G') } });
    Bytes file = make(d);
    const Bytes sheet = *bldtool::BldWriter::encodeSheet(d);
    // The sheet is the file's last block, after its length.
    if (file.size() < sheet.size() + 4 || !std::equal(sheet.begin(), sheet.end(), file.end() - long(sheet.size())))
        return {};
    // The 4 bytes of the old length go too, since the replacement has its own size and writes its
    // own length.
    file.resize(file.size() - sheet.size() - 4);
    const Bytes bomb = test::gifFramePastItsScreen();
    bldtool::BldWriter::putU32(file, std::uint32_t(bomb.size()));
    file.insert(file.end(), bomb.begin(), bomb.end());
    return file;
}

bldtool::BldDescription palettedArt(const std::vector<Art>& frames)
{
    bldtool::BldDescription d;
    d.version = 7;
    for (const Art& f : frames) {
        d.paletted.frames.push_back(draw(f));
        d.header.rects.push_back({ 0, 0, int(f.front().size()), int(f.size()), 0, 0, true, 0 });
    }
    return d;
}

// A failed write marks the test failed but doesn't end it; the caller carries on with empty bytes.
Bytes make(const bldtool::BldDescription& description)
{
    auto bytes = bldtool::BldWriter::write(description);
    EXPECT_TRUE(bytes) << bytes.error();
    return bytes ? std::move(bytes.value()) : Bytes {};
}

// Null after a failure, so callers must check before dereferencing.
std::unique_ptr<BuildingFile> load(const Bytes& file, const std::string& path)
{
    auto art = BuildingFile::load(path, file.data(), file.size());
    EXPECT_TRUE(art) << art.error();
    return art ? std::move(art.value()) : nullptr;
}

namespace {

std::string showPixel(const BitmapData& b, std::uint32_t x, std::uint32_t y)
{
    std::ostringstream s;
    if (b.bytesPerPixel == 2) {
        s << "0x" << std::hex << b.pixel16(x, y);
    } else {
        const std::uint8_t* p = b.pixel32(x, y);
        // Without the casts the bytes would print as characters.
        s << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << "," << int(p[3]);
    }
    return s.str();
}

bool pixelIs(const BitmapData& b, std::uint32_t x, std::uint32_t y, Colour c)
{
    // Stored colour is premultiplied; the legend's partial colour is exact at 128/255.
    const float f = c[3] / 255.0f;
    // For 'h', 255 * 128/255 gives a stored red of 128. The casts truncate.
    const Colour stored = { std::uint8_t(c[0] * f), std::uint8_t(c[1] * f), std::uint8_t(c[2] * f), c[3] };
    if (b.bytesPerPixel == 2)
        return b.pixel16(x, y) == BitmapData::pack4444(stored[0], stored[1], stored[2], stored[3]);
    const std::uint8_t* p = b.pixel32(x, y);
    return p[0] == stored[0] && p[1] == stored[1] && p[2] == stored[2] && p[3] == stored[3];
}

} // namespace

testing::AssertionResult holds(const Result<BitmapData>& bitmap, const Art& art)
{
    if (!bitmap)
        return testing::AssertionFailure() << "no picture: " << bitmap.error();
    const BitmapData& b = *bitmap;
    const std::uint32_t w = std::uint32_t(art.front().size());
    const std::uint32_t h = std::uint32_t(art.size());
    // A reduced bitmap keeps its picture's own size; what it shows is the block it holds.
    const std::uint32_t shownW = std::min(b.imageWidth, b.width);
    // A picture 3 high in a bitmap 4 high shows 3 rows; one 40 high reduced to 20 shows 20.
    const std::uint32_t shownH = std::min(b.imageHeight, b.height);
    if (shownW != w || shownH != h)
        return testing::AssertionFailure() << "picture " << b.imageWidth << " x " << b.imageHeight << " in " << b.width
                                           << " x " << b.height << ", expected " << w << " x " << h;
    // The walk covers the whole bitmap, not just the picture, so stray pixels in the padding fail
    // as well.
    for (std::uint32_t y = 0; y < b.height; ++y) {
        for (std::uint32_t x = 0; x < b.width; ++x) {
            const Colour c = x < w && y < h ? legend().at(art[y][x]) : Colour { 0, 0, 0, 0 };
            if (!pixelIs(b, x, y, c))
                return testing::AssertionFailure() << "pixel " << x << "," << y << " is " << showPixel(b, x, y)
                                                   << ", expected '" << (x < w && y < h ? art[y][x] : '.') << "'";
        }
    }
    return testing::AssertionSuccess();
}

Result<BitmapData> pictureAt(BuildingFile& file, int state, std::int64_t timeMs, bool pad)
{
    RenderInfo info;
    info.state = state;
    // This fills `info` for the given time, so it must come before compositing; its error is
    // passed on as the result.
    if (auto s = file.renderInfoFromCommonTime(info, timeMs, state); !s)
        return Result<BitmapData>::failure(s.error());
    return file.compositeFrame(info, pad);
}

} // namespace tessaly::bldtest
