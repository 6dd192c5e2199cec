/*
 * Builds pixel blocks and edits them in place. decode picks the PNG or GIF loader by signature,
 * and the loaders, like blank, get their block from allocate, which applies the size limits and
 * the optional padding. Two sizes travel together: width and height describe the block and drive
 * every pixel address, while imageWidth and imageHeight remember the picture. downscale and
 * addOutline write to a second buffer and swap it in when done, so their reads see unmodified
 * pixels.
 */
#include "imaging/BitmapData.h"

#include <algorithm>
#include <string>

namespace tessaly {

namespace {

constexpr std::uint8_t kPngSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };

// The pixel loops test only for 4 and treat any other depth as 2, so other values have to be
// stopped here.
Status checkDepth(std::uint32_t bytesPerPixel)
{
    if (bytesPerPixel != 2 && bytesPerPixel != 4)
        return Status::failure("bytesPerPixel == 2 || bytesPerPixel == 4");
    return {};
}

} // namespace

// Examples: 0 gives 4, 5 gives 8, 9 gives 16, 1000 gives 1024 and 1025 gives 2048.
std::uint32_t BitmapData::nextPowerOfTwo(std::uint32_t n)
{
    if (n < 5)
        return 4;
    if (n < 9)
        return 8;
    for (std::uint32_t side = 16; side <= 1024; side *= 2) {
        if (n <= side)
            return side;
    }
    return 2048;
}

// With padding, 300 becomes 512 and 3000 fails; without it both come back unchanged.
Result<std::uint32_t> BitmapData::allocatedSide(std::uint32_t side, bool padToPowerOfTwo)
{
    if (!padToPowerOfTwo)
        return side;
    const std::uint32_t padded = nextPowerOfTwo(side);
    // nextPowerOfTwo tops out at 2048; a larger side would be cut off, so it cannot be padded.
    if (padded < side)
        return Result<std::uint32_t>::failure("picture side " + std::to_string(side) + " is too large to pad");
    return padded;
}

Status BitmapData::checkSize(std::uint32_t width, std::uint32_t height)
{
    // Both limits matter: 8192 x 8192 passes the side test but has four times kMaxPixels, while
    // 4096 x 4096 meets that limit exactly and is accepted.
    if (width > kMaxSide || height > kMaxSide || std::uint64_t(width) * height > kMaxPixels)
        return Status::failure(
            "picture of " + std::to_string(width) + " x " + std::to_string(height) + " is too large");
    return {};
}

// bytesPerPixel must be set before the call, as it sizes the block. All checks come before the
// first assignment, so a failure leaves the bitmap as it was.
Status BitmapData::allocate(std::uint32_t pictureWidth, std::uint32_t pictureHeight, bool padToPowerOfTwo)
{
    if (auto s = checkSize(pictureWidth, pictureHeight); !s)
        return s;
    auto w = allocatedSide(pictureWidth, padToPowerOfTwo);
    auto h = allocatedSide(pictureHeight, padToPowerOfTwo);
    if (!w)
        return Status::failure(w.error());
    if (!h)
        return Status::failure(h.error());
    imageWidth = pictureWidth;
    imageHeight = pictureHeight;
    width = *w;
    height = *h;
    pixels.assign(std::size_t(width) * height * bytesPerPixel, 0);
    return {};
}

Result<BitmapData> BitmapData::decode(
    std::uint32_t bytesPerPixel, const std::uint8_t* data, std::size_t size, bool padToPowerOfTwo)
{
    if (auto s = checkDepth(bytesPerPixel); !s)
        return Result<BitmapData>::failure(s.error());
    BitmapData bitmap;
    bitmap.bytesPerPixel = bytesPerPixel;
    // Null data and input shorter than the signature fall through to the GIF loader, which treats
    // null as zero bytes and reports the failure.
    if (data && size >= sizeof(kPngSignature) && std::equal(kPngSignature, kPngSignature + 8, data)) {
        if (auto s = bitmap.loadPNG(data, size, padToPowerOfTwo); !s)
            return Result<BitmapData>::failure("loaded: " + s.error());
        // Only PNG needs this step: GIF palette entries are either fully opaque or all zero, so
        // they already count as premultiplied.
        bitmap.premultiplyAlpha();
        return bitmap;
    }
    if (auto s = bitmap.loadGIF(data, size, padToPowerOfTwo); !s)
        return Result<BitmapData>::failure("loaded: " + s.error());
    return bitmap;
}

