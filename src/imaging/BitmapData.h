#pragma once

#include "foundation/Result.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tessaly {

// An image buffer of 2 bytes per pixel (RGBA 4-4-4-4 in one native 16-bit value, R in the top
// nibble) or 4 bytes per pixel (R, G, B, A bytes), decoded from PNG or GIF in memory and optionally
// padded to power-of-two sides for GL textures. Padding columns and rows stay zero (transparent).
class BitmapData {
public:
    // Larger pictures are refused before anything is allocated: art never comes near these.
    static constexpr std::uint32_t kMaxSide = 8192;
    static constexpr std::uint64_t kMaxPixels = std::uint64_t(1) << 24;

    BitmapData() = default;

    // Fails, naming the size, for a picture past kMaxSide or kMaxPixels.
    static Status checkSize(std::uint32_t width, std::uint32_t height);

    // Decodes a PNG (always 4 bytes per pixel, premultiplied) or a GIF (at the depth asked).
    static Result<BitmapData> decode(
        std::uint32_t bytesPerPixel, const std::uint8_t* data, std::size_t size, bool padToPowerOfTwo);
    // A transparent bitmap of a picture of width x height, optionally padded.
    static Result<BitmapData> blank(
        std::uint32_t bytesPerPixel, std::uint32_t width, std::uint32_t height, bool padToPowerOfTwo = false);

    // The same pixels in a new block, of the same sides or padded to powers of two.
    Result<BitmapData> clone(bool padToPowerOfTwo) const;
    // floor(log2 factor) halvings, each pixel the average of the 2 x 2 block it replaces.
    void downscale(int factor);
    // Paints the colour on transparent pixels within `radius` of an opaque one.
    void addOutline(int radius, std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha);
    void premultiplyAlpha();

    // The texture side for a picture side: 4, 8, ... 1024 covering n, and 2048 for anything larger.
    static std::uint32_t nextPowerOfTwo(std::uint32_t n);

    std::size_t stride() const { return std::size_t(width) * bytesPerPixel; }
    std::uint16_t pixel16(std::uint32_t x, std::uint32_t y) const
    {
        std::uint16_t v;
        std::memcpy(&v, pixels.data() + y * stride() + std::size_t(x) * 2, 2);
        return v;
    }
    void setPixel16(std::uint32_t x, std::uint32_t y, std::uint16_t v)
    {
        std::memcpy(pixels.data() + y * stride() + std::size_t(x) * 2, &v, 2);
    }
    const std::uint8_t* pixel32(std::uint32_t x, std::uint32_t y) const
    {
        return pixels.data() + y * stride() + std::size_t(x) * 4;
    }
    std::uint8_t* pixel32(std::uint32_t x, std::uint32_t y)
    {
        return pixels.data() + y * stride() + std::size_t(x) * 4;
    }

    static constexpr std::uint16_t pack4444(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
    {
        return static_cast<std::uint16_t>((r >> 4) << 12 | (g >> 4) << 8 | (b >> 4) << 4 | (a >> 4));
    }

    std::uint32_t width = 0; // allocated width (a power of two when padded)
    std::uint32_t height = 0; // allocated height
    std::uint32_t imageWidth = 0; // the picture's own width
    std::uint32_t imageHeight = 0; // the picture's own height
    std::uint32_t bytesPerPixel = 4; // 2 or 4
    std::vector<std::uint8_t> pixels; // height rows of width * bytesPerPixel bytes, top row first

private:
    // The allocated side for a picture side; fails when a padded side could not hold the picture.
    static Result<std::uint32_t> allocatedSide(std::uint32_t side, bool padToPowerOfTwo);

    Status loadPNG(const std::uint8_t* data, std::size_t size, bool padToPowerOfTwo);
    Status loadGIF(const std::uint8_t* data, std::size_t size, bool padToPowerOfTwo);
    Status allocate(std::uint32_t pictureWidth, std::uint32_t pictureHeight, bool padToPowerOfTwo);
};

} // namespace tessaly
