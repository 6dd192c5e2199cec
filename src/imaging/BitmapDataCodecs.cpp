// PNG and GIF decoding of BitmapData. Both libraries read from the caller's memory block through a
// cursor that belongs to the one call, so decoding is reentrant and safe off the main thread.

#include "imaging/BitmapData.h"

#include <csetjmp>
#include <cstdio>
#include <string>

#include <gif_lib.h>
#include <png.h>

namespace tessaly {

namespace {

// ---- PNG ----

// Everything a libpng error may unwind past lives here, in plain memory, never in C++ objects.
struct PngJob {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    char error[160] = {};
};

void pngError(png_structp png, png_const_charp message)
{
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    std::snprintf(job->error, sizeof job->error, "%s", message ? message : "PNG error");
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) { }

void pngRead(png_structp png, png_bytep out, png_size_t count)
{
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (count > job->size - job->position)
        png_error(png, "PNG data ends early");
    if (count == 0)
        return;
    std::memcpy(out, job->data + job->position, count);
    job->position += count;
}

// Reads the header and sets up the expansion to 8-bit RGBA. False with job->error on failure.
bool pngReadHeader(PngJob* job, png_uint_32* width, png_uint_32* height)
{
    if (setjmp(png_jmpbuf(job->png)))
        return false;
    png_set_read_fn(job->png, job, pngRead);
    png_set_user_limits(job->png, BitmapData::kMaxSide, BitmapData::kMaxSide);
    png_read_info(job->png, job->info);
    int bitDepth = 0;
    int colourType = 0;
    png_get_IHDR(job->png, job->info, width, height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    const bool hasTransparency = png_get_valid(job->png, job->info, PNG_INFO_tRNS) != 0;
    // Palette, low-depth grey and tRNS become RGB(A) bytes; 16-bit channels lose their low byte.
    png_set_expand(job->png);
    if (bitDepth == 16)
        png_set_strip_16(job->png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(job->png);
    if (!(colourType & PNG_COLOR_MASK_ALPHA) && !hasTransparency)
        png_set_filler(job->png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(job->png);
    png_read_update_info(job->png, job->info);
    if (png_get_rowbytes(job->png, job->info) != std::size_t(*width) * 4) {
        std::snprintf(job->error, sizeof job->error, "PNG does not decode to 8-bit RGBA rows");
        return false;
    }
    return true;
}

bool pngReadRows(PngJob* job, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(job->png)))
        return false;
    png_read_image(job->png, rows);
    return true;
}

// ---- GIF ----

struct GifSource {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
};

int gifRead(GifFileType* gif, GifByteType* out, int count)
{
    auto* source = static_cast<GifSource*>(gif->UserData);
    if (count <= 0)
        return 0;
    const std::size_t n = std::min<std::size_t>(std::size_t(count), source->size - source->position);
    if (n == 0)
        return 0;
    std::memcpy(out, source->data + source->position, n);
    source->position += n;
    return static_cast<int>(n);
}

struct GifCloser {
    GifFileType* gif;
    ~GifCloser()
    {
        int error = 0;
        if (gif)
            DGifCloseFile(gif, &error);
    }
};

// A frame's descriptor against its logical screen and the picture bound, before any row of it
// is decoded.
Status checkFrame(const GifImageDesc& desc, int screenWidth, int screenHeight)
{
    const auto frame = [&] {
        return "GIF frame of " + std::to_string(desc.Width) + " x " + std::to_string(desc.Height) + " at "
            + std::to_string(desc.Left) + "," + std::to_string(desc.Top);
    };
    if (auto s
        = BitmapData::checkSize(std::uint32_t(std::max(screenWidth, 0)), std::uint32_t(std::max(screenHeight, 0)));
        !s)
        return s;
    if (desc.Width <= 0 || desc.Height <= 0)
        return Status::failure("GIF image is empty");
    if (desc.Left < 0 || desc.Top < 0 || long(desc.Left) + desc.Width > screenWidth
        || long(desc.Top) + desc.Height > screenHeight)
        return Status::failure(frame() + " lies outside its screen of " + std::to_string(screenWidth) + " x "
            + std::to_string(screenHeight));
    if (auto s = BitmapData::checkSize(std::uint32_t(desc.Width), std::uint32_t(desc.Height)); !s)
        return Status::failure(frame() + " is too large");
    return {};
}

} // namespace

Status BitmapData::loadPNG(const std::uint8_t* data, std::size_t size, bool padToPowerOfTwo)
{
    bytesPerPixel = 4;
    PngJob job;
    job.data = data;
    job.size = size;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, pngError, pngWarning);
    if (!job.png)
        return Status::failure("png_ptr");
    job.info = png_create_info_struct(job.png);
    if (!job.info) {
        png_destroy_read_struct(&job.png, nullptr, nullptr);
        return Status::failure("info_ptr");
    }
    struct Destroy {
        PngJob& job;
        ~Destroy() { png_destroy_read_struct(&job.png, &job.info, nullptr); }
    } destroy { job };

