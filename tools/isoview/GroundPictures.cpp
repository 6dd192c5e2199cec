#include "GroundPictures.h"

#include "Picture.h"

#include <cmath>

namespace tessaly::isoview {

std::vector<std::uint8_t> GroundPictures::png(int kind)
{
    using bldtool::Colour;
    const Colour fill = kind == 0 ? Colour { 196, 168, 118, 255 } : Colour { 96, 166, 74, 255 };
    const Colour rim = kind == 0 ? Colour { 150, 122, 80, 255 } : Colour { 74, 138, 58, 255 };
    bldtool::Picture picture(kWidth, kHeight);
    const float halfW = kWidth / 2.0f;
    const float halfH = kHeight / 2.0f;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float d = std::fabs(float(x) + 0.5f - halfW) / halfW + std::fabs(float(y) + 0.5f - halfH) / halfH;
            if (d <= 1)
                picture.set(x, y, d > 0.93f ? rim : fill);
        }
    }
    auto bytes = picture.encodePNG();
    return bytes ? std::move(bytes.value()) : std::vector<std::uint8_t> {};
}

} // namespace tessaly::isoview
