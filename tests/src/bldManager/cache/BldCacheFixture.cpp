/*
 * Builds the small building arts the cache tests feed in and the pictures expected from them, and
 * turns a recorded texture back into a bitmap that can be compared with those pictures. A test
 * encodes one of the descriptions, delivers the bytes through the recording stream, lets the cache
 * draw and upload, then passes the texture name to uploaded().
 */
#include "BldCacheFixture.h"

namespace tessaly::bldtest {

// kLit and kDim are painted over kBase, and globals of one file are initialised in order of
// definition, so kBase must stay ahead of them.
const Art kBase = enlarge({ "RRRR", "RYYR", "RRRR", "KKKK" }, 4);
const Art kLit = overlay(kBase, solid(4, 4, 'B'), 0, 0);
const Art kDim = overlay(kBase, solid(16, 2, 'G'), 0, 14);

bldtool::BldDescription idleArt(int buildingHeight)
{
    auto d = sheetArt(6, bldtool::SheetFormat::Gif, { { kBase }, { solid(4, 4, 'B') }, { solid(16, 2, 'G'), 0, 14 } });
    d.header.buildingHeight = buildingHeight;
    d.header.states = { { "idle", 0, { 0 } } };
    d.header.animations = { { "a", { { 1, 100 }, { 2, 100 } } } };
    return d;
}

bldtool::BldDescription twoStateArt()
{
    bldtool::BldDescription d;
    d.version = 7;
    d.stateful = true;
    for (char c : { 'R', 'B' }) {
        bldtool::BldStateArtDesc s;
        s.paletted.frames.push_back(draw(solid(8, 8, c)));
        s.header.rects.push_back({ 0, 0, 8, 8, 0, 0, true, 0 });
        s.header.states = { { "x", 0, {} } };
        d.stateArt.push_back(std::move(s));
    }
    return d;
}

const Art kCollidingBase = solid(16, 16, 'K');

bldtool::BldDescription collidingListsArt()
{
    // Rect 0 is the base; rects 2 to 31 are filler so that rect 32 exists.
    std::vector<Piece> pieces { { kCollidingBase }, { solid(2, 2, 'B'), 0, 0 } };
    for (int i = 2; i < 32; ++i)
        pieces.push_back({ solid(1, 1, 'W'), 8, 8 });
    // This is piece 33, hence rect 32: the base is 0, the blue corner 1 and the thirty fillers 2
    // to 31.
    pieces.push_back({ solid(2, 2, 'G'), 14, 14 });
    auto d = sheetArt(8, bldtool::SheetFormat::Gif, pieces); // version 8 stores frame 0 as it is
    d.header.states = { { "idle", 0, { 0, 1 } } };
    d.header.animations = {
        { "a", { { 0, 100 }, { 1, 100 }, { 0, 100 } } },
        { "b", { { 0, 100 }, { 0, 100 }, { 32, 100 } } },
    };
    return d;
}

bldtool::BldDescription plainArt(int w, int h, char colour)
{
    return sheetArt(6, bldtool::SheetFormat::Gif, { { solid(w, h, colour) } });
}

Result<BitmapData> BldCacheTest::uploaded(GLuint name, std::uint32_t width, std::uint32_t height) const
{
    const RecordingGl::TextureImage* image = gl.textureImage(name);
    if (!image)
        return Result<BitmapData>::failure("no texture " + std::to_string(name));
    BitmapData b;
    b.width = std::uint32_t(image->width);
    b.height = std::uint32_t(image->height);
    // The recorded texture knows just its own size, so the size of the picture inside it has to
    // come from the caller.
    b.imageWidth = width;
    b.imageHeight = height;
    b.bytesPerPixel = image->type == GL_UNSIGNED_SHORT_4_4_4_4 ? 2 : 4;
    b.pixels = image->bytes;
    return b;
}

} // namespace tessaly::bldtest
