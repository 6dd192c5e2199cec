#pragma once

#include "foundation/Result.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tessaly::bldtool {

using Colour = std::array<std::uint8_t, 4>; // R, G, B, A (straight alpha)

// A plain RGBA picture that art is drawn into by code (or read from a PNG) before it is encoded.
struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba; // straight alpha, top row first

    Picture() = default;
    Picture(std::uint32_t w, std::uint32_t h, Colour fill = { 0, 0, 0, 0 });

    Colour at(std::uint32_t x, std::uint32_t y) const;
    void set(int x, int y, Colour c); // ignores pixels outside the picture

    void fillRect(int x, int y, int w, int h, Colour c);
    void fillCircle(int cx, int cy, int r, Colour c);
    // Linear blend from `from` to `to` across the rect, left to right or top to bottom.
    void gradient(int x, int y, int w, int h, Colour from, Colour to, bool vertical);
    // Copies `source` with its top-left at (x, y), replacing pixels.
    void paste(const Picture& source, int x, int y);

    // PNG through libpng's writer (8-bit RGBA, not interlaced) and back.
    Result<std::vector<std::uint8_t>> encodePNG() const;
    static Result<Picture> decodePNG(const std::vector<std::uint8_t>& bytes);
    static Result<Picture> readPNGFile(const std::string& path);
    // GIF with a global colour map whose entry 0 is transparent (alpha below 128 becomes index 0).
    Result<std::vector<std::uint8_t>> encodeGIF(bool interlaced = false) const;
};

// Up to 255 opaque colours plus the transparent entry 0; more colours fall back to a fixed cube.
class Palette {
public:
    // Builds a palette for the colours of all pictures (pixels with alpha 0 are transparent).
    explicit Palette(const std::vector<const Picture*>& pictures);
    std::uint8_t indexOf(Colour c) const;
    const std::vector<Colour>& entries() const { return m_entries; } // 256 entries, [0] transparent

private:
    std::vector<Colour> m_entries;
    std::vector<std::uint32_t> m_exact; // sorted rgb keys when exact
    std::vector<std::uint8_t> m_exactIndex;
    bool m_cube = false;
};

} // namespace tessaly::bldtool
