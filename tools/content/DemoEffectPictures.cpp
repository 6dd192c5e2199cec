/*
 * Draws bar frames and fills, icons, loading screens, badges and two frame sequences, and writes
 * them as PNG files into the bundle folder. pictures() is the one table of file names and drawing
 * parameters: it calls the small drawing functions and returns name and bytes in pairs, which
 * addTo passes to the builder until one fails. Sizes are parameters where a picture exists in
 * several resolutions, so the variants keep the same composition.
 */
#include "DemoEffectPictures.h"

#include "ContentLayout.h"
#include "PngCanvas.h"

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace tessaly::content {

namespace {

using Pictures = std::vector<std::pair<std::string, std::string>>;

// Blends from a (t = 0) to b (t = 1), alpha included. The bytes are promoted to int before
// subtracting, so a falling channel works: 185 towards 60 at 0.2 gives 160. t must stay within 0
// to 1, or a channel can leave the byte range and wrap.
Rgba mix(Rgba a, Rgba b, double t)
{
    auto lerp = [t](std::uint8_t x, std::uint8_t y) { return std::uint8_t(std::lround(x + (y - x) * t)); };
    return { lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a) };
}

// A rounded bar frame: dark rim, lighter inside.
std::string barBase(int width, int height, Rgba rim, Rgba inside)
{
    PngCanvas canvas(width, height);
    // The half height is the radius of the round ends. For 220 x 34 it is 17: the straight part
    // covers x 17 to 202, and the caps are centred at 17 and 202. The extra -1 keeps the right cap
    // inside the last column, 219. The inside repeats the shape 4 pixels smaller.
    const int r = height / 2;
    canvas.fillRect(r, 0, width - 2 * r, height, rim);
    canvas.fillEllipse(r, r, r, r, rim);
    canvas.fillEllipse(width - r - 1, r, r, r, rim);
    canvas.fillRect(r, 4, width - 2 * r, height - 8, inside);
    canvas.fillEllipse(r, r, r - 4, r - 4, inside);
    canvas.fillEllipse(width - r - 1, r, r - 4, r - 4, inside);
    return canvas.png();
}

// A fill strip with a highlight along its top.
std::string barFill(int width, int height, Rgba colour)
{
    PngCanvas canvas(width, height);
    // Rows 4 to height - 5 are filled, matching the 4-pixel rim of barBase, so a fill has to be as
    // high as its frame. The colour darkens downwards: at height 34 the blend runs from about 0.06
    // in row 4 to 0.43 in row 29.
    for (int y = 4; y < height - 4; ++y)
        canvas.fillRect(2, y, width - 4, 1, mix(colour, Rgba { 60, 30, 10 }, double(y) / height * 0.5));
    canvas.fillRect(4, 6, width - 8, 3, mix(colour, Rgba { 255, 255, 255 }, 0.5));
    return canvas.png();
}

std::string coinIcon(Rgba face, Rgba rim)
{
    PngCanvas canvas(28, 28);
    canvas.fillEllipse(14, 14, 13, 13, rim);
    canvas.fillEllipse(14, 14, 10, 10, face);
    canvas.fillRect(12, 8, 4, 12, rim);
    return canvas.png();
}

std::string boltIcon()
{
    PngCanvas canvas(28, 28);
    canvas.fillTriangle(16, 1, 5, 16, 15, 16, Rgba { 250, 210, 40 });
    canvas.fillTriangle(13, 12, 23, 12, 11, 27, Rgba { 250, 210, 40 });
    return canvas.png();
}

std::string starIcon(Rgba colour)
{
    PngCanvas canvas(28, 28);
    canvas.fillTriangle(14, 1, 5, 25, 23, 25, colour);
    canvas.fillTriangle(1, 10, 27, 10, 14, 20, colour);
    return canvas.png();
}

std::string laurelIcon()
{
    PngCanvas canvas(28, 28);
    // Five pairs of leaves climb from y 22 to y 6, mirrored about x 14; each step moves a pair one
    // pixel inwards, so the two branches lean together at the top.
    for (int i = 0; i < 5; ++i) {
        canvas.fillEllipse(7 + i, 22 - i * 4, 4, 3, Rgba { 60, 150, 60 });
        canvas.fillEllipse(21 - i, 22 - i * 4, 4, 3, Rgba { 60, 150, 60 });
    }
    canvas.fillEllipse(14, 14, 5, 5, Rgba { 240, 200, 70 });
    return canvas.png();
}

// The loading picture: sky, a sun, layered hills and a little pavilion; `tint` tells the
// regional variants apart.
std::string loadingPicture(int width, int height, Rgba tint)
{
    PngCanvas canvas(width, height);
    // The tint enters only the sky's upper colour, at a fifth of its strength: the red tint turns
    // { 120, 185, 235 } into { 142, 160, 200 }. Everything below is painted over the sky from back
    // to front, so the order matters.
    canvas.verticalGradient(mix(Rgba { 120, 185, 235 }, tint, 0.2), Rgba { 250, 225, 170 });
    canvas.fillEllipse(width * 3 / 4, height / 4, height / 10, height / 10, Rgba { 255, 236, 150 });
    canvas.fillEllipse(width / 4, height * 3 / 4, width / 2, height / 4, Rgba { 110, 170, 90 });
    canvas.fillEllipse(width * 3 / 4, height * 4 / 5, width / 2, height / 4, Rgba { 80, 145, 70 });
    canvas.fillRect(0, height * 7 / 8, width, height / 8, Rgba { 70, 120, 60 });
    // The pavilion is measured from its floor line. At 1152 x 768 that is y 480, with walls up to
    // 384 and the roof's tip at 288; at 576 x 384 each value is half of that.
    const int cx = width / 2, base = height * 5 / 8;
    const int w = width / 8;
    canvas.fillRect(cx - w / 2, base - height / 8, w, height / 8, Rgba { 200, 70, 50 });
    canvas.fillTriangle(
        cx - w, base - height / 8, cx, base - height / 4, cx + w, base - height / 8, Rgba { 60, 60, 80 });
    canvas.fillRect(cx - w / 8, base - height / 16, w / 4, height / 16, Rgba { 90, 50, 30 });
    canvas.fillRect(cx - w * 3 / 4, base, w * 3 / 2, height / 40, Rgba { 150, 130, 110 });
    return canvas.png();
}

std::string badge(int size)
{
    PngCanvas canvas(size, size);
    canvas.fillEllipse(size / 2, size / 2, size / 2 - 1, size / 2 - 1, Rgba { 200, 150, 40 });
    canvas.fillEllipse(size / 2, size / 2, size * 2 / 5, size * 2 / 5, Rgba { 250, 215, 90 });
    canvas.fillTriangle(size / 2, size / 5, size / 4, size * 3 / 4, size * 3 / 4, size * 3 / 4, Rgba { 200, 60, 40 });
    return canvas.png();
}

// One frame of a looping sequence: petals (or sparks) turned by the frame's share of a circle.
std::string burstFrame(int size, int frame, int frames, Rgba colour, int rays)
{
    PngCanvas canvas(size, size);
    const double turn = 2 * std::numbers::pi * frame / frames;
    // The spread starts at half, is fullest in the middle of the sequence and falls back towards
    // half, so the loop's end meets its start. At size 120 the petals sit 18 pixels from the
    // centre in frame 0 and about 36 in frame 7 of 15.
    const double grow = 0.5 + 0.5 * std::sin(std::numbers::pi * frame / frames);
    const int c = size / 2;
    for (int i = 0; i < rays; ++i) {
        // The whole sequence turns the rays by a third of a circle. With six rays that is two ray
        // spacings, so the first frame follows the last without a jump.
        const double a = turn / 3 + 2 * std::numbers::pi * i / rays;
        const int x = c + int(std::lround(std::cos(a) * size * 0.3 * grow));
        const int y = c + int(std::lround(std::sin(a) * size * 0.3 * grow));
        canvas.fillEllipse(x, y, size / 10, size / 10, colour);
    }
    canvas.fillEllipse(c, c, size / 9, size / 9, Rgba { 250, 220, 80 });
    return canvas.png();
}

Pictures pictures()
{
    Pictures all;
    const Rgba rim { 70, 40, 20 };
    all.emplace_back("bonus_base.png", barBase(220, 34, rim, Rgba { 120, 80, 40 }));
    all.emplace_back("score_base.png", barBase(220, 34, rim, Rgba { 90, 60, 120 }));
    all.emplace_back("energy_base.png", barBase(200, 30, rim, Rgba { 60, 50, 40 }));
    all.emplace_back("xp_base.png", barBase(200, 30, rim, Rgba { 40, 50, 70 }));
    all.emplace_back("rep_base.png", barBase(200, 30, rim, Rgba { 70, 40, 60 }));
    // These three fills are stored twice with the same picture, once under the plain name and once
    // with a leading underscore.
    for (const char* prefix : { "", "_" }) {
        const std::string p = prefix;
        all.emplace_back(p + "bonus_fill.png", barFill(40, 34, Rgba { 240, 120, 40 }));
        all.emplace_back(p + "xp_fill.png", barFill(40, 30, Rgba { 70, 160, 240 }));
        all.emplace_back(p + "rep_fill.png", barFill(40, 30, Rgba { 220, 80, 160 }));
    }
    all.emplace_back("energy_fill.png", barFill(40, 30, Rgba { 250, 210, 40 }));
    all.emplace_back("rep_fullfill2a.png", barFill(40, 30, Rgba { 250, 170, 220 }));
    all.emplace_back("rep_fullfill2b.png", barFill(40, 30, Rgba { 255, 220, 240 }));
    all.emplace_back("icon_silver.png", coinIcon(Rgba { 220, 225, 235 }, Rgba { 130, 135, 150 }));
    all.emplace_back("icon_gold.png", coinIcon(Rgba { 250, 210, 80 }, Rgba { 180, 120, 30 }));
    all.emplace_back("energybolt.png", boltIcon());
    all.emplace_back("icon_XP.png", starIcon(Rgba { 80, 170, 250 }));
    // The invitation rewards' energy and experience icons.
    all.emplace_back("icon_energy.png", boltIcon());
    all.emplace_back("icon_liveTile_XP.png", starIcon(Rgba { 80, 170, 250 }));
    all.emplace_back("icon_rep.png", laurelIcon());
    all.emplace_back("final_mainloadingsceen.png", loadingPicture(1152, 768, Rgba { 230, 60, 60 }));
    all.emplace_back("final_mainloadingsceen_iphone.png", loadingPicture(576, 384, Rgba { 230, 60, 60 }));
    all.emplace_back("final_mainloadingsceen_tw.png", loadingPicture(1152, 768, Rgba { 60, 90, 230 }));
    all.emplace_back("final_mainloadingsceen_iphone_tw.png", loadingPicture(576, 384, Rgba { 60, 90, 230 }));
    all.emplace_back("_GDCaward_tw.png", badge(120));
    all.emplace_back("_GDCaward_tw@2x.png", badge(240));
    // File numbers start at 1 but frames at 0, so flower_1 is frame 0 and flower_15 is frame 14.
    // The count passed to burstFrame must match the loop's end.
    for (int i = 1; i <= 15; ++i)
        all.emplace_back("flower_" + std::to_string(i) + ".png", burstFrame(120, i - 1, 15, Rgba { 240, 120, 170 }, 6));
    for (int i = 1; i <= 17; ++i)
        all.emplace_back(
            "firework_" + std::to_string(i) + ".png", burstFrame(160, i - 1, 17, Rgba { 250, 90, 60 }, 10));
    return all;
}

} // namespace

Status DemoEffectPictures::addTo(ContentBuilder& builder)
{
    const std::string folder = std::string(kBundleFolder) + "/";
    // The returned list is a temporary; the range-for keeps it alive until the loop ends, so the
    // references to name and bytes stay valid.
    for (const auto& [name, bytes] : pictures())
        if (Status added = builder.addFile(folder + name, bytes); !added)
            return added;
    return {};
}

} // namespace tessaly::content
