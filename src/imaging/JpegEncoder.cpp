/*
 * Turns RGBA pixels into a JPEG held in memory, dropping the alpha one row at a time as libjpeg
 * takes the scanlines. An error inside libjpeg goes through onError, which jumps back into
 * encodeRgba, where the compressor and its output are released and the message becomes a failed
 * Result.
 */
#include "imaging/JpegEncoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <jpeglib.h>

namespace tessaly {

namespace {

// libjpeg reports errors by calling error_exit, which must not return: jump back out instead of
// letting it end the process.
struct ErrorManager {
    // Must stay the first member: libjpeg hands back only a pointer to this part, and onError
    // casts it to the whole struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

} // namespace

Result<std::vector<std::uint8_t>> JpegEncoder::encodeRgba(const std::uint8_t* rgba, int width, int height, int quality)
{
    using R = Result<std::vector<std::uint8_t>>;
    if (!rgba || width <= 0 || height <= 0)
        return R::failure("no pixels to encode");
    // Made before setjmp, so the jump skips no destructor and either return frees it.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    jpeg_compress_struct info {};
    ErrorManager errors {};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return R::failure(std::string("JPEG encoding failed: ") + errors.message);
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const std::uint8_t* source = rgba + static_cast<std::size_t>(info.next_scanline) * width * 4;
        // For a width of 2, source bytes 4 to 6 go to row bytes 3 to 5, and byte 7 is dropped.
        for (int x = 0; x < width; ++x) {
            row[x * 3] = source[x * 4];
            row[x * 3 + 1] = source[x * 4 + 1];
            row[x * 3 + 2] = source[x * 4 + 2];
        }
        JSAMPROW rows[1] = { row.data() };
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    // jpeg_mem_dest allocates with malloc, hence free.
    std::free(buffer);
    return out;
}

} // namespace tessaly
