#include "gl/Gl.h"

#include <algorithm>
#include <vector>

namespace tessaly {

GLuint Gl::sharedElementBuffer()
{
    if (m_sharedElementBuffer == 0)
        genBuffers(1, &m_sharedElementBuffer);
    return m_sharedElementBuffer;
}

void Gl::setOpaqueCore(GLuint texture, const OpaqueCore* core)
{
    ++m_opaqueCoreChanges;
    if (core)
        m_opaqueCores[texture] = *core;
    else
        m_opaqueCores.erase(texture);
}

void Gl::rememberOpaqueCore(GLuint texture, const void* texels, int width, int height, int bytesPerPixel)
{
    OpaqueCore core;
    const bool found = findOpaqueCore(static_cast<const std::uint8_t*>(texels), width, height, bytesPerPixel, core);
    setOpaqueCore(texture, found ? &core : nullptr);
}

const Gl::OpaqueCore* Gl::opaqueCore(GLuint texture) const
{
    auto it = m_opaqueCores.find(texture);
    return it == m_opaqueCores.end() ? nullptr : &it->second;
}

void Gl::forgetOpaqueCores(GLsizei n, const GLuint* textures)
{
    if (m_opaqueCores.empty())
        return;
    ++m_opaqueCoreChanges;
    for (GLsizei i = 0; i < n; ++i)
        m_opaqueCores.erase(textures[i]);
}

bool findOpaqueCore(const std::uint8_t* texels, int width, int height, int bytesPerPixel, Gl::OpaqueCore& core)
{
    if (!texels || width <= 0 || height <= 0 || (bytesPerPixel != 4 && bytesPerPixel != 2))
        return false;
    // Row by row, the run of opaque texels above each column ends at this row; the largest
    // rectangle under that skyline, by a stack of rising heights, is the largest so far.
    std::vector<int> heights(std::size_t(width) + 1, 0); // a zero at the end empties the stack
    std::vector<int> stack;
    stack.reserve(std::size_t(width) + 1);
    long bestArea = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = texels + std::size_t(y) * std::size_t(width) * std::size_t(bytesPerPixel);
        for (int x = 0; x < width; ++x) {
            // 4-4-4-4 texels are 16-bit words in the machine's order, alpha in the low nibble.
            const bool opaque = bytesPerPixel == 4
                ? row[std::size_t(x) * 4 + 3] == 255
                : (std::uint16_t(row[std::size_t(x) * 2] | row[std::size_t(x) * 2 + 1] << 8) & 0xf) == 0xf;
            heights[std::size_t(x)] = opaque ? heights[std::size_t(x)] + 1 : 0;
        }
        stack.clear();
        for (int x = 0; x <= width; ++x) {
            while (!stack.empty() && heights[std::size_t(stack.back())] >= heights[std::size_t(x)]) {
                const int h = heights[std::size_t(stack.back())];
                stack.pop_back();
                const int left = stack.empty() ? 0 : stack.back() + 1;
                const long area = long(h) * long(x - left);
                if (area > bestArea) {
                    bestArea = area;
                    core = Gl::OpaqueCore { left, y + 1 - h, x, y + 1, width, height };
                }
            }
            stack.push_back(x);
        }
    }
    return bestArea > 0;
}

} // namespace tessaly
