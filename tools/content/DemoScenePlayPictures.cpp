/*
 * Draws the pictures of a scene play pixel by pixel and stores them in the bundle folder as PNG
 * files, then supplies the canned replies to the calls made around a play. The drawing helpers
 * return finished PNG bytes; a table in addTo pairs each file name with the function that draws
 * it, and a loop draws and stores them in turn. Later shapes are painted over earlier ones, so the
 * order of calls within a picture matters. The replies come from a second class with its own
 * addTo, which the caller has to run separately.
 */
#include "DemoScenePlayPictures.h"

#include "ContentLayout.h"
#include "DemoGameData.h"
#include "PngCanvas.h"
#include "ReplyValues.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <utility>

namespace tessaly::content {

namespace {

constexpr Rgba kBrass { 214, 170, 78 };
constexpr Rgba kBrassDark { 140, 100, 40 };
constexpr Rgba kIron { 70, 64, 60 };
constexpr Rgba kIvory { 246, 236, 210 };

// Rounds to the nearest pixel. A plain cast would cut towards zero and pull points off their place
// on a circle.
int roundi(double v)
{
    return static_cast<int>(std::lround(v));
}

// A ring between two radii around the canvas centre.
void ring(PngCanvas& canvas, int outer, int inner, Rgba colour)
{
    // The centre is taken from the width for both axes, so the canvas must be square. Distances
    // are measured from pixel centres, hence the added 0.5. An inner radius of 0 gives a full
    // disc.
    const int c = canvas.width() / 2;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
            if (d <= outer && d >= inner)
                canvas.set(x, y, colour);
        }
    }
}

// Marks on a ring: `count` short bars pointing to the centre.
void ticks(PngCanvas& canvas, int count, int from, int to, Rgba colour)
{
    const double c = canvas.width() / 2.0;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * std::numbers::pi * i / count;
        for (int r = from; r <= to; ++r) {
            // Angle 0 points up and the angles run clockwise: of 12 marks, number 3 has a = pi/2
            // and lies at (c + r, c), the three o'clock place. The 3 by 3 squares overlap along r
            // and so form an unbroken bar.
            const int x = roundi(c + r * std::sin(a)), y = roundi(c - r * std::cos(a));
            canvas.fillRect(x - 1, y - 1, 3, 3, colour);
        }
    }
}

std::string gear(int size, int teeth, Rgba colour)
{
    PngCanvas canvas(size, size);
    const int c = size / 2;
    // Multiplied before dividing, since 36 / 100 is 0 in integers. A gear of 120 gets a body
    // radius of 43, teeth 12 wide and teeth reaching out along r from 43 to 58.
    const int body = size * 36 / 100;
    canvas.fillEllipse(c, c, body, body, colour);
    // The lower limit keeps the teeth visible on small gears; it takes effect for sizes below 30.
    const int tooth = std::max(3, size / 10);
    for (int i = 0; i < teeth; ++i) {
        const double a = 2 * std::numbers::pi * i / teeth;
        for (int r = body; r < size / 2 - 1; ++r)
            canvas.fillRect(
                roundi(c + r * std::sin(a)) - tooth / 2, roundi(c - r * std::cos(a)) - tooth / 2, tooth, tooth, colour);
    }
    canvas.fillEllipse(c, c, std::max(2, size / 10), std::max(2, size / 10), kBrassDark);
    return canvas.png();
}

// A hand pointing up, its pivot near the bottom.
std::string hand(int width, int height, Rgba colour)
{
    PngCanvas canvas(width, height);
    canvas.fillTriangle(width / 2, 0, 0, height / 4, width, height / 4, colour);
    // Subtracting the margin twice keeps the shaft centred when the width is not a multiple of
    // three: 14 gives margins of 4 and a shaft of 6.
    canvas.fillRect(width / 3, height / 4, width - 2 * (width / 3), height * 3 / 4, colour);
    // The pivot is drawn last, over the shaft. Its radius is half the width and its centre lies
    // that far above the bottom edge: a 12 by 100 hand turns around (6, 94).
    canvas.fillEllipse(width / 2, height - width / 2, width / 2, width / 2, kBrassDark);
    return canvas.png();
}

