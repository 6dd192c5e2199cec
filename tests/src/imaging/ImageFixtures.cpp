/*
 * Builds PNG and GIF files in memory from plain descriptions of their shape, with libpng and
 * giflib doing the encoding. Each library is handed a byte vector as its user pointer and a
 * callback that appends to it, so nothing touches the disk. The descriptions are passed on largely
 * as given, which lets a test ask for unusual layouts; a writer that cannot be set up, or a shape
 * libpng rejects, ends in an exception.
 */
#include "ImageFixtures.h"

#include <csetjmp>
#include <stdexcept>

#include <gif_lib.h>
#include <png.h>

namespace tessaly::fixtures {

namespace {

// libpng calls this many times for one file, in file order, so appending is enough.
void pngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Nothing is buffered here, but a null flush callback would make libpng use its default, which
// takes the user pointer for a FILE.
void pngFlush(png_structp) { }

// The writer only fails on a broken shape, which is a fault of the test itself.
bool writeWithLibpng(const PngShape& shape, Bytes& out)
{
    // With null handlers libpng's default error path applies, which jumps back to the setjmp
    // below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, shape.width, shape.height, shape.bitDepth, shape.colourType,
        shape.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (const Rgb& c : shape.palette)
        palette.push_back({ c[0], c[1], c[2] });
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!shape.paletteAlpha.empty())
        png_set_tRNS(png, info, shape.paletteAlpha.data(), int(shape.paletteAlpha.size()), nullptr);
    // Minus one means no key, so that 0, black, can be one.
    if (shape.transparentGrey >= 0) {
        png_color_16 key {};
        key.gray = png_uint_16(shape.transparentGrey);
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    // Red alone decides whether there is a key; green and blue are then taken as they are.
    if (shape.transparentRgb[0] >= 0) {
        png_color_16 key {};
        key.red = png_uint_16(shape.transparentRgb[0]);
        key.green = png_uint_16(shape.transparentRgb[1]);
        key.blue = png_uint_16(shape.transparentRgb[2]);
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    // libpng reads height pointers from this list and a full packed row behind each, so shape.rows
    // needs at least height rows of that length.
    std::vector<png_bytep> rows;
    for (const Bytes& row : shape.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, rows.data()); // interlaced files get their passes from libpng
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// giflib takes a returned count other than length as a write error.
int gifWrite(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

} // namespace

Bytes writePng(const PngShape& shape)
{
    Bytes out;
    if (!writeWithLibpng(shape, out))
        throw std::runtime_error("libpng refused the fixture");
    return out;
}

// Row y is the slice from y * width * 4 to (y + 1) * width * 4: at width 2, row 1 is bytes 8 to
// 15. The block must hold height such rows.
Bytes writeRgbaPng(std::uint32_t width, std::uint32_t height, const Bytes& rgba, bool interlaced)
{
    PngShape shape;
    shape.width = width;
    shape.height = height;
    shape.interlaced = interlaced;
    for (std::uint32_t y = 0; y < height; ++y)
        shape.rows.emplace_back(
            rgba.begin() + std::ptrdiff_t(y) * width * 4, rgba.begin() + std::ptrdiff_t(y + 1) * width * 4);
    return writePng(shape);
}

Bytes writeGif(const GifShape& shape)
{
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, gifWrite, &error);
    if (!gif)
        throw std::runtime_error("giflib refused the fixture");
    // giflib wants a power of two here, so colourBits 2 gives four entries, and those without a
    // given colour are filled with black.
    const int count = 1 << shape.colourBits;
    ColorMapObject* map = GifMakeMapObject(count, nullptr);
    for (int i = 0; i < count; ++i) {
        const Rgb c = std::size_t(i) < shape.colours.size() ? shape.colours[std::size_t(i)] : Rgb {};
        map->Colors[i] = { c[0], c[1], c[2] };
    }
    // Chosen before the screen descriptor, which writes the file's signature; the transparency
    // extension belongs to GIF89.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, shape.width, shape.height, shape.colourBits, 0, shape.globalMap ? map : nullptr);
    if (shape.transparentIndex >= 0) {
        // The first byte flags that a transparent index is present, the next two are a zero delay,
        // and the last is the index.
        const GifByteType control[4] = { 0x01, 0, 0, GifByteType(shape.transparentIndex) };
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    }
    if (shape.withImage) {
        const int w = shape.imageWidth < 0 ? shape.width : shape.imageWidth;
        const int h = shape.imageHeight < 0 ? shape.height : shape.imageHeight;
        // Without a global map the image carries a local one, as a valid GIF must have one of them.
        EGifPutImageDesc(gif, shape.imageLeft, shape.imageTop, w, h, shape.interlaced, shape.globalMap ? nullptr : map);
        // Rows are found by w, the image's width, which may differ from the screen's.
        auto put = [&](int y) {
            EGifPutLine(gif, const_cast<GifPixelType*>(shape.indices.data() + std::size_t(y) * std::size_t(w)), w);
        };
        if (shape.interlaced) {
            // giflib only records the interlaced flag and writes lines as they come, so the order
            // is made here. For ten rows the passes are 0, 8, then 4, then 2, 6, then 1, 3, 5, 7,
            // 9.
            const int start[4] = { 0, 4, 2, 1 };
            const int step[4] = { 8, 8, 4, 2 };
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < h; y += step[pass])
                    put(y);
        } else {
            for (int y = 0; y < h; ++y)
                put(y);
        }
    }
    // Closing writes the trailer, so out is a whole file only after this. The map was made here
    // and is freed separately.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

} // namespace tessaly::fixtures
