/*
 * Holds 8-bit RGBA pictures in memory, draws simple shapes into them and converts them to and from
 * image files through libpng and giflib. All drawing ends in set, which clips to the picture, so
 * shapes may lie partly or wholly outside. For indexed output a Palette is first built from the
 * pictures concerned and then asked for the index of each pixel; entry 0 is kept for transparency.
 */
#include "Picture.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include <gif_lib.h>
#include <png.h>

namespace tessaly::bldtool {

// Pixels are stored row by row, four bytes each, without padding between rows. The width is
// widened before multiplying so that the size is not computed in 32 bits.
Picture::Picture(std::uint32_t w, std::uint32_t h, Colour fill)
    : width(w)
    , height(h)
    , rgba(std::size_t(w) * h * 4)
{
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        std::memcpy(&rgba[i], fill.data(), 4);
}

// Does no bounds check, so the caller must keep x below width and y below height.
Colour Picture::at(std::uint32_t x, std::uint32_t y) const
{
    const std::uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
    return { p[0], p[1], p[2], p[3] };
}

// Replaces the pixel, alpha included, and does not blend. Positions outside the picture are
// ignored.
void Picture::set(int x, int y, Colour c)
{
    if (x < 0 || y < 0 || std::uint32_t(x) >= width || std::uint32_t(y) >= height)
        return;
    std::memcpy(&rgba[(std::size_t(y) * width + std::size_t(x)) * 4], c.data(), 4);
}

void Picture::fillRect(int x, int y, int w, int h, Colour c)
{
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx)
            set(xx, yy, c);
}

// Tests each pixel of the bounding square against the squared radius. Radius 0 draws one pixel,
// and radius 1 draws a plus of five.
void Picture::fillCircle(int cx, int cy, int r, Colour c)
{
    for (int yy = cy - r; yy <= cy + r; ++yy)
        for (int xx = cx - r; xx <= cx + r; ++xx)
            if ((xx - cx) * (xx - cx) + (yy - cy) * (yy - cy) <= r * r)
                set(xx, yy, c);
}

void Picture::gradient(int x, int y, int w, int h, Colour from, Colour to, bool vertical)
{
    // Dividing by one less than the length makes the last pixel reach the end colour exactly: 0 to
    // 100 over 5 pixels gives 0, 25, 50, 75, 100. The minimum of 1 avoids a division by zero for a
    // length of one, which then shows only the start colour.
    const int steps = std::max(1, (vertical ? h : w) - 1);
    for (int yy = 0; yy < h; ++yy) {
        for (int xx = 0; xx < w; ++xx) {
            const int t = vertical ? yy : xx;
            Colour c;
            for (int ch = 0; ch < 4; ++ch)
                c[ch] = static_cast<std::uint8_t>((from[ch] * (steps - t) + to[ch] * t) / steps);
            set(x + xx, y + yy, c);
        }
    }
}

// Transparent source pixels are copied too, so they erase what was below them.
void Picture::paste(const Picture& source, int x, int y)
{
    for (std::uint32_t yy = 0; yy < source.height; ++yy)
        for (std::uint32_t xx = 0; xx < source.width; ++xx)
            set(x + int(xx), y + int(yy), source.at(xx, yy));
}

Result<std::vector<std::uint8_t>> Picture::encodePNG() const
{
    using R = Result<std::vector<std::uint8_t>>;
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed. The second call writes the data and
    // updates size, and the row stride of 0 means tightly packed rows.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
        return R::failure(std::string("PNG: ") + image.message);
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr))
        return R::failure(std::string("PNG: ") + image.message);
    out.resize(size);
    return out;
}

Result<Picture> Picture::decodePNG(const std::vector<std::uint8_t>& bytes)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return Result<Picture>::failure(std::string("PNG: ") + image.message);
    // The format is set after the header has been read and before the pixels are, so libpng
    // converts whatever the file holds to the four-byte layout of rgba.
    image.format = PNG_FORMAT_RGBA;
    Picture picture(image.width, image.height);
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return Result<Picture>::failure(std::string("PNG: ") + image.message);
    }
    return picture;
}

Result<Picture> Picture::readPNGFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Result<Picture>::failure("cannot open " + path);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto picture = decodePNG(bytes);
    if (!picture)
        return Result<Picture>::failure(path + ": " + picture.error());
    return picture;
}

