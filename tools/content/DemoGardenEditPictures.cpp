/*
 * Draws a thumbnail for demo buildings and the grey look of a disabled button. addTo puts the
 * button into the bundle as a file and the thumbnails in as assets under thumbKey. thumb prefers
 * the building's own art and otherwise draws a simple shape chosen by kind and coloured by tint.
 */
#include "DemoGardenEditPictures.h"

#include "ContentLayout.h"
#include "DemoBuildingArt.h"
#include "DemoBuildings.h"
#include "PngCanvas.h"

#include <algorithm>
#include <utility>

namespace tessaly::content {

namespace {

// The fallback shapes in thumb use literal coordinates made for 120, such as the centre at 60, so
// they must change with it.
constexpr int kSide = 120;

// A colour of its own for each building, from its did.
Rgba tint(int did)
{
    // For a did of zero or more each channel lies between 90 and 229: did 10 gives 180, 200, 100.
    // Dids that differ by a multiple of 140 share a colour.
    return Rgba { std::uint8_t(90 + (did * 37) % 140), std::uint8_t(90 + (did * 53) % 140),
        std::uint8_t(90 + (did * 71) % 140) };
}

} // namespace

std::string DemoGardenEditPictures::thumbKey(std::string_view imagePath)
{
    return "Buildings/" + std::string(imagePath) + "/thumb.png";
}

std::string DemoGardenEditPictures::thumb(int did, int kind, std::string_view name)
{
    PngCanvas canvas(kSide, kSide);
    canvas.verticalGradient(Rgba { 190, 225, 245 }, Rgba { 120, 180, 110 });
    // The building as the garden draws it, scaled to fit and standing on the tile's bottom.
    if (auto art = name.empty() ? Result<bldtool::Picture>::failure("") : DemoBuildingArt::picture(name)) {
        constexpr int kRoom = kSide - 12;
        // Art is shrunk but never enlarged: 216 by 160 gives min(0.5, 0.675) = 0.5, so 108 by 80
        // at left 6, top 34.
        const double scale
            = std::min(1.0, std::min(double(kRoom) / double(art->width), double(kRoom) / double(art->height)));
        const int w = int(art->width * scale), h = int(art->height * scale);
        const int left = (kSide - w) / 2, top = kSide - 6 - h;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const auto c = art->at(std::uint32_t(x / scale), std::uint32_t(y / scale));
                // Pixels are either copied as opaque or skipped, so the gradient shows through
                // where alpha is under 128.
                if (c[3] >= 128)
                    canvas.set(left + x, top + y, Rgba { c[0], c[1], c[2] });
            }
        }
        return canvas.png();
    }
    // The ground diamond the building stands on.
    canvas.fillTriangle(10, 84, 60, 60, 110, 84, Rgba { 200, 170, 120 });
    canvas.fillTriangle(10, 84, 60, 108, 110, 84, Rgba { 170, 140, 95 });
    const Rgba body = tint(did);
    const Rgba shade { std::uint8_t(body.r * 3 / 4), std::uint8_t(body.g * 3 / 4), std::uint8_t(body.b * 3 / 4) };
    switch (kind) {
    case kWonder:
        canvas.fillTriangle(24, 82, 60, 14, 96, 82, body);
        canvas.fillTriangle(60, 14, 96, 82, 60, 92, shade);
        break;
    case kPath:
        // Smaller than the ground diamond, so a border of ground stays visible round the path.
        canvas.fillTriangle(22, 84, 60, 66, 98, 84, Rgba { 150, 150, 150 });
        canvas.fillTriangle(22, 84, 60, 102, 98, 84, Rgba { 120, 120, 120 });
        break;
    case kDecoration:
        canvas.fillRect(56, 54, 8, 30, Rgba { 110, 80, 50 });
        canvas.fillEllipse(60, 44, 28, 24, body);
        break;
    default:
        // Kinds without a case of their own become a house: walls, a shaded right half, and a roof
        // that overlaps the top of the walls by 2 pixels.
        canvas.fillRect(30, 44, 60, 40, body);
        canvas.fillRect(60, 44, 30, 40, shade);
        canvas.fillTriangle(24, 46, 60, 18, 96, 46, Rgba { 160, 60, 50 });
        break;
    }
    return canvas.png();
}

std::string DemoGardenEditPictures::disabledButton()
{
    // Grey with rounded corners, drawn at the popover buttons' size.
    constexpr int kWidth = 68, kHeight = 56, kRadius = 12;
    PngCanvas canvas(kWidth, kHeight);
    const Rgba grey { 128, 128, 128 };
    canvas.fillRect(kRadius, 0, kWidth - 2 * kRadius, kHeight, grey);
    canvas.fillRect(0, kRadius, kWidth, kHeight - 2 * kRadius, grey);
    for (const auto& [cx, cy] : { std::pair { kRadius, kRadius }, { kWidth - kRadius - 1, kRadius },
             { kRadius, kHeight - kRadius - 1 }, { kWidth - kRadius - 1, kHeight - kRadius - 1 } })
        canvas.fillEllipse(cx, cy, kRadius, kRadius, grey);
    return canvas.png();
}

Status DemoGardenEditPictures::addTo(ContentBuilder& builder)
{
    if (Status added = builder.addFile(std::string(kBundleFolder) + "/" + kDisabledButton, disabledButton()); !added)
        return added;
    for (const DemoBuilding& b : demoBuildings()) {
        // These kinds get no thumbnail, so nothing is stored under their thumbKey here.
        if (b.kind == kExpansion || b.kind == kMaterial || b.kind == kTimeCrystal)
            continue;
        // The building's name serves both as the image path in the key and as the name its art is
        // looked up by.
        if (Status added = builder.addAsset(thumbKey(b.name), thumb(b.did, b.kind, b.name)); !added)
            return added;
    }
    return {};
}

} // namespace tessaly::content
