#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly::content {

struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;
};

// A small RGBA canvas for pictures drawn by code, written out as an 8-bit RGBA PNG. Drawing is
// plain coverage without smoothing, so the bytes come out the same on every run.
class PngCanvas {
public:
    PngCanvas(int width, int height, Rgba fill = { 0, 0, 0, 0 });

    int width() const { return m_width; }
    int height() const { return m_height; }

    void set(int x, int y, Rgba colour);
    // Top to bottom from `top` to `bottom`.
    void verticalGradient(Rgba top, Rgba bottom);
    void fillRect(int x, int y, int width, int height, Rgba colour);
    void fillEllipse(int centreX, int centreY, int radiusX, int radiusY, Rgba colour);
    // A rectangle with round corners of radius `radius`.
    void fillRoundedRect(int x, int y, int width, int height, int radius, Rgba colour);
    // The triangle's inside, by edge tests.
    void fillTriangle(int x0, int y0, int x1, int y1, int x2, int y2, Rgba colour);

    std::string png() const;

private:
    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_pixels; // straight RGBA rows
};

} // namespace tessaly::content
