/*
 * Draws the pictures of the social popup and adds them to the bundle folder. Each helper paints
 * one picture on its own canvas, later shapes over earlier ones, and returns the PNG bytes; addTo
 * pairs those bytes with file names and stops at the first one the builder refuses. The positions
 * are fixed or computed from loop counters, so nothing here is random.
 */
#include "DemoSocialPopupPictures.h"

#include "ContentLayout.h"
#include "PngCanvas.h"

#include <string>
#include <utility>
#include <vector>

namespace tessaly::content {

namespace {

std::string socialBackground()
{
    PngCanvas canvas(512, 384);
    canvas.verticalGradient(Rgba { 92, 140, 78 }, Rgba { 48, 86, 44 });
    // Soft leaves scattered over the green.
    for (int i = 0; i < 24; ++i)
        canvas.fillEllipse((i * 97) % 512, (i * 53) % 384, 18, 9, Rgba { 110, 160, 90, 90 });
    // The bands follow the leaves so that they cover any leaf reaching into the top or bottom 30
    // rows; 354 + 30 is the full height of 384.
    canvas.fillRect(0, 0, 512, 30, Rgba { 70, 46, 28 });
    canvas.fillRect(0, 354, 512, 30, Rgba { 70, 46, 28 });
    return canvas.png();
}

std::string tabPlate(bool lit)
{
    PngCanvas canvas(160, 52);
    const Rgba edge = lit ? Rgba { 250, 210, 90 } : Rgba { 150, 105, 60 };
    const Rgba fill = lit ? Rgba { 214, 150, 50 } : Rgba { 110, 74, 42 };
    canvas.fillRect(0, 0, 160, 52, edge);
    // The fill leaves 3 pixels of edge at the top, left and right, but 3 + 49 = 52 takes it down
    // to the last row, so the plate has no edge at the bottom.
    canvas.fillRect(3, 3, 154, 49, fill);
    return canvas.png();
}

std::string panelFrame()
{
    PngCanvas canvas(120, 160, Rgba { 255, 243, 214 });
    const Rgba edge { 150, 105, 60 };
    canvas.fillRect(0, 0, 120, 4, edge);
    canvas.fillRect(0, 156, 120, 4, edge);
    canvas.fillRect(0, 0, 4, 160, edge);
    canvas.fillRect(116, 0, 4, 160, edge);
    return canvas.png();
}

std::string footer(bool left)
{
    PngCanvas canvas(96, 36);
    // Only the tip moves: x 0 points left and x 96 points right, while the upright side stays at
    // the middle, x 48.
    const int tip = left ? 0 : 96;
    canvas.fillTriangle(tip, 18, 48, 0, 48, 36, Rgba { 120, 170, 80 });
    canvas.fillEllipse(48, 18, 30, 12, Rgba { 90, 140, 60 });
    return canvas.png();
}

std::string questArrow()
{
    PngCanvas canvas(60, 60);
    canvas.fillRect(20, 0, 20, 30, Rgba { 240, 190, 40 });
    // The head starts at y 28, two rows above the end of the shaft, so the two join without a gap;
    // its tip at (30, 58) points down.
    canvas.fillTriangle(4, 28, 56, 28, 30, 58, Rgba { 240, 190, 40 });
    return canvas.png();
}

// The microblog invitation's picture: a garden gate under a blossom branch on a warm red card.
std::string microblogInvitePicture()
{
    PngCanvas canvas(200, 200);
    canvas.verticalGradient(Rgba { 236, 120, 96 }, Rgba { 190, 58, 48 });
    canvas.fillRect(10, 10, 180, 180, Rgba { 255, 243, 214 });
    canvas.fillRect(10, 130, 180, 60, Rgba { 120, 178, 90 });
    // The gate: two posts, a beam and the open doors.
    canvas.fillRect(52, 70, 14, 90, Rgba { 150, 90, 50 });
    canvas.fillRect(134, 70, 14, 90, Rgba { 150, 90, 50 });
    // The beam spans x 44 to 156, which is 8 pixels beyond the outer side of either post.
    canvas.fillRect(44, 62, 112, 14, Rgba { 170, 60, 40 });
    canvas.fillRect(70, 92, 26, 68, Rgba { 205, 150, 90 });
    canvas.fillRect(104, 92, 26, 68, Rgba { 205, 150, 90 });
    // Blossoms over the beam.
    for (int i = 0; i < 7; ++i)
        canvas.fillEllipse(30 + i * 24, 44 + (i % 2) * 8, 10, 10, Rgba { 240, 120, 150 });
    // The yellow centres repeat the position formula of the petals, so both loops must change
    // together.
    for (int i = 0; i < 7; ++i)
        canvas.fillEllipse(30 + i * 24, 44 + (i % 2) * 8, 4, 4, Rgba { 255, 220, 90 });
    // A path to the gate.
    canvas.fillTriangle(100, 160, 70, 190, 130, 190, Rgba { 225, 200, 150 });
    return canvas.png();
}

} // namespace

Status DemoSocialPopupPictures::addTo(ContentBuilder& builder)
{
    const std::string folder = std::string(kBundleFolder) + "/";
    const std::vector<std::pair<std::string, std::string>> files {
        { "template_bg.png", socialBackground() },
        { "social_tab.png", tabPlate(false) },
        { "social_tab_on.png", tabPlate(true) },
        { "frame.png", panelFrame() },
        { "frame2.png", panelFrame() },
        { "social_footer_left.png", footer(true) },
        { "social_footer_right.png", footer(false) },
        { "quest_arrow.png", questArrow() },
        { "sinaInvite.png", microblogInvitePicture() },
    };
    for (const auto& [name, bytes] : files)
        if (Status added = builder.addFile(folder + name, bytes); !added)
            return added;
    return {};
}

} // namespace tessaly::content