std::string loadingBackground()
{
    PngCanvas canvas(1024, 768);
    canvas.verticalGradient(Rgba { 42, 30, 60 }, Rgba { 18, 12, 10 });
    // A moon and a few lanterns of the old town behind the clock.
    canvas.fillEllipse(840, 150, 70, 70, Rgba { 245, 232, 190 });
    // Six lanterns, their left offsets running from 90 to 940. The cord comes first so that the
    // body and the brass cap cover its lower end.
    for (int i = 0; i < 6; ++i) {
        const int x = 90 + i * 170;
        canvas.fillRect(x + 18, 560, 4, 40, kIron);
        canvas.fillEllipse(x + 20, 620, 22, 28, Rgba { 200, 50, 40 });
        canvas.fillRect(x + 12, 590, 16, 6, kBrass);
    }
    canvas.fillRect(0, 680, 1024, 88, Rgba { 30, 22, 16 });
    return canvas.png();
}

std::string outerRing()
{
    PngCanvas canvas(312, 312);
    ring(canvas, 155, 138, kBrass);
    // The marks run from 140 to 150 and are one pixel wider at each end, so they stay within the
    // ring's 138 to 155.
    ticks(canvas, 24, 140, 150, kBrassDark);
    return canvas.png();
}

std::string clockRing()
{
    PngCanvas canvas(260, 260);
    // The full ivory disc has to come first; the rim and the hour marks are painted onto it.
    ring(canvas, 128, 0, kIvory);
    ring(canvas, 128, 120, kBrassDark);
    ticks(canvas, 12, 100, 116, kIron);
    return canvas.png();
}

std::string pictureFrame()
{
    PngCanvas canvas(165, 168, Rgba { 88, 52, 26 });
    // Each inner rectangle leaves an equal margin on all four sides: 165 - 16 = 149 and 168 - 16 =
    // 152, then 4 more pixels for the pale line around the picture area.
    canvas.fillRect(8, 8, 149, 152, Rgba { 250, 242, 222 });
    canvas.fillRect(12, 12, 141, 144, Rgba { 236, 224, 196 });
    return canvas.png();
}

std::string closeButton()
{
    PngCanvas canvas(50, 50);
    canvas.fillEllipse(25, 25, 20, 20, Rgba { 170, 40, 32 });
    // Small squares stepped along both diagonals make the cross. Its farthest corner is 13 pixels
    // from the centre on each axis, about 18.4 in all, so it stays inside the disc of radius 20.
    for (int i = -11; i <= 11; ++i) {
        canvas.fillRect(25 + i - 2, 25 + i - 2, 4, 4, kIvory);
        canvas.fillRect(25 + i - 2, 25 - i - 2, 4, 4, kIvory);
    }
    return canvas.png();
}

std::string slotBase(int width, int height, Rgba top, Rgba bottom)
{
    PngCanvas canvas(width, height);
    canvas.verticalGradient(top, bottom);
    // The brass edges go over the gradient, two pixels on each side.
    canvas.fillRect(0, 0, width, 2, kBrass);
    canvas.fillRect(0, height - 2, width, 2, kBrass);
    canvas.fillRect(0, 0, 2, height, kBrass);
    canvas.fillRect(width - 2, 0, 2, height, kBrass);
    return canvas.png();
}

} // namespace

std::string DemoScenePlayPictures::curtains()
{
    PngCanvas canvas(65, 600);
    canvas.verticalGradient(Rgba { 150, 24, 30 }, Rgba { 90, 12, 18 });
    // Five folds, at x = 6, 19, 32, 45 and 58. The rail is drawn after them to cover their tops.
    for (int x = 6; x < 65; x += 13)
        canvas.fillRect(x, 0, 4, 600, Rgba { 110, 16, 22 });
    canvas.fillRect(0, 0, 65, 14, kBrass);
    return canvas.png();
}