namespace {

// giflib calls this for each piece of output, with UserData being the vector handed to EGifOpen.
// Returning the full length reports that every byte was taken.
int gifWrite(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

} // namespace

Result<std::vector<std::uint8_t>> Picture::encodeGIF(bool interlaced) const
{
    using R = Result<std::vector<std::uint8_t>>;
    if (width == 0 || height == 0 || width > 65535 || height > 65535)
        return R::failure("GIF: picture of " + std::to_string(width) + " x " + std::to_string(height));
    Palette palette({ this });
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, gifWrite, &error);
    if (!gif)
        return R::failure("GIF: cannot open the writer");
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    for (int i = 0; i < 256; ++i) {
        const Colour& c = palette.entries()[std::size_t(i)];
        map->Colors[i] = { c[0], c[1], c[2] };
    }
    // The transparency extension belongs to GIF89a, so that version is chosen before the screen
    // descriptor is written.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, int(width), int(height), 8, 0, map) != GIF_ERROR;
    // Graphic control: transparent colour flag, no delay, entry 0 transparent.
    const GifByteType control[4] = { 0x01, 0, 0, 0 };
    // A graphic control block applies to the image after it, so it must precede the image
    // descriptor. The chained ok skips further output after a failure yet still reaches the
    // cleanup below.
    ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_ERROR;
    ok = ok && EGifPutImageDesc(gif, 0, 0, int(width), int(height), interlaced, nullptr) != GIF_ERROR;
    std::vector<GifPixelType> line(width);
    auto putRow = [&](std::uint32_t y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const Colour c = at(x, y);
            line[x] = c[3] < 128 ? 0 : palette.indexOf(c);
        }
        return EGifPutLine(gif, line.data(), int(width)) != GIF_ERROR;
    };
    if (interlaced) {
        static constexpr std::uint32_t kStart[4] = { 0, 4, 2, 1 };
        static constexpr std::uint32_t kStep[4] = { 8, 8, 4, 2 };
        // giflib writes rows in the order given, so the interlaced order is produced here. For
        // height 10 the passes are rows 0, 8; then 4; then 2, 6; then 1, 3, 5, 7, 9.
        for (int pass = 0; pass < 4 && ok; ++pass)
            for (std::uint32_t y = kStart[pass]; y < height && ok; y += kStep[pass])
                ok = putRow(y);
    } else {
        for (std::uint32_t y = 0; y < height && ok; ++y)
            ok = putRow(y);
    }
    // giflib made its own copy of the map for the screen descriptor, so this one can be released
    // before closing.
    GifFreeMapObject(map);
    // Closing comes first in the condition so that it also happens when an earlier step failed.
    if (EGifCloseFile(gif, &error) == GIF_ERROR || !ok)
        return R::failure(std::string("GIF: ") + (GifErrorString(error) ? GifErrorString(error) : "write failed"));
    return out;
}

namespace {

// Alpha is left out, so pixels that differ only in alpha share one palette entry.
std::uint32_t rgbKey(const Colour& c)
{
    return std::uint32_t(c[0]) << 16 | std::uint32_t(c[1]) << 8 | c[2];
}

// The product, 252, must stay within the 255 entries left beside the transparent one.
constexpr int kCubeR = 6;
constexpr int kCubeG = 7;
constexpr int kCubeB = 6;

// Rounds to the nearest level: with 6 levels, 127 gives 2, 128 gives 3 and 255 gives 5.
int cubeLevel(std::uint8_t v, int levels)
{
    return (v * (levels - 1) + 127) / 255;
}

} // namespace

// Up to 255 distinct colours are kept exactly; beyond that a fixed colour cube replaces them all.
// Fully transparent pixels are not counted, as entry 0 stands for them.
Palette::Palette(const std::vector<const Picture*>& pictures)
    : m_entries(256, Colour { 0, 0, 0, 0 })
{
    std::vector<std::uint32_t> keys;
    for (const Picture* p : pictures)
        for (std::size_t i = 0; i < p->rgba.size(); i += 4)
            if (p->rgba[i + 3] != 0)
                keys.push_back(rgbKey({ p->rgba[i], p->rgba[i + 1], p->rgba[i + 2], 255 }));
    // Sorting lets unique drop all duplicates and lets indexOf use a binary search later.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    if (keys.size() <= 255) {
        m_exact = keys;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            m_entries[i + 1] = { std::uint8_t(keys[i] >> 16), std::uint8_t(keys[i] >> 8), std::uint8_t(keys[i]), 255 };
            m_exactIndex.push_back(std::uint8_t(i + 1));
        }
        return;
    }
    m_cube = true;
    int index = 1;
    // The nesting order, with blue fastest, must match the formula in indexOf. Levels 1, 2, 3 land
    // on entry 1 + (1 * 7 + 2) * 6 + 3 = 58.
    for (int r = 0; r < kCubeR; ++r)
        for (int g = 0; g < kCubeG; ++g)
            for (int b = 0; b < kCubeB; ++b)
                m_entries[std::size_t(index++)] = { std::uint8_t(r * 255 / (kCubeR - 1)),
                    std::uint8_t(g * 255 / (kCubeG - 1)), std::uint8_t(b * 255 / (kCubeB - 1)), 255 };
}

// Ignores alpha and does not return 0, so callers must sort out transparent pixels before asking.
std::uint8_t Palette::indexOf(Colour c) const
{
    if (m_cube)
        return std::uint8_t(
            1 + (cubeLevel(c[0], kCubeR) * kCubeG + cubeLevel(c[1], kCubeG)) * kCubeB + cubeLevel(c[2], kCubeB));
    auto it = std::lower_bound(m_exact.begin(), m_exact.end(), rgbKey(c));
    if (it == m_exact.end() || *it != rgbKey(c))
        return 1; // a colour not seen when building: the nearest guess is any opaque entry
    return m_exactIndex[std::size_t(it - m_exact.begin())];
}

} // namespace tessaly::bldtool
