/*
 * Draws simple shapes into an RGBA buffer in memory and packs the result as a PNG with zlib. The
 * shape routines end in set(), which drops points outside the canvas and replaces pixels without
 * blending, so a later shape covers an earlier one. png() filters and compresses the rows and
 * wraps them in chunks; it leaves the canvas unchanged, so drawing can go on afterwards.
 */
#include "PngCanvas.h"

#include <zlib.h>

#include <algorithm>
#include <utility>

namespace tessaly::content {

namespace {

// PNG stores its numbers with the highest byte first, whatever the machine's own order: 1024
// becomes 00 00 04 00.
void putBigEndian(std::string& out, std::uint32_t value)
{
    out.push_back(static_cast<char>(value >> 24));
    out.push_back(static_cast<char>(value >> 16));
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value));
}

// The length field counts only the data, while the checksum covers the type and the data, hence
// the joined body. The type must have four characters. Empty data, as for IEND, gives length 0 and
// a checksum over the type alone.
void putChunk(std::string& out, const char* type, const std::string& data)
{
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    putBigEndian(out,
        static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

} // namespace

PngCanvas::PngCanvas(int width, int height, Rgba fill)
    : m_width(width)
    , m_height(height)
    , m_pixels(static_cast<std::size_t>(width) * height * 4)
{
    fillRect(0, 0, width, height, fill);
}

// Writes the alpha as well, so a colour with alpha 0 cuts a transparent hole into what was drawn
// before.
void PngCanvas::set(int x, int y, Rgba colour)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    // Rows lie one after another, four bytes a pixel: on a canvas 10 wide, point 3,2 starts at
    // byte 92.
    std::uint8_t* p = m_pixels.data() + (static_cast<std::size_t>(y) * m_width + x) * 4;
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = colour.a;
}

void PngCanvas::verticalGradient(Rgba top, Rgba bottom)
{
    for (int y = 0; y < m_height; ++y) {
        // Runs from 0 in the first row to 255 in the last, so both end colours are met exactly. A
        // single row takes the top colour and avoids a division by zero.
        const int t = m_height > 1 ? y * 255 / (m_height - 1) : 0;
        auto mix
            = [t](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>((a * (255 - t) + b * t) / 255); };
        fillRect(0, y, m_width, 1,
            { mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), mix(top.a, bottom.a) });
    }
}

// The right and bottom ends are exclusive, and a width or height of zero or less paints nothing.
void PngCanvas::fillRect(int x, int y, int width, int height, Rgba colour)
{
    for (int row = std::max(0, y); row < std::min(m_height, y + height); ++row) {
        for (int column = std::max(0, x); column < std::min(m_width, x + width); ++column)
            set(column, row, colour);
    }
}

// Two crossing bands leave the four corners open, and a disc fills each. The extra -1 on the far
// side is there because a disc includes its centre pixel: for x 0, width 20 and radius 5 the
// centres are 5 and 14, and the right disc ends at 19.
void PngCanvas::fillRoundedRect(int x, int y, int width, int height, int radius, Rgba colour)
{
    const int r = radius;
    fillRect(x + r, y, width - 2 * r, height, colour);
    fillRect(x, y + r, width, height - 2 * r, colour);
    for (const auto& [cx, cy] : { std::pair { x + r, y + r }, std::pair { x + width - r - 1, y + r },
             std::pair { x + r, y + height - r - 1 }, std::pair { x + width - r - 1, y + height - r - 1 } })
        fillEllipse(cx, cy, r, r, colour);
}

// Covers 2 * radius + 1 pixels each way: centre 16 with radius 15 reaches from 1 to 31.
void PngCanvas::fillEllipse(int centreX, int centreY, int radiusX, int radiusY, Rgba colour)
{
    if (radiusX <= 0 || radiusY <= 0)
        return;
    for (int y = -radiusY; y <= radiusY; ++y) {
        for (int x = -radiusX; x <= radiusX; ++x) {
            // The ellipse equation multiplied out by both squared radii, which keeps it in whole
            // numbers; 1LL comes first so the products are formed in 64 bits.
            const long long lhs = 1LL * x * x * radiusY * radiusY + 1LL * y * y * radiusX * radiusX;
            if (lhs <= 1LL * radiusX * radiusX * radiusY * radiusY)
                set(centreX + x, centreY + y, colour);
        }
    }
}

void PngCanvas::fillTriangle(int x0, int y0, int x1, int y1, int x2, int y2, Rgba colour)
{
    auto edge = [](int ax, int ay, int bx, int by, int px, int py) {
        return 1LL * (bx - ax) * (py - ay) - 1LL * (by - ay) * (px - ax);
    };
    const int minX = std::max(0, std::min({ x0, x1, x2 }));
    const int maxX = std::min(m_width - 1, std::max({ x0, x1, x2 }));
    const int minY = std::max(0, std::min({ y0, y1, y2 }));
    const int maxY = std::min(m_height - 1, std::max({ y0, y1, y2 }));
    for (int y = minY; y <= maxY; ++y) {
        for (int x = minX; x <= maxX; ++x) {
            const long long a = edge(x0, y0, x1, y1, x, y);
            const long long b = edge(x1, y1, x2, y2, x, y);
            const long long c = edge(x2, y2, x0, y0, x, y);
            // Accepts either sign, so the corners may be given in either turning direction. Zero
            // counts as inside, so two triangles with a common edge both paint it.
            if ((a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0))
                set(x, y, colour);
        }
    }
}

std::string PngCanvas::png() const
{
    // Every row with the "Sub" filter: flat areas become runs of zeros.
    const std::size_t stride = static_cast<std::size_t>(m_width) * 4;
    std::string raw;
    // One extra byte a row for the filter type that precedes its pixels.
    raw.reserve((stride + 1) * m_height);
    for (int y = 0; y < m_height; ++y) {
        const std::uint8_t* row = m_pixels.data() + y * stride;
        raw.push_back(1);
        // Subtracts the same channel of the pixel to the left; the first pixel has none and is
        // stored as it is. The difference wraps at 256: 10 after 250 is stored as 16.
        for (std::size_t i = 0; i < stride; ++i)
            raw.push_back(static_cast<char>(row[i] - (i >= 4 ? row[i - 4] : 0)));
    }
    // Goes in as the buffer's capacity and comes back from compress2() as the length used, so the
    // resize has to follow the call.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
        static_cast<uLong>(raw.size()), 9);
    packed.resize(packedSize);

    std::string header;
    putBigEndian(header, static_cast<std::uint32_t>(m_width));
    putBigEndian(header, static_cast<std::uint32_t>(m_height));
    // The explicit length 5 is needed because the text contains zero bytes, which would otherwise
    // end it early.
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, no filter method, no interlace

    // The fixed PNG signature; IHDR has to come first after it and IEND last.
    std::string out("\x89PNG\r\n\x1a\n", 8);
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", packed);
    putChunk(out, "IEND", {});
    return out;
}

} // namespace tessaly::content
