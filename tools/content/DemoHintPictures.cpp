/*
 * Paints the hint pictures on small canvases and hands them to the content builder as bundle
 * files, followed by the reply to a used hint. Each helper draws one picture and returns its PNG
 * bytes; icon() shares the tile and lock drawing and takes the tool's mark as a callback. addTo
 * pairs file names with these helpers in a table, then draws and adds them one by one, so the
 * first failure ends the run before the later pictures or the reply.
 */
#include "DemoHintPictures.h"

#include "ContentLayout.h"
#include "DemoGameData.h"
#include "PngCanvas.h"
#include "ReplyValues.h"

#include <functional>
#include <string>
#include <utility>

namespace tessaly::content {

namespace {

constexpr Rgba kClear { 0, 0, 0, 0 };
constexpr Rgba kRim { 70, 60, 50, 255 };
constexpr Rgba kLensTint { 200, 230, 255, 40 };

// A tool icon: a round tile with the tool's mark; dimmed without stock, grey with a lock bar.
enum class Look { Stock, Empty, Locked };

// The order is tile, mark, lock, since later shapes cover earlier ones. The mark is called with
// white ink for Stock and light grey for the other two looks, so a mark function must paint with
// the ink it is given.
std::string icon(Rgba tile, const std::function<void(PngCanvas&, Rgba)>& mark, Look look)
{
    PngCanvas canvas(60, 60);
    // Empty halves each channel and keeps full alpha: the goggles tile 60, 120, 190 becomes 30,
    // 60, 95. The division yields an int, hence the casts back to a byte.
    const Rgba base = look == Look::Locked ? Rgba { 110, 110, 110, 255 }
        : look == Look::Empty ? Rgba { static_cast<std::uint8_t>(tile.r / 2), static_cast<std::uint8_t>(tile.g / 2),
              static_cast<std::uint8_t>(tile.b / 2), 255 }
                              : tile;
    canvas.fillEllipse(30, 30, 29, 29, base);
    mark(canvas, look == Look::Stock ? Rgba { 255, 255, 255, 255 } : Rgba { 200, 200, 200, 255 });
    if (look == Look::Locked) {
        canvas.fillRect(18, 30, 24, 18, Rgba { 60, 60, 60, 255 });
        canvas.fillEllipse(30, 28, 8, 8, Rgba { 60, 60, 60, 255 });
        // The shackle's hole is painted in the locked tile's own grey, so it looks cut out. Change
        // it together with the locked base colour.
        canvas.fillEllipse(30, 28, 4, 4, Rgba { 110, 110, 110, 255 });
    }
    return canvas.png();
}

void gogglesMark(PngCanvas& c, Rgba ink)
{
    c.fillEllipse(20, 30, 9, 8, ink);
    c.fillEllipse(40, 30, 9, 8, ink);
    // Bridges the gap between the two glasses, which end near x = 29 and start near x = 31.
    c.fillRect(26, 28, 8, 3, ink);
}

void thermoMark(PngCanvas& c, Rgba ink)
{
    c.fillRect(27, 10, 6, 30, ink);
    c.fillEllipse(30, 44, 8, 8, ink);
}

void flashMark(PngCanvas& c, Rgba ink)
{
    // The two triangles overlap between y = 28 and y = 34, which joins them into one zigzag bolt.
    c.fillTriangle(34, 8, 18, 34, 30, 34, ink);
    c.fillTriangle(30, 28, 42, 28, 24, 54, ink);
}

// The lens: an opaque rim round a nearly clear glass, and a strap at the top edge. Only the
// clear parts take a drag.
std::string lens()
{
    PngCanvas canvas(DemoHintPictures::kLensWidth, DemoHintPictures::kLensHeight, kClear);
    // The glass is painted after the rim and is smaller by 28 pixels across and 26 down, which
    // leaves the rim as a ring.
    canvas.fillEllipse(145, 132, 140, 122, kRim);
    canvas.fillEllipse(145, 132, 112, 96, kLensTint);
    canvas.fillRect(110, 0, 71, 8, kRim);
    return canvas.png();
}

std::string gauge(Rgba bulb, Rgba glass)
{
    PngCanvas canvas(200, 200, kClear);
    canvas.fillEllipse(100, 100, 96, 96, Rgba { glass.r, glass.g, glass.b, 110 });
    canvas.fillRect(88, 30, 24, 110, Rgba { 240, 240, 240, 255 });
    // The column is 12 wide inside the 24 wide tube, leaving 6 pixels of tube on either side, and
    // runs down into the bulb, whose top is at y = 128.
    canvas.fillRect(94, 60, 12, 80, bulb);
    canvas.fillEllipse(100, 150, 22, 22, bulb);
    return canvas.png();
}

// The item slot's own look, which the thermometer's end puts back: blue with a brass edge.
std::string hintSlotBase()
{
    const Rgba brass { 214, 170, 78, 255 };
    PngCanvas canvas(196, 48);
    canvas.verticalGradient(Rgba { 60, 96, 150, 255 }, Rgba { 30, 52, 96, 255 });
    canvas.fillRect(0, 0, 196, 2, brass);
    canvas.fillRect(0, 46, 196, 2, brass);
    canvas.fillRect(0, 0, 2, 48, brass);
    canvas.fillRect(194, 0, 2, 48, brass);
    return canvas.png();
}

std::string tileBack()
{
    PngCanvas canvas(150, 190, Rgba { 250, 236, 200, 255 });
    canvas.fillRect(0, 0, 150, 4, Rgba { 150, 110, 60, 255 });
    canvas.fillRect(0, 186, 150, 4, Rgba { 150, 110, 60, 255 });
    return canvas.png();
}

std::string premiumMark()
{
    PngCanvas canvas(44, 44, kClear);
    // The second triangle mirrors the first about x = 22, and they share the top point. Together
    // they give the five tips of a star.
    canvas.fillTriangle(22, 0, 8, 40, 44, 14, Rgba { 240, 190, 40, 255 });
    canvas.fillTriangle(22, 0, 36, 40, 0, 14, Rgba { 240, 190, 40, 255 });
    return canvas.png();
}

std::string goldCoin()
{
    PngCanvas canvas(28, 28, kClear);
    canvas.fillEllipse(14, 14, 13, 13, Rgba { 230, 180, 40, 255 });
    canvas.fillEllipse(14, 14, 8, 8, Rgba { 250, 215, 90, 255 });
    return canvas.png();
}

} // namespace

Status DemoHintPictures::addTo(ContentBuilder& builder)
{
    const std::string folder = std::string(kBundleFolder) + "/";
    const Rgba goggles { 60, 120, 190, 255 }, thermo { 190, 70, 60, 255 }, flash { 220, 170, 40, 255 };
    // The table holds functions and not finished pictures, so nothing is drawn until the loop
    // reaches its entry. The lambdas copy the tile colours they use.
    const std::pair<std::string, std::function<std::string()>> pictures[] = {
        { "icon_gog.png", [=] { return icon(goggles, gogglesMark, Look::Stock); } },
        { "icon_gogDis.png", [=] { return icon(goggles, gogglesMark, Look::Empty); } },
        { "icon_gogLocked.png", [=] { return icon(goggles, gogglesMark, Look::Locked); } },
        { "icon_therm.png", [=] { return icon(thermo, thermoMark, Look::Stock); } },
        { "icon_thermDis.png", [=] { return icon(thermo, thermoMark, Look::Empty); } },
        { "icon_thermLocked.png", [=] { return icon(thermo, thermoMark, Look::Locked); } },
        { "hint_flash.png", [=] { return icon(flash, flashMark, Look::Stock); } },
        { "hint_flashDis.png", [=] { return icon(flash, flashMark, Look::Empty); } },
        { "hint_flashLocked.png", [=] { return icon(flash, flashMark, Look::Locked); } },
        { kLensPicture, lens },
        { "hoghud_thermHot.png",
            [] {
                return gauge(Rgba { 220, 40, 30, 255 }, Rgba { 255, 120, 80, 255 });
            } },
        { "hoghud_thermCold.png",
            [] {
                return gauge(Rgba { 40, 90, 220, 255 }, Rgba { 120, 170, 255, 255 });
            } },
        { "item_base.png", hintSlotBase },
        { "item_base_iphone.png", hintSlotBase },
        { "buygoods_tile_back.png", tileBack },
        { "buygoods_premium.png", premiumMark },
        { "buygoods_gold.png", goldCoin },
    };
    for (const auto& [name, draw] : pictures) {
        if (Status added = builder.addFile(folder + name, draw()); !added)
            return added;
    }
    const std::pair<ServerCommand, Value> replies[] = {
        { ServerCommand::SceneProgressUpdateHintUsed, keyed({ { "dataVO", keyed({ { "status", true } }) } }) },
    };
    return DemoGameData::addReplies(builder, replies);
}

} // namespace tessaly::content