Result<BitmapData> BitmapData::blank(
    std::uint32_t bytesPerPixel, std::uint32_t width, std::uint32_t height, bool padToPowerOfTwo)
{
    if (auto s = checkDepth(bytesPerPixel); !s)
        return Result<BitmapData>::failure(s.error());
    BitmapData bitmap;
    bitmap.bytesPerPixel = bytesPerPixel;
    if (auto s = bitmap.allocate(width, height, padToPowerOfTwo); !s)
        return Result<BitmapData>::failure(s.error());
    return bitmap;
}

Result<BitmapData> BitmapData::clone(bool padToPowerOfTwo) const
{
    if (auto s = checkDepth(bytesPerPixel); !s)
        return Result<BitmapData>::failure(s.error());
    // Starts from the allocated sides, not the picture's, so existing padding is kept even when no
    // new padding is asked for.
    auto w = allocatedSide(width, padToPowerOfTwo);
    auto h = allocatedSide(height, padToPowerOfTwo);
    if (!w)
        return Result<BitmapData>::failure(w.error());
    if (!h)
        return Result<BitmapData>::failure(h.error());
    BitmapData copy;
    copy.bytesPerPixel = bytesPerPixel;
    copy.width = *w;
    copy.height = *h;
    copy.imageWidth = imageWidth;
    copy.imageHeight = imageHeight;
    copy.pixels.assign(copy.stride() * copy.height, 0);
    const std::size_t rowBytes = stride();
    // Rows are copied one by one because the strides can differ: at 4 bytes per pixel, a row of
    // 300 pixels fills 1200 bytes of a padded row of 2048.
    for (std::uint32_t y = 0; y < height; ++y)
        std::memcpy(copy.pixels.data() + y * copy.stride(), pixels.data() + y * rowBytes, rowBytes);
    return copy;
}

// Call it once per bitmap, since a second call would darken translucent pixels again. Results are
// truncated: 200 at alpha 128 becomes 100. 2-byte bitmaps are left alone.
void BitmapData::premultiplyAlpha()
{
    if (bytesPerPixel != 4)
        return;
    const std::size_t count = std::size_t(width) * height;
    std::uint8_t* p = pixels.data();
    for (std::size_t i = 0; i < count; ++i, p += 4) {
        const std::uint8_t a = p[3];
        if (a == 0) {
            p[0] = p[1] = p[2] = 0;
            continue;
        }
        const float f = a / 255.0f;
        p[0] = static_cast<std::uint8_t>(p[0] * f);
        p[1] = static_cast<std::uint8_t>(p[1] * f);
        p[2] = static_cast<std::uint8_t>(p[2] * f);
    }
}

