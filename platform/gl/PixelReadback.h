#pragma once

#include "foundation/Result.h"
#include "gl/Gl.h"

#include <cstdint>
#include <vector>

namespace tessaly {

// RGBA pixels read back from a framebuffer, top row first (GL's rows come bottom first).
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    const std::uint8_t* pixel(int x, int y) const { return rgba.data() + (std::size_t(y) * width + x) * 4; }
};

// Reads the bound framebuffer. The size is the framebuffer's own size in pixels, not the size in
// points of the view showing it: on a screen with a scale of 2 a point size would read a quarter.
Result<PixelImage> readPixels(Gl& gl, int pixelWidth, int pixelHeight);
// Reads the whole bound framebuffer, taking its pixel size from the bound colour renderbuffer.
Result<PixelImage> readBoundFramebuffer(Gl& gl);
// The same into an image kept between reads, whose buffer is reused; on a failure the image keeps
// the picture it had.
Status readPixelsInto(Gl& gl, int pixelWidth, int pixelHeight, PixelImage& image);
Status readBoundFramebufferInto(Gl& gl, PixelImage& image);
// The bound colour renderbuffer's size in pixels; false when none is bound.
bool boundFramebufferSize(Gl& gl, int& width, int& height);
// A box of the bound framebuffer (x, y from its top left, in pixels) into `rgba`, width * height * 4
// bytes, top row first: a part of the picture read where it is, with no copy of the whole.
Status readBoundFramebufferBox(Gl& gl, int x, int y, int width, int height, std::uint8_t* rgba);

} // namespace tessaly
