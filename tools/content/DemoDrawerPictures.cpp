/*
 * Draws a set of small pictures with PngCanvas and stores their PNG bytes through the
 * ContentBuilder. addTo first collects the fixed pictures and the seven tab icons in one list and
 * writes them to the bundle folder, then walks demoBuildings() and fills in catalogue thumbnails.
 * That second step asks the builder what it already holds, so it has to run after whatever else
 * adds thumbnails under the same keys. The first failed add ends the work and is returned.
 */
#include "DemoDrawerPictures.h"

#include "ContentLayout.h"
#include "DemoBuildings.h"
#include "DemoGardenEditPictures.h"
#include "PngCanvas.h"

#include <string>
#include <utility>
#include <vector>

namespace tessaly::content {

namespace {

const Rgba kRim { 242, 207, 107 };
const Rgba kWoodLight { 120, 82, 46 };
const Rgba kWoodDark { 92, 60, 32 };

std::string filled(int width, int height, Rgba colour)
{
    PngCanvas canvas(width, height);
    canvas.fillRect(0, 0, width, height, colour);
    return canvas.png();
}

// Planks across the panel, repeated as a pattern.
std::string wallpaper()
{
    PngCanvas canvas(64, 64, kWoodDark);
    for (int y = 0; y < 64; y += 16) {
        // Each 16-pixel row holds a 14-pixel plank with a dark line above and below, so
        // neighbouring planks are parted by 2 pixels. The upright joint stands at x 0 in even rows
        // and x 32 in odd ones; four rows, an even number, keep that stagger going when the tile
        // repeats.
        canvas.fillRect(0, y + 1, 64, 14, kWoodLight);
        canvas.fillRect((y / 16 % 2) * 32, y + 1, 2, 14, kWoodDark);
    }
    return canvas.png();
}

std::string roundel(int side, Rgba rim, Rgba inside)
{
    PngCanvas canvas(side, side);
    // The radii differ by 3, which is the rim's thickness at any size: side 18 gives 8 and 5, side
    // 40 gives 19 and 16. A side below 10 would leave no inner disc.
    canvas.fillEllipse(side / 2, side / 2, side / 2 - 1, side / 2 - 1, rim);
    canvas.fillEllipse(side / 2, side / 2, side / 2 - 4, side / 2 - 4, inside);
    return canvas.png();
}

std::string tabBase(bool on)
{
    PngCanvas canvas(110, 52);
    const Rgba fill = on ? Rgba { 196, 140, 60 } : Rgba { 110, 74, 40 };
    // The rim-coloured shape goes down first and the fill covers it slightly inset. The fill
    // reaches the bottom row (11 + 41 = 52), so the rim shows at the top and sides but not along
    // the lower edge.
    canvas.fillRect(0, 8, 110, 44, kRim);
    canvas.fillEllipse(55, 26, 54, 24, kRim);
    canvas.fillRect(3, 11, 104, 41, fill);
    canvas.fillEllipse(55, 27, 51, 21, fill);
    return canvas.png();
}

// A tab's icon: a shape of its own on a disc.
std::string tabIcon(int index)
{
    const Rgba colours[] = { { 170, 120, 60 }, { 200, 70, 60 }, { 90, 160, 80 }, { 220, 180, 60 }, { 150, 150, 150 },
        { 80, 140, 200 }, { 160, 110, 190 } };
    PngCanvas canvas(44, 44);
    canvas.fillEllipse(22, 22, 21, 21, Rgba { 250, 240, 210 });
    const Rgba c = colours[index % 7];
    // The index is the position in addTo's tab name list, so reordering the names there means
    // reordering these cases. Index 0 takes the default branch.
    switch (index) {
    case 1:
        canvas.fillRect(12, 20, 20, 14, c);
        canvas.fillTriangle(8, 21, 22, 8, 36, 21, Rgba { 150, 50, 40 });
        break;
    case 2:
        canvas.fillRect(20, 24, 4, 12, Rgba { 110, 80, 50 });
        canvas.fillEllipse(22, 18, 11, 10, c);
        break;
    case 3: canvas.fillTriangle(8, 34, 22, 8, 36, 34, c); break;
    case 4:
        canvas.fillTriangle(6, 30, 22, 20, 38, 30, c);
        canvas.fillTriangle(6, 30, 22, 38, 38, 30, Rgba { 120, 120, 120 });
        break;
    case 5:
        canvas.fillRect(10, 10, 24, 24, c);
        canvas.fillRect(14, 14, 16, 16, Rgba { 250, 240, 210 });
        break;
    case 6:
        canvas.fillRect(10, 16, 24, 18, c);
        canvas.fillRect(10, 12, 24, 6, Rgba { 120, 80, 150 });
        break;
    default:
        canvas.fillEllipse(22, 24, 10, 12, c);
        canvas.fillRect(18, 8, 8, 6, c);
        break;
    }
    return canvas.png();
}

std::string star()
{
    PngCanvas canvas(28, 28);
    const Rgba gold { 255, 214, 64 };
    canvas.fillTriangle(14, 0, 18, 18, 10, 18, gold);
    canvas.fillTriangle(0, 10, 28, 10, 14, 20, gold);
    canvas.fillTriangle(14, 16, 4, 27, 10, 12, gold);
    canvas.fillTriangle(14, 16, 24, 27, 18, 12, gold);
    return canvas.png();
}

std::string lockIcon()
{
    PngCanvas canvas(24, 28);
    canvas.fillEllipse(12, 9, 8, 8, Rgba { 200, 200, 200 });
    canvas.fillEllipse(12, 9, 5, 5, Rgba { 0, 0, 0, 0 });
    // The body is drawn after the ring and covers its lower part: the ring reaches down to y 17,
    // the body starts at 12.
    canvas.fillRect(2, 12, 20, 15, Rgba { 230, 180, 60 });
    canvas.fillRect(11, 16, 3, 7, Rgba { 90, 60, 20 });
    return canvas.png();
}

std::string energyCan()
{
    PngCanvas canvas(100, 110);
    canvas.fillRect(22, 20, 56, 84, Rgba { 60, 150, 210 });
    // Both end ellipses have radius 28 around x 50, exactly the half width of the 56-pixel body,
    // so the can's sides run on without a step.
    canvas.fillEllipse(50, 20, 28, 8, Rgba { 150, 210, 240 });
    canvas.fillEllipse(50, 104, 28, 6, Rgba { 40, 110, 170 });
    canvas.fillTriangle(56, 36, 38, 66, 52, 66, Rgba { 255, 230, 80 });
    canvas.fillTriangle(48, 60, 62, 60, 44, 92, Rgba { 255, 230, 80 });
    return canvas.png();
}

// The garden seen from above, growing by one ring: the expansion tile and the bought popup.
std::string expansionPicture(int width, int height)
{
    PngCanvas canvas(width, height);
    canvas.verticalGradient(Rgba { 190, 225, 245 }, Rgba { 150, 200, 130 });
    // Two nested diamonds, each made of an upper and a lower triangle, the lower one darker; the
    // inner has half the outer's radii. At 135 x 110 the centre is (67, 61) and the radii are 54
    // and 36, so the outer spans x 13 to 121 and y 25 to 97.
    const int cx = width / 2, cy = height / 2 + 6;
    const int rx = width * 2 / 5, ry = height / 3;
    canvas.fillTriangle(cx - rx, cy, cx, cy - ry, cx + rx, cy, Rgba { 120, 180, 90 });
    canvas.fillTriangle(cx - rx, cy, cx, cy + ry, cx + rx, cy, Rgba { 100, 160, 70 });
    canvas.fillTriangle(cx - rx / 2, cy, cx, cy - ry / 2, cx + rx / 2, cy, Rgba { 90, 140, 60 });
    canvas.fillTriangle(cx - rx / 2, cy, cx, cy + ry / 2, cx + rx / 2, cy, Rgba { 80, 130, 55 });
    return canvas.png();
}

// A thumbnail's "_upgraded" form: a grander house under a gold crown.
std::string upgradedThumb()
{
    PngCanvas canvas(120, 120);
    canvas.verticalGradient(Rgba { 250, 230, 170 }, Rgba { 170, 120, 60 });
    canvas.fillRect(30, 44, 60, 46, Rgba { 200, 60, 50 });
    // The right half is painted over in a darker red, which gives the house a shaded side.
    canvas.fillRect(60, 44, 30, 46, Rgba { 150, 45, 38 });
    canvas.fillTriangle(20, 46, 60, 10, 100, 46, Rgba { 60, 110, 170 });
    canvas.fillTriangle(40, 8, 50, 24, 30, 24, kRim);
    canvas.fillTriangle(60, 2, 70, 24, 50, 24, kRim);
    canvas.fillTriangle(80, 8, 90, 24, 70, 24, kRim);
    return canvas.png();
}

} // namespace

Status DemoDrawerPictures::addTo(ContentBuilder& builder)
{
    std::vector<std::pair<std::string, std::string>> pictures = {
        { "bg_wallpaper.png", wallpaper() },
        { "image_expand_small_tile.png", expansionPicture(135, 110) },
        { "img_expand.png", expansionPicture(200, 160) },
        { "bg_image_viewer_featured_front.png", filled(135, 110, Rgba { 236, 222, 186 }) },
        { "drawer_tab_base.png", tabBase(false) },
        { "drawer_tab_base_on.png", tabBase(true) },
        { "drawer_special_badge.png", roundel(40, Rgba { 180, 40, 40 }, Rgba { 230, 80, 60 }) },
        { "drawer_star.png", star() },
        { "drawer_icon_xp.png", roundel(18, Rgba { 60, 110, 170 }, Rgba { 120, 180, 240 }) },
        { "drawer_icon_clock.png", roundel(18, Rgba { 80, 80, 80 }, Rgba { 245, 245, 245 }) },
        { "drawer_icon_coin.png", roundel(22, Rgba { 120, 120, 130 }, Rgba { 210, 210, 220 }) },
        { "drawer_icon_gold.png", roundel(22, Rgba { 180, 130, 20 }, Rgba { 255, 210, 60 }) },
        { "drawer_icon_reputation.png", roundel(24, Rgba { 150, 40, 120 }, Rgba { 230, 120, 200 }) },
        { "drawer_icon_expand.png", roundel(24, Rgba { 60, 120, 50 }, Rgba { 140, 200, 110 }) },
        { "drawer_icon_lock.png", lockIcon() },
        { "drawer_energy_can.png", energyCan() },
    };
    // The order gives each name its tabIcon shape, and the loop's bound of 7 must follow the
    // length of this list.
    const char* const tabs[] = { "artifact", "building", "decoration", "wonders", "paths", "expansion", "inventory" };
    for (int i = 0; i < 7; ++i)
        pictures.push_back({ std::string("drawer_tab_") + tabs[i] + ".png", tabIcon(i) });
    for (const auto& [name, bytes] : pictures)
        if (Status added = builder.addFile(std::string(kBundleFolder) + "/" + name, bytes); !added)
            return added;
    // Expansions and materials get a plain thumbnail only where the builder has none; other kinds
    // get none here. The "_upgraded" form is checked for each building whatever its kind.
    for (const DemoBuilding& b : demoBuildings()) {
        // The garden editor's pictures already hold the thumbnails of the pieces it can place, the
        // upgrade data those of the materials and of the buildings it upgrades.
        if ((b.kind == kExpansion || b.kind == kMaterial)
            && !builder.containsAsset(DemoGardenEditPictures::thumbKey(b.name))) {
            if (Status added = builder.addAsset(DemoGardenEditPictures::thumbKey(b.name),
                    b.kind == kExpansion ? expansionPicture(120, 120)
                                         : DemoGardenEditPictures::thumb(b.did, b.kind, ""));
                !added)
                return added;
        }
        // The same picture serves every building without one; a form that is already there is left
        // as it is.
        const std::string upgradedKey = DemoGardenEditPictures::thumbKey(std::string(b.name) + "_upgraded");
        if (builder.containsAsset(upgradedKey))
            continue;
        if (Status added = builder.addAsset(upgradedKey, upgradedThumb()); !added)
            return added;
    }
    return {};
}

} // namespace tessaly::content
