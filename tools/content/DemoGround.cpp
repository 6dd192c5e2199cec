/*
 * Draws one ground diamond per kind, pixel by pixel, and stores each under its key in kKeys; addTo
 * stops at the first failure.
 */
#include "DemoGround.h"

#include "PngCanvas.h"

#include <cmath>

namespace tessaly::content {

std::string DemoGround::png(int kind)
{
    const Rgba fill = kind == 0 ? Rgba { 196, 168, 118, 255 } : Rgba { 96, 166, 74, 255 };
    const Rgba rim = kind == 0 ? Rgba { 150, 122, 80, 255 } : Rgba { 74, 138, 58, 255 };
    PngCanvas canvas(kWidth, kHeight);
    const float halfW = kWidth / 2.0f;
    const float halfH = kHeight / 2.0f;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Distances are taken from the pixel's centre, with each half axis as 1: x = 48, y = 0
            // gives about 0.010 + 0.979 = 0.989, a rim pixel.
            const float d = std::fabs(float(x) + 0.5f - halfW) / halfW + std::fabs(float(y) + 0.5f - halfH) / halfH;
            if (d <= 1)
                canvas.set(x, y, d > 0.93f ? rim : fill);
        }
    }
    return canvas.png();
}

Status DemoGround::addTo(ContentBuilder& builder)
{
    for (int kind = 0; kind < kKindCount; ++kind) {
        if (Status added = builder.addAsset(kKeys[kind], png(kind)); !added)
            return added;
    }
    return {};
}

} // namespace tessaly::content