std::string DemoScenePlayPictures::darkScene()
{
    PngCanvas canvas(kDarkWidth, kDarkHeight, Rgba { 0, 0, 0, 255 });
    // The clear centre: see-through inside the radius, darkening to the edge of the largest square.
    const int cx = 1252, cy = 750, soft = 300;
    for (int y = cy - soft; y <= cy + soft; ++y) {
        for (int x = cx - soft; x <= cx + soft; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            // Pixels of the square outside the circle keep the opaque black of the canvas.
            if (d >= soft)
                continue;
            // Alpha is 0 up to the clear radius and then rises evenly to the soft edge: d = 250
            // gives t = 0.5 and alpha 128. This needs set() to store the alpha as given, as
            // blending see-through black over black would leave no opening.
            const double t = d <= kClearRadius ? 0 : (d - kClearRadius) / (soft - kClearRadius);
            canvas.set(x, y, Rgba { 0, 0, 0, static_cast<std::uint8_t>(std::lround(255 * t)) });
        }
    }
    return canvas.png();
}

Status DemoScenePlayPictures::addTo(ContentBuilder& builder)
{
    const std::string folder = std::string(kBundleFolder) + "/";
    // The table holds functions, not pictures, so each picture is drawn when its turn comes and a
    // failure stops the loop before the rest are drawn.
    const std::pair<const char*, std::function<std::string()>> pictures[] = {
        { kCurtains, curtains },
        { kDarkScene, darkScene },
        { "mainloadingsceen.png", loadingBackground },
        { "outerring.png", outerRing },
        { "clockring.png", clockRing },
        { "gear_large.png", [] { return gear(120, 12, kBrass); } },
        { "gear_1.png",
            [] {
                return gear(80, 10, Rgba { 190, 150, 70 });
            } },
        { "gear_small.png",
            [] {
                return gear(44, 8, Rgba { 170, 130, 60 });
            } },
        { "min_hand.png", [] { return hand(12, 100, kIron); } },
        { "hour_hand.png", [] { return hand(14, 70, kIron); } },
        { "scene_hint_frame165x168.png", pictureFrame },
        { "x_out_function.png", closeButton },
        { "item_base_blue.png",
            [] {
                return slotBase(196, 48, Rgba { 60, 96, 150 }, Rgba { 30, 52, 96 });
            } },
        { "item_base_red.png",
            [] {
                return slotBase(196, 48, Rgba { 170, 60, 50 }, Rgba { 110, 30, 26 });
            } },
        { "item_base_blue_iphone.png",
            [] {
                // The "_iphone" slots use the same size and colours as the plain ones; a change to
                // one pair probably belongs in the other.
                return slotBase(196, 48, Rgba { 60, 96, 150 }, Rgba { 30, 52, 96 });
            } },
        { "item_base_red_iphone.png",
            [] {
                return slotBase(196, 48, Rgba { 170, 60, 50 }, Rgba { 110, 30, 26 });
            } },
    };
    for (const auto& [name, draw] : pictures) {
        if (Status added = builder.addFile(folder + name, draw()); !added)
            return added;
    }
    return {};
}

Status DemoScenePlayReplies::addTo(ContentBuilder& builder)
{
    // The scores are answered under "payload" as a list of typed records, whereas the start and
    // the abort answer under "dataVO" with a status.
    const std::pair<ServerCommand, Value> replies[] = {
        { ServerCommand::StartSceneStart, keyed({ { "dataVO", keyed({ { "status", true } }) } }) },
        { ServerCommand::FriendsGetScoresForMission,
            keyed({ { "payload",
                Value::array({ record("MissionScoreVO", { { "uid", 10002 }, { "score", 21000 } }),
                    record("MissionScoreVO", { { "uid", 10003 }, { "score", 30500 } }) }) } }) },
        { ServerCommand::SceneProgressAbortScene, keyed({ { "dataVO", keyed({ { "status", true } }) } }) },
    };
    return DemoGameData::addReplies(builder, replies);
}

} // namespace tessaly::content
