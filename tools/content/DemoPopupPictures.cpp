/*
 * Draws four popup pictures from simple shapes and adds them to the application's bundle under the
 * names in the header. bar() and coin() paint one item at a given place, and the picture functions
 * stack them from the bottom up. addTo draws the whole set before adding the first one and returns
 * the first failure.
 */
#include "DemoPopupPictures.h"

#include "ContentLayout.h"
#include "PngCanvas.h"

namespace tessaly::content {

namespace {

constexpr Rgba kPopupGold { 240, 190, 60 };
constexpr Rgba kGoldShade { 190, 130, 30 };
constexpr Rgba kSilver { 205, 210, 220 };
constexpr Rgba kSilverShade { 140, 145, 160 };

void bar(PngCanvas& canvas, int x, int y)
{
    // A bar is 84 wide and 30 high: a 56 wide front between two shaded ends of 14. The coordinates
    // are its top left corner.
    canvas.fillTriangle(x, y + 30, x + 14, y, x + 14, y + 30, kGoldShade);
    canvas.fillRect(x + 14, y, 56, 30, kPopupGold);
    canvas.fillTriangle(x + 70, y, x + 84, y + 30, x + 70, y + 30, kGoldShade);
    canvas.fillRect(x + 20, y + 4, 44, 4, Rgba { 255, 240, 170 });
}

void coin(PngCanvas& canvas, int cx, int cy)
{
    // The darker ellipse, 4 pixels lower, stays visible below the face as the coin's edge.
    canvas.fillEllipse(cx, cy + 4, 30, 14, kSilverShade);
    canvas.fillEllipse(cx, cy, 30, 14, kSilver);
    canvas.fillEllipse(cx, cy, 18, 8, Rgba { 230, 235, 240 });
}

} // namespace

std::string DemoPopupPictures::goldBars()
{
    PngCanvas canvas(128, 128);
    bar(canvas, 6, 80);
    bar(canvas, 38, 80);
    // x = 22 is midway between 6 and 38, so the top bar rests evenly on the two below.
    bar(canvas, 22, 48);
    return canvas.png();
}

std::string DemoPopupPictures::coins()
{
    PngCanvas canvas(128, 128);
    // Coins go 12 pixels higher each time, at y = 100, 88, 76 and 64, and each partly covers the
    // last.
    for (int i = 0; i < 4; ++i)
        coin(canvas, 50, 100 - i * 12);
    for (int i = 0; i < 3; ++i)
        coin(canvas, 86, 104 - i * 12);
    return canvas.png();
}

std::string DemoPopupPictures::visitLoading()
{
    PngCanvas canvas(640, 420);
    canvas.verticalGradient(Rgba { 120, 190, 230 }, Rgba { 70, 150, 80 });
    canvas.fillEllipse(520, 80, 46, 46, Rgba { 255, 230, 120 });
    for (int i = 0; i < 6; ++i)
        canvas.fillEllipse(60 + i * 100, 360, 70, 40, Rgba { 50, 120, 60 });
    return canvas.png();
}

std::string DemoPopupPictures::buildEdit()
{
    PngCanvas canvas(128, 128);
    canvas.fillTriangle(14, 64, 64, 14, 114, 64, Rgba { 190, 70, 50 });
    canvas.fillRect(28, 64, 72, 50, Rgba { 235, 215, 170 });
    canvas.fillRect(56, 84, 18, 30, Rgba { 120, 80, 40 });
    canvas.fillRect(86, 20, 10, 60, Rgba { 110, 110, 120 });
    canvas.fillRect(70, 16, 40, 10, Rgba { 240, 190, 60 });
    return canvas.png();
}

Status DemoPopupPictures::addTo(ContentBuilder& builder)
{
    const std::string folder = std::string(kBundleFolder) + "/";
    // The first entry spells out the pair type, which the other braced entries then take.
    for (const auto& [name, bytes] : { std::pair<const char*, std::string> { kGoldBars, goldBars() },
             { kCoins, coins() }, { kVisitLoading, visitLoading() }, { kBuildEdit, buildEdit() } }) {
        if (Status added = builder.addFile(folder + name, bytes); !added)
            return added;
    }
    return {};
}

} // namespace tessaly::content