    png_uint_32 pictureWidth = 0;
    png_uint_32 pictureHeight = 0;
    if (!pngReadHeader(&job, &pictureWidth, &pictureHeight))
        return Status::failure(job.error);
    if (auto s = allocate(pictureWidth, pictureHeight, padToPowerOfTwo); !s)
        return s;
    std::vector<png_bytep> rows(imageHeight);
    for (std::uint32_t y = 0; y < imageHeight; ++y)
        rows[y] = pixels.data() + y * stride();
    if (!pngReadRows(&job, rows.data()))
        return Status::failure(job.error);
    return {};
}

Status BitmapData::loadGIF(const std::uint8_t* data, std::size_t size, bool padToPowerOfTwo)
{
    GifSource source { data, data ? size : 0, 0 };
    int error = 0;
    GifCloser closer { DGifOpen(&source, gifRead, &error) };
    GifFileType* gif = closer.gif;
    if (!gif)
        return Status::failure(
            std::string("not a PNG or GIF: ") + (GifErrorString(error) ? GifErrorString(error) : "?"));
    const ColorMapObject* map = gif->SColorMap;
    if (!map)
        return Status::failure("GIF has no global colour map");
    if (map->BitsPerPixel < 1 || map->BitsPerPixel > 8 || map->ColorCount != (1 << map->BitsPerPixel))
        return Status::failure("GIF colour map size does not match its bits per pixel");

    std::uint8_t palette[256][4] = {};
    for (int i = 0; i < map->ColorCount; ++i) {
        palette[i][0] = map->Colors[i].Red;
        palette[i][1] = map->Colors[i].Green;
        palette[i][2] = map->Colors[i].Blue;
        palette[i][3] = 255;
    }

    // Records up to the first image: its graphic-control extension may name a transparent entry.
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            return Status::failure("GIF record cannot be read");
        if (type == TERMINATE_RECORD_TYPE)
            return Status::failure("GIF holds no image");
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                return Status::failure("GIF extension cannot be read");
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4 && (block[1] & 1))
                std::memset(palette[block[4]], 0, 4);
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    return Status::failure("GIF extension cannot be read");
            }
            continue;
        }
        if (type == IMAGE_DESC_RECORD_TYPE)
            break;
        return Status::failure("GIF record of unknown type");
    }
    if (DGifGetImageDesc(gif) == GIF_ERROR)
        return Status::failure("GIF image descriptor cannot be read");
    // The raster's own size, not the screen's, is what the decoder walks row by row: a frame far
    // larger than its screen would be decoded whole only to be clipped away. A frame must lie
    // inside its screen, which itself must pass the picture bound, before one row is read.
    if (auto s = checkFrame(gif->Image, gif->SWidth, gif->SHeight); !s)
        return s;

    if (auto s
        = allocate(static_cast<std::uint32_t>(gif->SWidth), static_cast<std::uint32_t>(gif->SHeight), padToPowerOfTwo);
        !s)
        return s;

    // The raster is placed where its descriptor says (inside the picture, checked above); rows it
    // does not cover stay transparent.
    const GifImageDesc& desc = gif->Image;
    std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
    auto putRow = [&](int row) {
        const long y = long(desc.Top) + row;
        if (y < 0 || y >= long(imageHeight))
            return;
        for (int i = 0; i < desc.Width; ++i) {
            const long x = long(desc.Left) + i;
            if (x < 0 || x >= long(imageWidth))
                continue;
            const std::uint8_t* c = palette[line[i]];
            if (bytesPerPixel == 4)
                std::memcpy(pixel32(std::uint32_t(x), std::uint32_t(y)), c, 4);
            else
                setPixel16(std::uint32_t(x), std::uint32_t(y), pack4444(c[0], c[1], c[2], c[3]));
        }
    };
    auto readRow = [&](int row) {
        if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR)
            return false;
        putRow(row);
        return true;
    };
    if (desc.Interlace) {
        static constexpr int kStart[4] = { 0, 4, 2, 1 };
        static constexpr int kStep[4] = { 8, 8, 4, 2 };
        for (int pass = 0; pass < 4; ++pass)
            for (int row = kStart[pass]; row < desc.Height; row += kStep[pass])
                if (!readRow(row))
                    return Status::failure("GIF raster ends early");
    } else {
        for (int row = 0; row < desc.Height; ++row)
            if (!readRow(row))
                return Status::failure("GIF raster ends early");
    }
    return {};
}

} // namespace tessaly
