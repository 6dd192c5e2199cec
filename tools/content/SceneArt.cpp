/*
 * Paints the demo scenes' pictures from rectangles, ellipses and triangles: small objects on
 * transparent ground, whole backdrops and the timecap. A caller finds an object's row with thing()
 * and hands it to picture(), which sizes a canvas from the row and lets drawThing() choose the
 * shapes by name. Backdrops go through backdrop() to one painter per kind. Shapes replace what
 * lies under them, so the order of the calls within a drawing is part of the picture. No state or
 * randomness is involved: the same arguments give the same drawing.
 */
#include "SceneArt.h"

#include "PngCanvas.h"

#include <algorithm>
#include <functional>

namespace tessaly::content {

namespace {

// clang-format off
constexpr SceneThing kThings[] = {
    { "vase", { "花瓶", "花瓶" }, 40, 60, 1 },
    { "teapot", { "茶壶", "茶壺" }, 56, 44, 1 },
    { "cup", { "茶杯", "茶杯" }, 28, 22, 1 },
    { "fan", { "扇子", "扇子" }, 56, 36, 1 },
    { "lantern", { "灯笼", "燈籠" }, 40, 52, 3 },
    { "book", { "古书", "古書" }, 44, 32, 1 },
    { "scroll", { "卷轴", "卷軸" }, 60, 24, 1 },
    { "brush", { "毛笔", "毛筆" }, 14, 56, 1 },
    { "candle", { "蜡烛", "蠟燭" }, 18, 48, 3 },
    { "bell", { "铃铛", "鈴鐺" }, 36, 40, 1 },
    { "key", { "钥匙", "鑰匙" }, 40, 18, 1 },
    { "umbrella", { "油纸伞", "油紙傘" }, 64, 56, 1 },
    { "bird", { "小鸟", "小鳥" }, 40, 30, 1 },
    { "fish", { "金鱼", "金魚" }, 44, 26, 1 },
    { "lotus", { "荷花", "荷花" }, 48, 40, 1 },
    { "frog", { "青蛙", "青蛙" }, 36, 28, 1 },
    { "drum", { "小鼓", "小鼓" }, 48, 44, 1 },
    { "mask", { "面具", "面具" }, 40, 48, 1 },
    { "coin", { "铜钱", "銅錢" }, 26, 26, 1 },
    { "mirror", { "铜镜", "銅鏡" }, 36, 44, 1 },
    { "kite", { "风筝", "風箏" }, 48, 56, 1 },
    { "abacus", { "算盘", "算盤" }, 60, 36, 1 },
    { "tray", { "托盘", "托盤" }, 64, 20, 1 },
    { "inkstone", { "砚台", "硯台" }, 40, 24, 1 },
    { "comb", { "木梳", "木梳" }, 36, 20, 1 },
    { "biplane", { "双翼飞机", "雙翼飛機" }, 76, 44, 1 },
};
// clang-format on

constexpr Rgba kInk { 40, 28, 20, 255 };
constexpr Rgba kGold { 214, 170, 60, 255 };
constexpr Rgba kRed { 190, 40, 36, 255 };
constexpr Rgba kJade { 70, 150, 110, 255 };
constexpr Rgba kPaper { 236, 222, 190, 255 };
constexpr Rgba kWood { 130, 84, 46, 255 };
constexpr Rgba kBlue { 50, 90, 170, 255 };

// Adds the same amount to red, green and blue and keeps the alpha. The sum is formed as int and
// clamped before it is narrowed, so it can't wrap: kRed with -40 becomes 150, 0, 0.
Rgba shade(Rgba c, int delta)
{
    const auto f = [&](int v) { return static_cast<std::uint8_t>(std::clamp(v + delta, 0, 255)); };
    return { f(c.r), f(c.g), f(c.b), c.a };
}

// Varies a colour a little by scene.
Rgba vary(Rgba c, std::uint32_t seed)
{
    // The shift runs from -15 for seed 0 to 15 for seed 30, and seed 15 leaves the colour as it
    // is. Seeds that differ by 31 look the same.
    return shade(c, static_cast<int>(seed % 31) - 15);
}

// An ellipse with a dark rim, so small things stand out from busy backdrops.
void rimmedEllipse(PngCanvas& c, int x, int y, int rx, int ry, Rgba fill)
{
    // The rim is what the smaller second ellipse leaves of the first, 2 pixels wide. The lower
    // bound of 1 matters because fillEllipse() paints nothing for a radius of 0.
    c.fillEllipse(x, y, rx, ry, kInk);
    c.fillEllipse(x, y, std::max(1, rx - 2), std::max(1, ry - 2), fill);
}

// Works like rimmedEllipse(): a width of 14 leaves a core 10 wide between two rims of 2.
void rimmedRect(PngCanvas& c, int x, int y, int w, int h, Rgba fill)
{
    c.fillRect(x, y, w, h, kInk);
    c.fillRect(x + 2, y + 2, std::max(1, w - 4), std::max(1, h - 4), fill);
}

// The positions mix shares of the canvas size with fixed pixel counts, so they suit the sizes in
// kThings; after changing a size there, look at the picture again. Only the lantern and the candle
// use the frame, and the seed has effect only where vary() is called. A name without a branch
// leaves the canvas untouched, so a new row in kThings needs a branch here.
void drawThing(PngCanvas& c, std::string_view object, int frame, std::uint32_t seed)
{
    const int w = c.width();
    const int h = c.height();
    if (object == "vase") {
        rimmedEllipse(c, w / 2, h * 2 / 3, w / 2 - 1, h / 3, vary(kBlue, seed));
        // At 40 by 60 the neck covers rows 2 to 23 and the body starts at row 20, so the two
        // overlap without a gap.
        rimmedRect(c, w / 2 - 7, 2, 14, h / 3 + 2, vary(kBlue, seed));
        c.fillRect(w / 2 - 10, h * 2 / 3 - 2, 20, 4, kPaper);
    } else if (object == "teapot") {
        rimmedEllipse(c, w / 2, h / 2 + 6, w / 2 - 8, h / 2 - 7, vary(kWood, seed));
        c.fillTriangle(w - 10, h / 2 + 4, w - 1, h / 4, w - 6, h / 2 + 10, kInk);
        c.fillRect(w / 2 - 4, 2, 8, 6, kInk);
        // The handle spans x 1 to 11 and so runs into the body, which starts at 8.
        c.fillEllipse(6, h / 2 + 4, 5, 7, kInk);
    } else if (object == "cup") {
        rimmedRect(c, 3, 2, w - 6, h - 4, kPaper);
        c.fillRect(6, 6, w - 12, 3, kJade);
    } else if (object == "fan") {
        // The ink triangle is drawn first and a slightly smaller one over it, which leaves the
        // outline; the bell and the umbrella use the same trick.
        c.fillTriangle(w / 2, h - 1, 0, 2, w - 1, 2, kInk);
        c.fillTriangle(w / 2, h - 4, 3, 4, w - 4, 4, vary(kRed, seed));
        // Ribs 8 pixels apart, at x 6, 14, 22, 30, 38 and 46 for the width of 56.
        for (int x = 6; x < w - 4; x += 8)
            c.fillRect(x, 5, 1, h / 2, kGold);
    } else if (object == "lantern") {
        rimmedEllipse(c, w / 2, h / 2 + 2, w / 2 - 1, h / 2 - 6, kRed);
        c.fillRect(w / 2 - 6, 0, 12, 5, kInk);
        c.fillRect(w / 2 - 6, h - 5, 12, 5, kGold);
        // The glow grows with the frame, with radii of 4 by 6, 7 by 9 and 10 by 12 for frames 0 to
        // 2, and stays inside the red body.
        c.fillEllipse(w / 2, h / 2 + 2, 4 + frame * 3, 6 + frame * 3, { 255, 214, 90, 255 });
    } else if (object == "book") {
        rimmedRect(c, 0, 0, w, h, vary(kBlue, seed));
        c.fillRect(w - 12, 4, 6, h - 8, kPaper);
        c.fillRect(6, 6, 4, h - 12, kGold);
    } else if (object == "scroll") {
        rimmedRect(c, 6, 3, w - 12, h - 6, kPaper);
        // The rollers come after the paper so that they cover its side rims.
        c.fillRect(0, 0, 7, h, kWood);
        c.fillRect(w - 7, 0, 7, h, kWood);
        c.fillRect(14, h / 2 - 1, w - 28, 2, kInk);
    } else if (object == "brush") {
        c.fillRect(w / 2 - 3, 0, 6, h - 14, kWood);
        // The tip begins two rows above the handle's end, so that no gap shows.
        c.fillTriangle(w / 2 - 6, h - 16, w / 2 + 6, h - 16, w / 2, h - 1, kInk);
    } else if (object == "candle") {
        rimmedRect(c, 3, 16, w - 6, h - 16, kPaper);
        // The centre rises by as much as the height radius grows, so the flame's foot stays at row
        // 16, on the wax, while its top goes from row 2 to 0 and then beyond the edge, where it is
        // clipped. The width radius goes 4, 5, 4, which makes it flicker.
        c.fillEllipse(w / 2, 9 - frame, 4 + (frame % 2), 7 + frame, { 255, 190, 60, 255 });
        c.fillEllipse(w / 2, 10, 2, 3, { 255, 250, 200, 255 });
    } else if (object == "bell") {
        c.fillTriangle(w / 2, 2, 1, h - 8, w - 2, h - 8, kInk);
        c.fillTriangle(w / 2, 5, 4, h - 10, w - 5, h - 10, vary(kGold, seed));
        c.fillEllipse(w / 2, h - 5, 4, 4, kInk);
    } else if (object == "key") {
        rimmedEllipse(c, 9, h / 2, 8, 8, vary(kGold, seed));
        // Alpha 0 replaces the gold, so the backdrop shows through the ring. It has to come after
        // the ring and before the shaft.
        c.fillEllipse(9, h / 2, 3, 3, { 0, 0, 0, 0 });
        c.fillRect(16, h / 2 - 2, w - 17, 4, kGold);
        c.fillRect(w - 8, h / 2, 3, 7, kGold);
        c.fillRect(w - 14, h / 2, 3, 5, kGold);
    } else if (object == "umbrella") {
        c.fillTriangle(w / 2, 0, 0, h / 2, w - 1, h / 2, kInk);
        c.fillTriangle(w / 2, 3, 4, h / 2 - 2, w - 5, h / 2 - 2, vary(kRed, seed));
        c.fillRect(w / 2 - 1, h / 2, 3, h / 2 - 2, kWood);
        c.fillRect(w / 2 - 6, h - 3, 7, 3, kWood);
    } else if (object == "bird") {
        rimmedEllipse(c, w / 2, h / 2 + 2, w / 2 - 6, h / 2 - 4, vary(kJade, seed));
        rimmedEllipse(c, w - 10, 9, 8, 8, vary(kJade, seed));
        // One corner lies at x 40, one past the last column of a canvas 40 wide; fillTriangle()
        // clips it.
        c.fillTriangle(w - 3, 8, w - 1, 12, w + 0, 9, kGold);
        c.fillRect(w - 9, 7, 2, 2, kInk);
        c.fillTriangle(2, h / 2, 10, h / 2 - 4, 10, h / 2 + 6, kInk);
    } else if (object == "fish") {
        rimmedEllipse(c, w / 2 - 4, h / 2, w / 2 - 8, h / 2 - 3, { 240, 120, 40, 255 });
        // The tail's point sits at x 32, just where the body ends, so the two join.
        c.fillTriangle(w - 12, h / 2, w - 1, 2, w - 1, h - 3, { 240, 120, 40, 255 });
        c.fillRect(10, h / 2 - 3, 3, 3, kInk);
    } else if (object == "lotus") {
        c.fillEllipse(w / 2, h - 8, w / 2 - 1, 7, kJade);
        c.fillTriangle(w / 2, 2, w / 2 - 12, h - 10, w / 2 + 12, h - 10, { 240, 150, 180, 255 });
        // The side petals come after the middle one and overlap its lower corners.
        c.fillTriangle(w / 2 - 16, 10, w / 2 - 4, h - 10, w / 2 - 20, h - 12, { 225, 120, 160, 255 });
        c.fillTriangle(w / 2 + 16, 10, w / 2 + 4, h - 10, w / 2 + 20, h - 12, { 225, 120, 160, 255 });
    } else if (object == "frog") {
        rimmedEllipse(c, w / 2, h / 2 + 3, w / 2 - 2, h / 2 - 4, { 90, 170, 60, 255 });
        rimmedEllipse(c, w / 2 - 8, 6, 5, 5, kPaper);
        rimmedEllipse(c, w / 2 + 8, 6, 5, 5, kPaper);
        c.fillRect(w / 2 - 9, 5, 2, 2, kInk);
        c.fillRect(w / 2 + 7, 5, 2, 2, kInk);
    } else if (object == "drum") {
        rimmedRect(c, 4, 10, w - 8, h - 14, vary(kRed, seed));
        // Drawn after the barrel so that the round skin hides its straight top edge.
        rimmedEllipse(c, w / 2, 10, w / 2 - 4, 8, kPaper);
        c.fillRect(6, h - 10, w - 12, 3, kGold);
    } else if (object == "mask") {
        rimmedEllipse(c, w / 2, h / 2, w / 2 - 1, h / 2 - 1, vary(kRed, seed));
        c.fillEllipse(w / 2 - 8, h / 2 - 6, 5, 3, kInk);
        c.fillEllipse(w / 2 + 8, h / 2 - 6, 5, 3, kInk);
        c.fillRect(w / 2 - 6, h / 2 + 10, 12, 3, kGold);
    } else if (object == "coin") {
        rimmedEllipse(c, w / 2, h / 2, w / 2 - 1, h / 2 - 1, vary(kGold, seed));
        // The square hole is painted in ink, not cut out like the key's ring, so nothing shows
        // through it.
        c.fillRect(w / 2 - 4, h / 2 - 4, 8, 8, kInk);
    } else if (object == "mirror") {
        rimmedEllipse(c, w / 2, h / 2 - 4, w / 2 - 1, h / 2 - 6, kGold);
        c.fillEllipse(w / 2, h / 2 - 4, w / 2 - 6, h / 2 - 11, { 200, 215, 220, 255 });
        c.fillRect(w / 2 - 3, h - 12, 6, 12, kWood);
    } else if (object == "kite") {
        c.fillTriangle(w / 2, 0, 0, h / 3, w / 2, h * 2 / 3, vary(kRed, seed));
        // The halves share the middle column, which both triangles paint; the gold one comes
        // second and keeps it.
        c.fillTriangle(w / 2, 0, w - 1, h / 3, w / 2, h * 2 / 3, kGold);
        c.fillRect(w / 2, h * 2 / 3, 2, h / 3, kInk);
    } else if (object == "abacus") {
        rimmedRect(c, 0, 0, w, h, kWood);
        // Four rods at rows 6, 13, 20 and 27, with five beads each. Odd rods shift their beads by
        // 4, so the last one sits at x 54 instead of 50.
        for (int row = 0; row < 4; ++row) {
            c.fillRect(4, 6 + row * 7, w - 8, 1, kInk);
            for (int b = 0; b < 5; ++b)
                c.fillEllipse(10 + b * 10 + (row % 2) * 4, 6 + row * 7, 3, 2, kRed);
        }
    } else if (object == "tray") {
        rimmedRect(c, 0, h / 2 - 2, w, h / 2 + 2, kWood);
        c.fillRect(4, h / 2 - 4, w - 8, 3, shade(kWood, 30));
    } else if (object == "inkstone") {
        rimmedRect(c, 0, 0, w, h, { 60, 60, 70, 255 });
        c.fillEllipse(w / 2, h / 2, w / 2 - 8, h / 2 - 6, kInk);
    } else if (object == "comb") {
        rimmedRect(c, 0, 0, w, h / 2, kWood);
        // Teeth 2 wide with gaps of 2, hanging from the spine in the upper half.
        for (int x = 2; x < w - 2; x += 4)
            c.fillRect(x, h / 2, 2, h / 2, kWood);
    } else if (object == "biplane") {
        // Two wings joined by struts, the body between them, the tail fin and a propeller.
        rimmedRect(c, 8, 4, w - 24, 7, vary(kRed, seed));
        rimmedRect(c, 8, h - 17, w - 24, 7, vary(kRed, seed));
        // At height 44 the struts cover rows 10 to 27, which are the last row of the upper wing
        // and the first of the lower one. The body is painted later and passes in front of them.
        c.fillRect(16, 10, 3, h - 26, kInk);
        c.fillRect(w - 26, 10, 3, h - 26, kInk);
        rimmedEllipse(c, w / 2 - 4, h / 2, w / 2 - 8, 6, kPaper);
        c.fillTriangle(0, h / 2 - 12, 10, h / 2, 0, h / 2 + 2, vary(kRed, seed));
        c.fillRect(w - 5, h / 2 - 11, 4, 22, kWood);
        // The hub spans x 65 to 71 and bridges the space between the body's end at 64 and the
        // propeller's first column at 71.
        c.fillEllipse(w - 8, h / 2, 3, 3, kInk);
    }
}

// Bars 3 wide repeat every 22 pixels from the pane's left and top edges. The first of each kind
// lies against the border, so the left and top sides look 9 thick and the others 6, plus whatever
// the last bar adds.
void lattice(PngCanvas& c, int x, int y, int w, int h, Rgba frame, Rgba glass)
{
    c.fillRect(x, y, w, h, frame);
    c.fillRect(x + 6, y + 6, w - 12, h - 12, glass);
    for (int gx = x + 6; gx < x + w - 6; gx += 22)
        c.fillRect(gx, y + 6, 3, h - 12, frame);
    for (int gy = y + 6; gy < y + h - 6; gy += 22)
        c.fillRect(x + 6, gy, w - 12, 3, frame);
}

// The height is fixed at 84 rows, 14 for the top and 70 for the legs, and only the width varies.
// The legs stand 8 pixels in from either end, in a darker shade of the top.
void table(PngCanvas& c, int x, int y, int w, Rgba top)
{
    c.fillRect(x, y, w, 14, top);
    c.fillRect(x + 8, y + 14, 10, 70, shade(top, -40));
    c.fillRect(x + w - 18, y + 14, 10, 70, shade(top, -40));
}

// Painted from back to front in coordinates for a scene of 1024 by 768: wall, floor, windows, then
// furniture.
void teaHouse(PngCanvas& c)
{
    c.verticalGradient({ 196, 150, 100, 255 }, { 150, 100, 62, 255 });
    c.fillRect(0, 560, 1024, 208, { 112, 72, 40, 255 });
    for (int x = 0; x < 1024; x += 64)
        c.fillRect(x, 560, 2, 208, { 92, 58, 32, 255 });
    lattice(c, 90, 90, 260, 200, { 90, 50, 28, 255 }, { 220, 236, 240, 255 });
    lattice(c, 674, 90, 260, 200, { 90, 50, 28, 255 }, { 220, 236, 240, 255 });
    c.fillRect(420, 60, 184, 70, { 150, 30, 30, 255 }); // the house's sign board
    c.fillRect(430, 70, 164, 50, { 200, 60, 44, 255 });
    c.fillRect(0, 380, 1024, 12, { 100, 60, 34, 255 }); // a shelf along the wall
    // The legs end at row 603, below the floor line at 560, so the tables stand in front of the
    // wall.
    table(c, 120, 520, 300, { 150, 96, 54, 255 });
    table(c, 600, 520, 300, { 150, 96, 54, 255 });
    // Ends exactly at the floor line; its top, painted next, sticks out by 10 on both sides.
    c.fillRect(440, 330, 140, 230, { 124, 78, 42, 255 }); // the counter
    c.fillRect(430, 320, 160, 16, { 160, 104, 58, 255 });
}

// Paints one picture 512 wide. The positions are relative to x0 and the shapes stay within the 512
// columns, so two calls give identical halves that don't spill into each other.
void pondHalf(PngCanvas& c, int x0)
{
    c.fillRect(x0, 0, 512, 300, { 170, 210, 235, 255 });
    c.fillRect(x0, 300, 512, 468, { 70, 120, 140, 255 });
    for (int y = 320; y < 768; y += 40)
        c.fillRect(x0 + 20, y, 472, 2, { 90, 145, 165, 255 });
    c.fillEllipse(x0 + 120, 470, 70, 24, { 60, 140, 70, 255 });
    c.fillEllipse(x0 + 360, 600, 90, 28, { 60, 140, 70, 255 });
    c.fillEllipse(x0 + 260, 380, 50, 16, { 70, 150, 80, 255 });
    c.fillRect(x0 + 40, 250, 432, 18, { 150, 60, 40, 255 }); // a bridge rail
    c.fillRect(x0 + 60, 268, 12, 50, { 130, 50, 34, 255 });
    c.fillRect(x0 + 440, 268, 12, 50, { 130, 50, 34, 255 });
    c.fillTriangle(x0 + 300, 250, x0 + 380, 150, x0 + 460, 250, { 90, 120, 90, 255 }); // far hill
}

void lotusPond(PngCanvas& c)
{
    pondHalf(c, 0);
    pondHalf(c, 512);
    // Covers columns 508 to 515 and so hides the seam at 512; it must come after both halves.
    c.fillRect(508, 0, 8, 768, { 60, 40, 30, 255 }); // the frame between the two pictures
}

void scholarStudy(PngCanvas& c)
{
    c.verticalGradient({ 28, 30, 48, 255 }, { 14, 14, 24, 255 });
    c.fillRect(0, 600, 1024, 168, { 30, 24, 22, 255 });
    // Shelves at rows 120, 230, 340 and 450, as wide as the two uprights painted next, which close
    // their ends.
    for (int shelf = 0; shelf < 4; ++shelf)
        c.fillRect(60, 120 + shelf * 110, 320, 10, { 58, 40, 30, 255 });
    c.fillRect(60, 110, 10, 450, { 58, 40, 30, 255 });
    c.fillRect(370, 110, 10, 450, { 58, 40, 30, 255 });
    lattice(c, 640, 80, 280, 220, { 40, 30, 26, 255 }, { 34, 44, 80, 255 });
    // Painted after the window, so the disc lies over its bars.
    c.fillEllipse(780, 170, 30, 30, { 220, 220, 190, 255 }); // the moon through the window
    table(c, 520, 500, 420, { 70, 46, 32, 255 });
}

void generic(PngCanvas& c, std::uint32_t seed)
{
    // Takes 6 bits of the seed for each channel, starting at the shift, and adds them to the base:
    // a channel lies between base and base + 63, so the bases of up to 120 used here can't
    // overflow. For seed 0x41, tint(0, 120) is 121, 121, 120. The calls below use different
    // shifts, so one seed gives several different tints.
    const auto tint = [&](int shift, int base) {
        const auto part = [&](int s) { return static_cast<std::uint8_t>(base + ((seed >> s) & 0x3F)); };
        return Rgba { part(shift), part(shift + 6), part(shift + 12), 255 };
    };
    c.verticalGradient(tint(0, 120), tint(8, 40));
    c.fillRect(0, 560, 1024, 208, tint(4, 60));
    lattice(c, 640, 80, 280, 220, { 90, 70, 50, 255 }, { 200, 220, 240, 255 });
    c.fillRect(80, 300, 400, 14, { 110, 80, 50, 255 });
    c.fillTriangle(120, 560, 320, 360, 520, 560, tint(10, 80));
    table(c, 560, 480, 360, { 120, 84, 50, 255 });
}

} // namespace

// The name must match exactly, case included; an unknown one gives null, which the caller has to
// check before calling picture(). The pointer leads into the constant table and stays valid for
// the whole run.
const SceneThing* SceneArt::thing(std::string_view object)
{
    auto it
        = std::find_if(std::begin(kThings), std::end(kThings), [&](const SceneThing& t) { return t.object == object; });
    return it == std::end(kThings) ? nullptr : &*it;
}

// The canvas starts transparent, so only the object itself covers the backdrop. Frames count from
// 0.
std::string SceneArt::picture(const SceneThing& thing, int frame, std::uint32_t seed)
{
    PngCanvas canvas(thing.width, thing.height);
    drawThing(canvas, thing.object, frame, seed);
    return canvas.png();
}

// Only the Generic kind uses the seed; the other three look the same for any value.
std::string SceneArt::backdrop(Backdrop kind, std::uint32_t seed)
{
    PngCanvas canvas(kSceneWidth, kSceneHeight);
    switch (kind) {
    case Backdrop::TeaHouse: teaHouse(canvas); break;
    case Backdrop::LotusPond: lotusPond(canvas); break;
    case Backdrop::ScholarStudy: scholarStudy(canvas); break;
    case Backdrop::Generic: generic(canvas, seed); break;
    }
    return canvas.png();
}

// A clock face: the smaller disc leaves a dark rim of 3, and the two hands overlap in the 2 by 2
// square at 15,15, which forms the corner between them.
std::string SceneArt::timecap()
{
    PngCanvas canvas(32, 32);
    canvas.fillEllipse(16, 16, 15, 15, kInk);
    canvas.fillEllipse(16, 16, 12, 12, kPaper);
    canvas.fillRect(15, 6, 2, 11, kInk);
    canvas.fillRect(15, 15, 8, 2, kInk);
    return canvas.png();
}

} // namespace tessaly::content
