/*
 * Draws the images of the garden's top and bottom bars in code and adds them to the bundle as PNG
 * files. Each shape function paints one picture on its own PngCanvas from back to front, so a
 * later fill covers an earlier one, and returns the encoded bytes. barPictures pairs those bytes
 * with file names, and addTo hands the pairs to the builder. Sizes are fixed where barPictures
 * calls the shapes, which derive most of their coordinates from them in integer arithmetic.
 */
#include "DemoGardenBarPictures.h"

#include "ContentLayout.h"
#include "PngCanvas.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace tessaly::content {

namespace {

using BarPictures = std::vector<std::pair<std::string, std::string>>;

const Rgba kWood { 92, 58, 30 };
const Rgba kDarkWood { 58, 34, 16 };
const Rgba kGoldRim { 242, 207, 107 };

// Moves each channel a quarter of the way to 255, so the sum cannot overflow a byte: 92 becomes 92
// + 163 / 4 = 132. Alpha is kept.
Rgba lighter(Rgba colour)
{
    auto up = [](std::uint8_t v) { return std::uint8_t(v + (255 - v) / 4); };
    return { up(colour.r), up(colour.g), up(colour.b), colour.a };
}

// A rounded panel: rim, inside, and a lighter band along its top.
std::string roundedPanel(int width, int height, Rgba rim, Rgba inside)
{
    PngCanvas canvas(width, height);
    // The radius stops at 14, and at half the height for panels lower than 28, where a larger one
    // would make the height of the side strips negative.
    const int r = std::min(height / 2, 14);
    canvas.fillRect(r, 0, width - 2 * r, height, rim);
    canvas.fillRect(0, r, width, height - 2 * r, rim);
    // The extra 1 lets the far corners end on the last pixel: at width 1024, 1009 + 14 = 1023.
    for (int cx : { r, width - r - 1 })
        for (int cy : { r, height - r - 1 })
            canvas.fillEllipse(cx, cy, r, r, rim);
    canvas.fillRect(r, 3, width - 2 * r, height - 6, inside);
    canvas.fillRect(3, r, width - 6, height - 2 * r, inside);
    // The same centres with a radius 3 smaller match the 3 pixel inset of the two rectangles, so
    // the rim keeps its width round the corners.
    for (int cx : { r, width - r - 1 })
        for (int cy : { r, height - r - 1 })
            canvas.fillEllipse(cx, cy, r - 3, r - 3, inside);
    canvas.fillRect(r, 5, width - 2 * r, 2, lighter(inside));
    return canvas.png();
}

// The name ribbon: a band with folded tails.
std::string ribbon(int width, int height)
{
    PngCanvas canvas(width, height);
    const Rgba red { 178, 42, 36 }, fold { 120, 24, 20 };
    // Two triangles sharing a diagonal make up each tail. The band is drawn afterwards from 16 on
    // and hides the inner 10 pixels of a tail 26 wide.
    canvas.fillTriangle(0, 6, 26, 6, 26, height - 1, fold);
    canvas.fillTriangle(0, height - 1, 0, 6, 26, height - 1, fold);
    canvas.fillTriangle(width - 1, 6, width - 27, 6, width - 27, height - 1, fold);
    canvas.fillTriangle(width - 1, height - 1, width - 1, 6, width - 27, height - 1, fold);
    canvas.fillRect(16, 0, width - 32, height - 6, red);
    canvas.fillRect(16, 3, width - 32, 2, kGoldRim);
    // The band ends at height - 6, so 3 rows of red stay below this line, as 3 stay above the
    // upper one.
    canvas.fillRect(16, height - 11, width - 32, 2, kGoldRim);
    return canvas.png();
}

// A round button face with a symbol drawn by `symbol`.
template <class Symbol> std::string roundButton(int size, Rgba face, Symbol symbol)
{
    PngCanvas canvas(size, size);
    // The radii all follow from the centre: at size 76, c is 38, the rim 37, the face 34 and the
    // highlight 30 by 12. A size below 18 would leave the highlight no width.
    const int c = size / 2;
    canvas.fillEllipse(c, c, c - 1, c - 1, kGoldRim);
    canvas.fillEllipse(c, c, c - 4, c - 4, face);
    canvas.fillEllipse(c, c - size / 6, c - 8, size / 6, lighter(face));
    // The symbol comes last so that the highlight does not cover it, and it scales itself to the
    // size it is given.
    symbol(canvas, size);
    return canvas.png();
}

const Rgba kInk { 255, 246, 220 };

void mapSymbol(PngCanvas& canvas, int s)
{
    canvas.fillRect(s / 4, s / 3, s / 2, s / 3, kInk);
    canvas.fillEllipse(s / 2, s / 2, s / 10, s / 10, Rgba { 200, 60, 40 });
}

void hammerSymbol(PngCanvas& canvas, int s)
{
    // Multiplying before dividing keeps the fraction: at 76 the handle starts at 836 / 24 = 34 and
    // is 6 wide.
    canvas.fillRect(s * 11 / 24, s / 3, s / 12, s / 2, kInk);
    canvas.fillRect(s / 3, s / 4, s / 3, s / 8, kInk);
}

void peopleSymbol(PngCanvas& canvas, int s)
{
    canvas.fillEllipse(s * 3 / 8, s * 3 / 8, s / 10, s / 10, kInk);
    canvas.fillEllipse(s * 5 / 8, s * 3 / 8, s / 10, s / 10, kInk);
    canvas.fillEllipse(s * 3 / 8, s * 5 / 8, s / 7, s / 8, kInk);
    canvas.fillEllipse(s * 5 / 8, s * 5 / 8, s / 7, s / 8, kInk);
}

void paperSymbol(PngCanvas& canvas, int s)
{
    canvas.fillRect(s / 3, s / 4, s / 3, s / 2, kInk);
    // At 64 the lines fall at 21, 27, 33 and 40, inside a sheet that spans 16 to 48.
    for (int i = 0; i < 4; ++i)
        canvas.fillRect(s * 3 / 8, s / 3 + i * s / 10, s / 4, 2, Rgba { 90, 70, 50 });
}

void vaseSymbol(PngCanvas& canvas, int s)
{
    canvas.fillEllipse(s / 2, s * 9 / 16, s / 6, s / 5, kInk);
    // The neck runs into the body so that no gap shows: at 64 it covers 16 to 26, and the body
    // begins at 24.
    canvas.fillRect(s * 7 / 16, s / 4, s / 8, s / 6, kInk);
}

void chestSymbol(PngCanvas& canvas, int s)
{
    canvas.fillRect(s / 4, s * 3 / 8, s / 2, s / 3, kInk);
    canvas.fillRect(s / 4, s * 3 / 8, s / 2, s / 16, Rgba { 120, 80, 40 });
    canvas.fillRect(s * 15 / 32, s / 2, s / 16, s / 10, Rgba { 120, 80, 40 });
}

void letterSymbol(PngCanvas& canvas, int s)
{
    canvas.fillRect(s / 4, s / 3, s / 2, s / 3, kInk);
    canvas.fillTriangle(s / 4, s / 3, s * 3 / 4, s / 3, s / 2, s / 2, Rgba { 180, 150, 110 });
}

void arrowSymbol(PngCanvas& canvas, int s)
{
    // The tip points left, and the shaft starts at the base of the head, s / 2.
    canvas.fillTriangle(s / 4, s / 2, s / 2, s / 4, s / 2, s * 3 / 4, kInk);
    canvas.fillRect(s / 2, s * 7 / 16, s / 4, s / 8, kInk);
}

void plusSymbol(PngCanvas& canvas, int s)
{
    canvas.fillRect(s / 4, s * 7 / 16, s / 2, s / 8, kInk);
    canvas.fillRect(s * 7 / 16, s / 4, s / 8, s / 2, kInk);
}

// The more-games button: a gold-rimmed pill holding a fan of three game tiles.
std::string moreGamesPicture(int width, int height)
{
    PngCanvas canvas(width, height);
    canvas.fillRoundedRect(0, 0, width, height, height / 2, kGoldRim);
    canvas.fillRoundedRect(2, 2, width - 4, height - 4, height / 2 - 2, Rgba { 140, 50, 120 });
    canvas.fillRoundedRect(4, 3, width - 8, height / 3, height / 6, Rgba { 175, 90, 155 });
    const Rgba tiles[] = { { 70, 160, 220 }, { 250, 200, 60 }, { 90, 190, 100 } };
    const int tile = height - 12;
    const int gap = 3;
    const int left = (width - 3 * tile - 2 * gap) / 2;
    for (int i = 0; i < 3; ++i) {
        const int x = left + i * (tile + gap);
        // The middle tile is raised: its y is 4, against 7 for the other two.
        const int y = 6 + (i == 1 ? -2 : 1);
        canvas.fillRoundedRect(x - 1, y - 1, tile + 2, tile + 2, 4, kInk);
        canvas.fillRoundedRect(x, y, tile, tile, 3, tiles[i]);
        canvas.fillEllipse(x + tile / 2, y + tile / 2, tile / 5, tile / 5, kInk);
    }
    return canvas.png();
}

// The message badge: a red pill, one digit wide or two.
std::string messageBadge(int width, int height)
{
    PngCanvas canvas(width, height);
    const int r = height / 2;
    // At 26 by 26 this rectangle has no width, and the two end circles, one pixel apart, form the
    // disc; at 38 it bridges 12 pixels.
    canvas.fillRect(r, 0, width - 2 * r, height, Rgba { 255, 255, 255 });
    canvas.fillEllipse(r, r, r, r, Rgba { 255, 255, 255 });
    canvas.fillEllipse(width - r - 1, r, r, r, Rgba { 255, 255, 255 });
    // The red repeats the shape 2 pixels smaller, which leaves the white as an outline.
    canvas.fillRect(r, 2, width - 2 * r, height - 4, Rgba { 210, 40, 30 });
    canvas.fillEllipse(r, r, r - 2, r - 2, Rgba { 210, 40, 30 });
    canvas.fillEllipse(width - r - 1, r, r - 2, r - 2, Rgba { 210, 40, 30 });
    return canvas.png();
}

BarPictures barPictures()
{
    BarPictures all;
    all.emplace_back("isohud_top_back.png", roundedPanel(1024, 48, kDarkWood, Rgba { 92, 58, 30, 235 }));
    all.emplace_back("isohud_counter.png", roundedPanel(120, 32, kDarkWood, Rgba { 40, 24, 12, 220 }));
    all.emplace_back("isohud_ribbon.png", ribbon(300, 40));
    all.emplace_back("isohud_bottom_back.png", roundedPanel(1024, 40, kDarkWood, Rgba { 92, 58, 30, 220 }));
    all.emplace_back("isohud_adventure.png", roundButton(76, Rgba { 40, 120, 170 }, mapSymbol));
    all.emplace_back("isohud_build.png", roundButton(76, Rgba { 200, 110, 40 }, hammerSymbol));
    all.emplace_back("isohud_social.png", roundButton(64, Rgba { 60, 140, 70 }, peopleSymbol));
    all.emplace_back("isohud_news.png", roundButton(64, Rgba { 150, 120, 80 }, paperSymbol));
    all.emplace_back("isohud_collection.png", roundButton(64, Rgba { 120, 80, 150 }, vaseSymbol));
    all.emplace_back("isohud_inventory.png", roundButton(64, Rgba { 140, 90, 50 }, chestSymbol));
    all.emplace_back("isohud_message.png", roundButton(64, Rgba { 60, 100, 170 }, letterSymbol));
    all.emplace_back("isohud_back.png", roundButton(76, Rgba { 170, 50, 40 }, arrowSymbol));
    all.emplace_back("isohud_plus.png", roundButton(26, Rgba { 60, 150, 60 }, plusSymbol));
    all.emplace_back("isohud_moregames.png", moreGamesPicture(56, 30));
    all.emplace_back("icon_messageNotification.png", messageBadge(26, 26));
    all.emplace_back("icon_messageNotification2.png", messageBadge(38, 26));
    return all;
}

} // namespace

Status DemoGardenBarPictures::addTo(ContentBuilder& builder)
{
    const std::string folder = std::string(kBundleFolder) + "/";
    // The returned vector lives until the loop ends, so the references into it stay valid. The
    // first failure ends the loop, and the pictures after it are not added.
    for (const auto& [name, bytes] : barPictures())
        if (Status added = builder.addFile(folder + name, bytes); !added)
            return added;
    return {};
}

} // namespace tessaly::content
