/*
 * Builds art and PNG bytes in memory for the world tests; a failed write or encode records a test
 * failure and gives empty bytes, so the calling test still runs on.
 */
#include "TestArt.h"

#include "BldWriter.h"

#include <gtest/gtest.h>

namespace tessaly::worldtest {

Bytes makeArt(const ArtShape& shape)
{
    bldtool::BldDescription d;
    d.version = 6;
    d.sheetFormat = bldtool::SheetFormat::Gif;
    const int pieces = 1 + int(shape.frames.size());
    // The building's picture comes first and each frame's 4 x 4 square follows to its right: width
    // 16 with two frames gives a sheet 24 wide, with squares at x = 16 and 20.
    d.sheet = Picture(std::uint32_t(shape.width + 4 * (pieces - 1)), std::uint32_t(shape.height));
    d.sheet.fillRect(0, 0, shape.width, shape.height, shape.colour);
    if (shape.hole)
        d.sheet.fillRect(4, 4, 4, 4, kClear);
    d.header.rects.push_back({ 0, 0, shape.width, shape.height, 0, 0, true, 0 });
    d.header.rpX = shape.width / 2;
    d.header.rpY = shape.height - 8;
    d.header.flags = shape.flags;
    d.header.buildingHeight = shape.height;
    if (!shape.frames.empty()) {
        bldtool::BldAnimationDesc animation { "a", {} };
        for (std::size_t i = 0; i < shape.frames.size(); ++i) {
            const int x = shape.width + 4 * int(i);
            d.sheet.fillRect(x, 0, 4, 4, shape.frames[i]);
            // The offset (4, 4) lays the square exactly where `hole` clears the picture.
            d.header.rects.push_back({ x, 0, 4, 4, 4, 4, true, 0 });
            // Rectangle 0 is the building itself, so frame i uses rectangle i + 1.
            animation.frames.push_back({ int(i) + 1, 100 });
        }
        d.header.animations.push_back(animation);
        d.header.states.push_back({ "idle", 0, { 0 } });
    }
    auto bytes = bldtool::BldWriter::write(d);
    EXPECT_TRUE(bytes) << bytes.error();
    return bytes ? std::move(bytes.value()) : Bytes {};
}

ArtShape sized(int width, int height, Colour colour)
{
    ArtShape shape;
    shape.width = width;
    shape.height = height;
    shape.colour = colour;
    return shape;
}

Bytes makePng(int width, int height, Colour colour)
{
    Picture picture(std::uint32_t(width), std::uint32_t(height), colour);
    auto png = picture.encodePNG();
    EXPECT_TRUE(png) << png.error();
    return png ? std::move(png.value()) : Bytes {};
}

} // namespace tessaly::worldtest
