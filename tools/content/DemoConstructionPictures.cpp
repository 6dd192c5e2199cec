/*
 * Paints one badge picture in memory and files its PNG bytes in the bundle folder under the name
 * the header fixes.
 */
#include "DemoConstructionPictures.h"

#include "ContentLayout.h"
#include "PngCanvas.h"

#include <utility>

namespace tessaly::content {

std::string DemoConstructionPictures::tapToFinish()
{
    constexpr int kWidth = 120, kHeight = 72, kRadius = 14, kBody = 60;
    PngCanvas canvas(kWidth, kHeight);
    const Rgba rim { 242, 207, 107 };
    const Rgba green { 63, 154, 58 };
    // Two crossing bars leave a 14 by 14 gap at each corner, which the circles below fill.
    canvas.fillRect(kRadius, 0, kWidth - 2 * kRadius, kBody, rim);
    canvas.fillRect(0, kRadius, kWidth, kBody - 2 * kRadius, rim);
    for (const auto& [cx, cy] : { std::pair { kRadius, kRadius }, { kWidth - kRadius - 1, kRadius },
             { kRadius, kBody - kRadius - 1 }, { kWidth - kRadius - 1, kBody - kRadius - 1 } })
        canvas.fillEllipse(cx, cy, kRadius, kRadius, rim);
    // The same cross again, 3 pixels smaller on each side and painted later, so a rim 3 pixels
    // wide stays visible.
    canvas.fillRect(kRadius, 3, kWidth - 2 * kRadius, kBody - 6, green);
    canvas.fillRect(3, kRadius, kWidth - 6, kBody - 2 * kRadius, green);
    // The pointer down to the building.
    canvas.fillTriangle(kWidth / 2 - 10, kBody - 1, kWidth / 2 + 10, kBody - 1, kWidth / 2, kHeight - 1, rim);
    return canvas.png();
}

Status DemoConstructionPictures::addTo(ContentBuilder& builder)
{
    return builder.addFile(std::string(kBundleFolder) + "/" + kTapToFinish, tapToFinish());
}

} // namespace tessaly::content