void BitmapData::downscale(int factor)
{
    if (factor < 2)
        return;
    // Factor 5 halves twice: the first pass leaves factor 2, and the second stops because 2 is
    // below 4. Factor 3 halves once. An odd side loses its last column or row, so 101 becomes 50.
    for (;;) {
        const std::uint32_t w = width / 2;
        const std::uint32_t h = height / 2;
        std::vector<std::uint8_t> reduced(std::size_t(w) * h * bytesPerPixel, 0);
        for (std::uint32_t y = 0; y < h; ++y) {
            for (std::uint32_t x = 0; x < w; ++x) {
                if (bytesPerPixel == 4) {
                    const std::uint8_t* a = pixel32(2 * x, 2 * y);
                    const std::uint8_t* b = pixel32(2 * x + 1, 2 * y);
                    const std::uint8_t* c = pixel32(2 * x, 2 * y + 1);
                    const std::uint8_t* d = pixel32(2 * x + 1, 2 * y + 1);
                    std::uint8_t* out = reduced.data() + (std::size_t(y) * w + x) * 4;
                    for (int ch = 0; ch < 4; ++ch)
                        out[ch] = static_cast<std::uint8_t>((a[ch] + b[ch] + c[ch] + d[ch]) * 0.25f);
                } else {
                    const std::uint16_t a = pixel16(2 * x, 2 * y);
                    const std::uint16_t b = pixel16(2 * x + 1, 2 * y);
                    const std::uint16_t c = pixel16(2 * x, 2 * y + 1);
                    const std::uint16_t d = pixel16(2 * x + 1, 2 * y + 1);
                    std::uint16_t v = 0;
                    // Each 4-bit channel is averaged separately. Four nibbles add up to at most
                    // 60, so the average is at most 15 and cannot spill into the next channel.
                    for (int shift = 0; shift < 16; shift += 4) {
                        const int sum = (a >> shift & 15) + (b >> shift & 15) + (c >> shift & 15) + (d >> shift & 15);
                        v |= static_cast<std::uint16_t>(static_cast<int>(sum * 0.25f) << shift);
                    }
                    std::memcpy(reduced.data() + (std::size_t(y) * w + x) * 2, &v, 2);
                }
            }
        }
        // The block and its sides change together, and only after the pass, because pixel16 and
        // pixel32 find their rows through width.
        pixels = std::move(reduced);
        width = w;
        height = h;
        // imageWidth/imageHeight keep the picture's own size: callers show the reduced block at it.
        if (factor < 4)
            break;
        factor /= 2;
    }
}

void BitmapData::addOutline(int radius, std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
{
    // Keeps the search window inside the block and height - r and width - r from wrapping. With
    // width 10 and radius 4, x runs over 4 and 5, and the window spans 0 to 9. A border of radius
    // pixels is therefore never painted.
    if (radius < 0 || std::uint64_t(radius) * 2 >= width || std::uint64_t(radius) * 2 >= height)
        return;
    const std::uint32_t r = static_cast<std::uint32_t>(radius);
    // Painting goes to a copy while opaque() reads the original; otherwise fresh outline pixels
    // would count as opaque and the outline would keep spreading.
    std::vector<std::uint8_t> out = pixels;
    const std::size_t rowBytes = stride();

    // 4-byte bitmaps hold premultiplied colour, so the outline colour is premultiplied to match.
    const float f = alpha / 255.0f;
    const std::uint8_t colour32[4] = { static_cast<std::uint8_t>(red * f), static_cast<std::uint8_t>(green * f),
        static_cast<std::uint8_t>(blue * f), alpha };
    const std::uint16_t colour16 = pack4444(red, green, blue, alpha);

    // Any nonzero alpha counts as opaque. In a 2-byte pixel alpha is the lowest nibble.
    auto opaque = [&](std::uint32_t x, std::uint32_t y) {
        return bytesPerPixel == 4 ? pixel32(x, y)[3] != 0 : (pixel16(x, y) & 0xF) != 0;
    };
    for (std::uint32_t y = r; y < height - r; ++y) {
        for (std::uint32_t x = r; x < width - r; ++x) {
            if (opaque(x, y))
                continue;
            // The window is a square, so diagonal neighbours count in full and corners come out
            // square. With radius 0 it holds only the transparent pixel itself, and nothing is
            // painted.
            bool near = false;
            for (std::uint32_t sy = y - r; sy <= y + r && !near; ++sy)
                for (std::uint32_t sx = x - r; sx <= x + r && !near; ++sx)
                    near = opaque(sx, sy);
            if (!near)
                continue;
            std::uint8_t* dst = out.data() + y * rowBytes + std::size_t(x) * bytesPerPixel;
            if (bytesPerPixel == 4)
                std::memcpy(dst, colour32, 4);
            else
                std::memcpy(dst, &colour16, 2);
        }
    }
    pixels = std::move(out);
}

} // namespace tessaly
