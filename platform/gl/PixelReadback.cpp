/*
 * Reads RGBA pixels from the bound framebuffer and turns the rows over, since GL delivers the
 * bottom row first. The whole-frame calls all end in readPixelsInto(), with a size either given or
 * asked of the bound renderbuffer. The box call reads into the caller's memory and flips it there.
 * Both paths check the GL error before they flip.
 */
#include "gl/PixelReadback.h"

#include <algorithm>
#include <string>

namespace tessaly {

namespace {
constexpr int kMaxSide = 16384; // far above any renderbuffer the driver hands out
}

Status readPixelsInto(Gl& gl, int pixelWidth, int pixelHeight, PixelImage& image)
{
    // The limit also bounds the allocation: 16384 * 16384 * 4 is 2^30 bytes, which fits even a
    // 32-bit size_t. A size query that came back as 0 ends here as a failure.
    if (pixelWidth <= 0 || pixelHeight <= 0 || pixelWidth > kMaxSide || pixelHeight > kMaxSide)
        return Status::failure(
            "cannot read " + std::to_string(pixelWidth) + " x " + std::to_string(pixelHeight) + " pixels");
    const std::size_t rowBytes = std::size_t(pixelWidth) * 4;
    // Read straight into the image's own buffer when the size is the same as last time, and turn
    // it upside down in place: one frame in memory, not three. A read that fails writes nothing,
    // so the image keeps the picture it had.
    const bool sameSize
        = image.width == pixelWidth && image.height == pixelHeight && image.rgba.size() == rowBytes * pixelHeight;
    std::vector<std::uint8_t> pixels
        = sameSize ? std::move(image.rgba) : std::vector<std::uint8_t>(rowBytes * pixelHeight);
    // With an alignment of 1, row n starts at n * rowBytes, as the flip expects; an alignment of 8
    // would pad a 3 pixel row from 12 to 16 bytes.
    gl.pixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.readPixels(0, 0, pixelWidth, pixelHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // A reused buffer was moved out of the image, so a failure must put it back; with a new size
    // the image was never touched.
    if (const GLenum error = gl.getError(); error != GL_NO_ERROR) {
        if (sameSize)
            image.rgba = std::move(pixels);
        return Status::failure("glReadPixels failed with GL error " + std::to_string(error));
    }
    std::vector<std::uint8_t> row(rowBytes);
    // Rows change places from the outside in: of 5 rows, 0 and 4 swap, then 1 and 3, and row 2
    // stays.
    for (int top = 0, bottom = pixelHeight - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* a = pixels.data() + std::size_t(top) * rowBytes;
        std::uint8_t* b = pixels.data() + std::size_t(bottom) * rowBytes;
        std::copy(a, a + rowBytes, row.data());
        std::copy(b, b + rowBytes, a);
        std::copy(row.begin(), row.end(), b);
    }
    image.width = pixelWidth;
    image.height = pixelHeight;
    image.rgba = std::move(pixels);
    return {};
}

Result<PixelImage> readPixels(Gl& gl, int pixelWidth, int pixelHeight)
{
    PixelImage image;
    if (Status status = readPixelsInto(gl, pixelWidth, pixelHeight, image); !status)
        return Result<PixelImage>::failure(status.error());
    return image;
}

namespace {

// Asks whichever renderbuffer is bound, so the colour one has to be bound when this runs.
void boundRenderbufferSize(Gl& gl, GLint& width, GLint& height)
{
    gl.getRenderbufferParameteriv(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &width);
    gl.getRenderbufferParameteriv(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &height);
}

} // namespace

bool boundFramebufferSize(Gl& gl, int& width, int& height)
{
    // Zero to begin with, so a query that GL refuses without writing counts as no size.
    GLint w = 0;
    GLint h = 0;
    boundRenderbufferSize(gl, w, h);
    width = w;
    height = h;
    return w > 0 && h > 0;
}

Status readBoundFramebufferBox(Gl& gl, int x, int y, int width, int height, std::uint8_t* rgba)
{
    int frameWidth = 0;
    int frameHeight = 0;
    if (!boundFramebufferSize(gl, frameWidth, frameHeight))
        return Status::failure("no framebuffer to read");
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > frameWidth || y + height > frameHeight)
        return Status::failure("the box " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width)
            + " x " + std::to_string(height) + " is not inside the framebuffer");
    gl.pixelStorei(GL_PACK_ALIGNMENT, 1);
    // Turns a y from the top into GL's y from the bottom: in a frame 100 high, y 10 and height 20
    // give 100 - 10 - 20 = 70.
    gl.readPixels(x, frameHeight - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if (const GLenum error = gl.getError(); error != GL_NO_ERROR)
        return Status::failure("glReadPixels failed with GL error " + std::to_string(error));
    const std::size_t rowBytes = std::size_t(width) * 4;
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(rgba + std::size_t(top) * rowBytes, rgba + std::size_t(top + 1) * rowBytes,
            rgba + std::size_t(bottom) * rowBytes);
    return {};
}

Result<PixelImage> readBoundFramebuffer(Gl& gl)
{
    GLint width = 0;
    GLint height = 0;
    boundRenderbufferSize(gl, width, height);
    return readPixels(gl, width, height);
}

Status readBoundFramebufferInto(Gl& gl, PixelImage& image)
{
    GLint width = 0;
    GLint height = 0;
    boundRenderbufferSize(gl, width, height);
    return readPixelsInto(gl, width, height, image);
}

} // namespace tessaly
