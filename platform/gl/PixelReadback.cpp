#include "gl/PixelReadback.h"

#include <string>

namespace tessaly {

namespace {
constexpr int kMaxSide = 16384; // far above any renderbuffer the driver hands out
}

Result<PixelImage> readPixels(Gl& gl, int pixelWidth, int pixelHeight)
{
    using R = Result<PixelImage>;
    if (pixelWidth <= 0 || pixelHeight <= 0 || pixelWidth > kMaxSide || pixelHeight > kMaxSide)
        return R::failure(
            "cannot read " + std::to_string(pixelWidth) + " x " + std::to_string(pixelHeight) + " pixels");
    PixelImage image;
    image.width = pixelWidth;
    image.height = pixelHeight;
    const std::size_t rowBytes = std::size_t(pixelWidth) * 4;
    std::vector<std::uint8_t> bottomUp(rowBytes * pixelHeight);
    gl.pixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.readPixels(0, 0, pixelWidth, pixelHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    if (const GLenum error = gl.getError(); error != GL_NO_ERROR)
        return R::failure("glReadPixels failed with GL error " + std::to_string(error));
    image.rgba.resize(bottomUp.size());
    for (int y = 0; y < pixelHeight; ++y) {
        const std::uint8_t* from = bottomUp.data() + std::size_t(pixelHeight - 1 - y) * rowBytes;
        std::copy(from, from + rowBytes, image.rgba.data() + std::size_t(y) * rowBytes);
    }
    return image;
}

Result<PixelImage> readBoundFramebuffer(Gl& gl)
{
    GLint width = 0;
    GLint height = 0;
    gl.getRenderbufferParameteriv(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &width);
    gl.getRenderbufferParameteriv(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &height);
    return readPixels(gl, width, height);
}

} // namespace tessaly
