/*
 * Draws building art from flat-coloured polygons, discs and rectangles and turns it into .bld
 * bytes. A drawing function returns a Canvas, which carries the pixels together with the footprint
 * centre and sizes that the file header needs. Two tables map names to such functions, one for
 * single pictures and one for lists of frames; looking up a name tries the framed table first,
 * while listing and adding walk both. The tables hold functions, not pictures, so a drawing is
 * made anew for every request. Shapes overwrite the pixels under them, so the order of drawing
 * calls decides what stays visible.
 */
#include "DemoBuildingArt.h"

#include "BldWriter.h"
#include "ContentLayout.h"
#include "DemoBuildings.h"
#include "Picture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace tessaly::content {

namespace {

using bldtool::Colour;
using bldtool::Picture;

// One garden cell on screen: a diamond 98 pixels wide and 48 high.
constexpr float kHalfCellW = 49;
constexpr float kHalfCellH = 24;

// A point in picture pixels, kept as float until a shape is filled.
struct Pt {
    float x = 0;
    float y = 0;
    // Height is subtracted because y grows downward.
    Pt up(float h) const { return { x, y - h }; }
    // t = 0 stays here and t = 1 reaches `o`: (0, 10) toward (20, 30) at 0.25 is (5, 15).
    Pt toward(Pt o, float t) const { return { x + (o.x - x) * t, y + (o.y - y) * t }; }
};

// Even-odd fill at pixel centres: plain coverage, so the file comes out the same on every run.
void fillPolygon(Picture& picture, const std::vector<Pt>& points, Colour colour)
{
    // The first point starts the bounds, so the list must not be empty.
    float minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (const Pt& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The bounds may reach past the picture; Picture::set ignores those pixels.
    for (int y = int(std::floor(minY)); y <= int(std::ceil(maxY)); ++y) {
        for (int x = int(std::floor(minX)); x <= int(std::ceil(maxX)); ++x) {
            const float px = float(x) + 0.5f;
            const float py = float(y) + 0.5f;
            bool inside = false;
            // j trails i by one and starts at the last point, which closes the outline without
            // repeating a point.
            for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                const Pt& a = points[i];
                const Pt& b = points[j];
                // The edge counts when its ends lie on different sides of the row's centre line
                // and it crosses that line to the right of the pixel. A level edge fails the first
                // test, so the division never meets a zero height. For an edge from (0, 0) to (10,
                // 10) and the row at 4.5, the crossing is at x = 4.5, so the pixel centred on 3.5
                // toggles and the one on 5.5 does not.
                if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x)
                    inside = !inside;
            }
            if (inside)
                picture.set(x, y, colour);
        }
    }
}

// The footprint of a w x h building around its centre, shrunk by `scale`.
struct Diamond {
    Pt top, right, bottom, left;

    // The corners relative to the centre. For 3 x 1 at scale 1 they are top (-49, -48), right (98,
    // 24), bottom (49, 48) and left (-98, -24), so a footprint that is not square leans to one
    // side.
    static Diamond around(Pt centre, float w, float h, float scale = 1)
    {
        // One cell along x moves right and down on screen, one cell along z moves left and down,
        // each by half a cell's width and height.
        auto at = [&](float x, float z) {
            return Pt { centre.x + (x - z) * kHalfCellW * scale, centre.y + (x + z) * kHalfCellH * scale };
        };
        return { at(-w / 2, -h / 2), at(w / 2, -h / 2), at(w / 2, h / 2), at(-w / 2, h / 2) };
    }
    Diamond up(float lift) const { return { top.up(lift), right.up(lift), bottom.up(lift), left.up(lift) }; }
    // Top and bottom lie opposite each other around the centre, so their midpoint gives back the
    // point passed to around(), lifted if the diamond was.
    Pt centre() const { return top.toward(bottom, 0.5f); }
};

// The picture of a w x h building `height` pixels tall: its canvas and footprint centre.
struct Canvas {
    Picture picture;
    // Where the middle of the footprint meets the ground. It becomes rpX and rpY in the file
    // header.
    Pt centre;
    int width = 0;
    int length = 0;
    int height = 0;

    // Sizes the picture to hold the footprint, `tall` pixels above it and a margin of 2 pixels on
    // each side. For 2 x 2 and tall 100 the picture is 200 x 200 with the centre at (100, 150), so
    // the footprint covers x 2 to 198 and y 102 to 198.
    Canvas(int w, int l, int tall)
        : width(w)
        , length(l)
        , height(tall)
    {
        const int pw = int(kHalfCellW) * (w + l) + 4;
        const int ph = tall + int(kHalfCellH) * (w + l) + 4;
        picture = Picture(std::uint32_t(pw), std::uint32_t(ph));
        centre = { float(pw / 2), float(ph - int(kHalfCellH) * (w + l) / 2 - 2) };
    }
    Diamond footprint(float scale = 1) const { return Diamond::around(centre, float(width), float(length), scale); }

    void flat(const Diamond& d, Colour c) { fillPolygon(picture, { d.top, d.right, d.bottom, d.left }, c); }
    // A box on the diamond: the two front faces and the lid.
    void box(const Diamond& d, float h, Colour left, Colour right, Colour lid)
    {
        // The two back faces are not drawn because the front faces and the lid hide them.
        fillPolygon(picture, { d.left, d.bottom, d.bottom.up(h), d.left.up(h) }, left);
        fillPolygon(picture, { d.bottom, d.right, d.right.up(h), d.bottom.up(h) }, right);
        flat(d.up(h), lid);
    }
    // A pyramid roof from the diamond up to a point `rise` above its centre.
    void roof(const Diamond& d, float rise, Colour left, Colour right)
    {
        // The back faces come first so that the front ones cover them. They can still show on a
        // low roof: a 2 x 2 diamond at scale 1 has its top corner 48 pixels above its centre, so a
        // rise of 44 leaves a strip of them visible.
        const Pt apex = d.centre().up(rise);
        fillPolygon(picture, { d.top, d.right, apex }, right);
        fillPolygon(picture, { d.left, d.top, apex }, left);
        fillPolygon(picture, { d.left, d.bottom, apex }, left);
        fillPolygon(picture, { d.bottom, d.right, apex }, right);
    }
    void post(Pt foot, float h, int thickness, Colour c)
    {
        // `foot` is the middle of the post's lower end, so the rectangle starts half a thickness
        // to the left and `h` pixels higher.
        picture.fillRect(int(foot.x) - thickness / 2, int(foot.y - h), thickness, int(h), c);
    }
    void ball(Pt centre, int radius, Colour c) { picture.fillCircle(int(centre.x), int(centre.y), radius, c); }
};

// Boxes and roofs take the darker shade of a colour on the left face and the lighter one on the
// right, which makes the drawings look lit from the same side.
constexpr Colour kStone { 170, 170, 160, 255 };
constexpr Colour kStoneDark { 120, 120, 115, 255 };
constexpr Colour kStoneLight { 205, 205, 195, 255 };
constexpr Colour kRedWood { 170, 40, 30, 255 };
constexpr Colour kRedDark { 120, 25, 20, 255 };
constexpr Colour kRoofGreen { 40, 120, 90, 255 };
constexpr Colour kRoofGreenDark { 25, 85, 65, 255 };
constexpr Colour kRoofBrown { 120, 70, 40, 255 };
constexpr Colour kRoofBrownDark { 85, 50, 30, 255 };
constexpr Colour kWall { 235, 220, 180, 255 };
constexpr Colour kWallShade { 200, 185, 150, 255 };
constexpr Colour kBuildingGold { 230, 180, 40, 255 };
constexpr Colour kWater { 60, 130, 200, 255 };
constexpr Colour kLeaf { 60, 150, 70, 255 };
constexpr Colour kLeafDark { 35, 110, 50, 255 };
constexpr Colour kPink { 240, 130, 170, 255 };
constexpr Colour kEarth { 140, 100, 60, 255 };
constexpr Colour kEarthDark { 105, 75, 45, 255 };
constexpr Colour kTimber { 190, 150, 90, 255 };
constexpr Colour kWarning { 250, 210, 30, 255 };
constexpr Colour kBlack { 30, 30, 30, 255 };

Canvas pavilion()
{
    Canvas c(2, 2, 100);
    const Diamond base = c.footprint(0.9f);
    c.box(base, 8, kStoneDark, kStone, kStoneLight);
    const Diamond floor = base.up(8);
    const Diamond pillars = Diamond::around(floor.centre(), 2, 2, 0.7f);
    // The back pillar is left out because it would stand wholly behind the roof.
    for (Pt p : { pillars.left, pillars.bottom, pillars.right })
        c.post(p, 46, 6, kRedWood);
    const Diamond eaves = Diamond::around(floor.centre().up(46), 2, 2, 1.0f);
    c.roof(eaves, 44, kRoofGreenDark, kRoofGreen);
    c.ball(eaves.centre().up(46), 4, kBuildingGold);
    return c;
}

Canvas pagoda()
{
    Canvas c(2, 2, 170);
    Diamond tier = c.footprint(0.85f);
    c.box(tier, 6, kStoneDark, kStone, kStoneLight);
    tier = tier.up(6);
    float scale = 0.7f;
    // Storeys are drawn upward at scales 0.7, 0.55 and 0.4, so each one covers part of the roof
    // below it. A body is 30 pixels tall and its eave is 0.2 wider in scale.
    for (int level = 0; level < 3; ++level) {
        const Diamond body = Diamond::around(tier.centre(), 2, 2, scale);
        c.box(body, 30, kRedDark, kRedWood, kRedWood);
        const Diamond eave = Diamond::around(tier.centre().up(30), 2, 2, scale + 0.2f);
        c.roof(eave, 14, kRoofGreenDark, kRoofGreen);
        // The next storey starts 38 pixels up, 8 above the eave's level but below the roof's tip
        // at 44, so no gap shows between them.
        tier = Diamond::around(tier.centre().up(38), 2, 2, scale);
        scale -= 0.15f;
    }
    // After three storeys the tier is at 6 + 3 * 38 = 120 pixels, a little below the last roof's
    // tip at 126, so the spire grows out of the roof.
    c.post(tier.centre(), 22, 3, kBuildingGold);
    return c;
}

Canvas teaHouse()
{
    Canvas c(3, 3, 120);
    const Diamond walls = c.footprint(0.85f);
    c.box(walls, 50, kWallShade, kWall, kWall);
    // Doors and windows on the two front faces.
    const Pt door = walls.left.toward(walls.bottom, 0.5f);
    // The wall's lower edge climbs about 4 pixels over the 8 pixels to the left of the door's
    // middle. Ending the door 4 pixels above that middle keeps its lower left corner on the wall.
    c.picture.fillRect(int(door.x) - 8, int(door.y) - 30, 16, 26, kRedDark);
    const Pt window = walls.bottom.toward(walls.right, 0.5f);
    c.picture.fillRect(int(window.x) - 10, int(window.y) - 38, 20, 14, kRedWood);
    const Diamond eaves = Diamond::around(walls.centre().up(50), 3, 3, 1.0f);
    c.roof(eaves, 55, kRoofBrownDark, kRoofBrown);
    return c;
}

Canvas lotusPond()
{
    Canvas c(2, 2, 10);
    const Diamond rim = c.footprint(0.92f);
    c.box(rim, 4, kStoneDark, kStone, kStoneLight);
    // Smaller than the lid it lies on, which leaves a stone rim around the water.
    c.flat(Diamond::around(rim.centre().up(4), 2, 2, 0.78f), kWater);
    const Pt middle = rim.centre().up(4);
    // Pixel offsets from the middle of the water. Each pad's flower sits 2 pixels to the right and
    // 2 up.
    const Pt pads[] = { { -30, -4 }, { 18, -12 }, { 28, 8 }, { -10, 14 }, { 0, -18 } };
    for (const Pt& p : pads) {
        c.ball({ middle.x + p.x, middle.y + p.y }, 7, kLeaf);
        c.ball({ middle.x + p.x + 2, middle.y + p.y - 2 }, 3, kPink);
    }
    return c;
}

// A stretch of wall on a grass plot with a watch tower at each end.
Canvas greatWall()
{
    Canvas c(3, 3, 60);
    const Diamond plot = c.footprint(0.95f);
    c.box(plot, 3, kLeafDark, kLeaf, kLeaf);
    const Diamond wall = Diamond::around(plot.centre().up(3), 3, 1, 0.8f);
    c.box(wall, 22, kStoneDark, kStone, kStoneLight);
    // The towers stand a quarter of the way in from the wall's outer corners. The left one is
    // higher on screen and so farther back, and is drawn first.
    for (const Pt& end : { wall.left.toward(wall.centre(), 0.25f), wall.right.toward(wall.centre(), 0.25f) }) {
        const Diamond tower = Diamond::around(end, 1, 1, 0.55f);
        c.box(tower, 38, kStoneDark, kStone, kStoneLight);
        c.roof(Diamond::around(tower.centre().up(38), 1, 1, 0.7f), 12, kRedDark, kRedWood);
    }
    return c;
}

// Each part starts where the one below ends: 10 for the foot, 26 for the shaft and 16 for the lamp
// put the roof at 52 and its tip at 66, inside the 70 pixels of canvas height.
Canvas stoneLantern()
{
    Canvas c(1, 1, 70);
    const Diamond foot = c.footprint(0.45f);
    c.box(foot, 10, kStoneDark, kStone, kStoneLight);
    const Diamond shaft = Diamond::around(foot.centre().up(10), 1, 1, 0.2f);
    c.box(shaft, 26, kStoneDark, kStone, kStone);
    const Diamond lamp = Diamond::around(shaft.centre().up(26), 1, 1, 0.38f);
    c.box(lamp, 16, kStoneDark, kStone, kStone);
    c.ball(lamp.left.toward(lamp.bottom, 0.5f).up(8), 3, kBuildingGold);
    c.roof(Diamond::around(lamp.centre().up(16), 1, 1, 0.55f), 14, kStoneDark, kStoneLight);
    return c;
}

Canvas bonsai()
{
    Canvas c(1, 1, 60);
    const Diamond pot = c.footprint(0.4f);
    c.box(pot, 12, kRedDark, kRedWood, kEarthDark);
    const Pt top = pot.centre().up(12);
    c.post(top, 20, 4, kEarthDark);
    // The dark crown overlaps the top of the 20 pixel trunk, and the two lighter balls are painted
    // over it.
    c.ball(top.up(24), 14, kLeafDark);
    c.ball({ top.x - 10, top.y - 30 }, 9, kLeaf);
    c.ball({ top.x + 9, top.y - 34 }, 10, kLeaf);
    return c;
}

// A ring of gold standing on a stone dais, a blue glow inside it.
Canvas timeMachine()
{
    Canvas c(2, 2, 120);
    const Diamond dais = c.footprint(0.9f);
    c.box(dais, 10, kStoneDark, kStone, kStoneLight);
    const Diamond step = Diamond::around(dais.centre().up(10), 2, 2, 0.6f);
    c.box(step, 8, kStoneDark, kStone, kStoneLight);
    // The discs shrink from 44 to 34, which leaves a gold ring 10 pixels wide. The ring ends 48 -
    // 44 = 4 pixels above the step, and the short post drawn last bridges that gap.
    const Pt hub = step.centre().up(8 + 48);
    c.ball(hub, 44, kBuildingGold);
    c.ball(hub, 34, kWater);
    c.ball(hub, 16, kStoneLight);
    c.post(step.centre().up(8), 6, 10, kBuildingGold);
    return c;
}

Canvas stonePath()
{
    Canvas c(1, 1, 4);
    const Diamond slab = c.footprint(0.96f);
    c.box(slab, 2, kStoneDark, kStone, kStone);
    const Pt middle = slab.centre().up(2);
    for (const Pt& p : { Pt { -18, -2 }, Pt { 14, -6 }, Pt { 2, 8 }, Pt { 22, 6 }, Pt { -6, -10 } })
        c.ball({ middle.x + p.x, middle.y + p.y }, 4, kStoneLight);
    return c;
}

// The stone path's picture for one connection frame: the slab with a lighter band toward each
// joined side, in the order t, b, r, l of the road tiler's keys. Frame 0 is the bare slab.
Canvas stonePathFrame(int frame)
{
    // The position in this list is the frame number, so reordering it would put the bands on the
    // wrong frames. `frame` must be 0 to 15, as it is used without a check.
    static const char* const kKeys[]
        = { "", "tl", "bl", "tr", "br", "trl", "tbl", "tbr", "brl", "rl", "tb", "t", "l", "r", "b", "tbrl" };
    // Every frame starts from the full path picture, so all frames have the same size, which
    // writeFrames relies on.
    Canvas c = stonePath();
    const Diamond slab = c.footprint(0.96f);
    const Pt middle = slab.centre().up(2);
    // One band per letter: "trl" draws three, and the empty key of frame 0 draws none.
    for (const char* side = kKeys[frame]; *side; ++side) {
        // Edge middles of the cell: t toward x - 1, b toward x + 1, r toward z - 1, l toward z + 1.
        const Pt edge = *side == 't' ? slab.top.toward(slab.left, 0.5f)
            : *side == 'b'           ? slab.right.toward(slab.bottom, 0.5f)
            : *side == 'r'           ? slab.top.toward(slab.right, 0.5f)
                                     : slab.left.toward(slab.bottom, 0.5f);
        const Pt end = edge.up(2);
        // The offset from the band's middle line to its long sides, made by turning the line's
        // direction a quarter and scaling it. Toward b the line runs about (23.5, 11.5), which
        // gives about (4.0, -4.7).
        const Pt across { (end.y - middle.y) * 0.35f, (middle.x - end.x) * 0.2f };
        fillPolygon(c.picture,
            { { middle.x - across.x, middle.y - across.y }, { end.x - across.x, end.y - across.y },
                { end.x + across.x, end.y + across.y }, { middle.x + across.x, middle.y + across.y } },
            kStoneLight);
    }
    return c;
}

// The garden's fence: hedges, corner posts and the two halves of the gate.
Canvas hedge(bool flipped)
{
    Canvas c(1, 1, 40);
    const Diamond base = c.footprint(0.9f);
    // The long side follows x when flipped, running down to the right, and z otherwise, running
    // down to the left.
    const Diamond body
        = flipped ? Diamond::around(base.centre(), 1, 0.35f, 0.9f) : Diamond::around(base.centre(), 0.35f, 1, 0.9f);
    c.box(body, 26, kLeafDark, kLeaf, kLeaf);
    return c;
}

Canvas cornerPost(Colour cap)
{
    Canvas c(1, 1, 50);
    const Diamond foot = c.footprint(0.4f);
    c.box(foot, 34, kStoneDark, kStone, kStoneLight);
    // The centre is 4 pixels above the post's top and the radius is 6, so the ball sinks in
    // slightly instead of floating.
    c.ball(foot.centre().up(38), 6, cap);
    return c;
}

Canvas gateHalf(bool left)
{
    Canvas c(1, 1, 60);
    const Diamond foot = c.footprint(0.9f);
    // The hinges are the middles of opposite edges, so both halves lie on one line through the
    // cell and each panel ends at its centre.
    const Pt hinge = left ? foot.top.toward(foot.left, 0.5f) : foot.right.toward(foot.bottom, 0.5f);
    c.post(hinge, 48, 6, kRedDark);
    const Pt middle = foot.centre();
    fillPolygon(c.picture, { hinge.up(40), middle.up(40), middle.up(12), hinge.up(12) }, kRedWood);
    return c;
}

// Bare earth with scaffolding and a warning sign.
Canvas constructionSite(int w, int l)
{
    Canvas c(w, l, 70);
    const Diamond ground = c.footprint(0.95f);
    c.box(ground, 3, kEarthDark, kEarth, kEarth);
    const Diamond frame = Diamond::around(ground.centre().up(3), float(w), float(l), 0.75f);
    for (Pt p : { frame.top, frame.left, frame.right, frame.bottom })
        c.post(p, 50, 4, kTimber);
    // Two rails, 3 pixels thick, along the front sides only. They are drawn after the posts and so
    // cross in front of them.
    for (float h : { 20.0f, 44.0f }) {
        fillPolygon(
            c.picture, { frame.left.up(h), frame.bottom.up(h), frame.bottom.up(h + 3), frame.left.up(h + 3) }, kTimber);
        fillPolygon(c.picture, { frame.bottom.up(h), frame.right.up(h), frame.right.up(h + 3), frame.bottom.up(h + 3) },
            kTimber);
    }
    const Pt sign = ground.centre().up(3);
    c.picture.fillRect(int(sign.x) - 9, int(sign.y) - 18, 18, 14, kWarning);
    c.picture.fillRect(int(sign.x) - 7, int(sign.y) - 12, 14, 3, kBlack);
    return c;
}

// A shade of its own for each catalogue building, from its did.
Colour tintOf(int did, int darken = 0)
{
    // For a did of 0 or more a channel lies between 90 and 229 before darkening. Did 5 gives 135,
    // 215 and 165, and with darken 40 it gives 95, 175 and 125. The floor of 0 keeps the cast to a
    // byte from wrapping.
    auto channel = [&](int step) { return std::uint8_t(std::max(0, 90 + (did * step) % 140 - darken)); };
    return { channel(37), channel(53), channel(71), 255 };
}

// A catalogue building without a drawing of its own, drawn by kind and footprint: a hall with a
// roof for buildings and wonders, a piece on a pedestal for artifacts, a shrub in a bed for
// decorations, a slab for paths.
Canvas generic(const DemoBuilding& b)
{
    const float w = float(b.width), l = float(b.length);
    switch (b.kind) {
    case kPath: {
        Canvas c(b.width, b.length, 4);
        c.box(c.footprint(0.96f), 2, kStoneDark, kStone, tintOf(b.did));
        return c;
    }
    case kDecoration: {
        Canvas c(b.width, b.length, 60);
        const Diamond bed = c.footprint(0.8f);
        c.box(bed, 6, kEarthDark, kEarth, kEarth);
        const Pt top = bed.centre().up(6);
        // Sized by the shorter side, so a shrub on a 1 x 2 bed has the same radius as on a 1 x 1
        // bed.
        c.ball(top.up(18), int(14 * std::min(w, l)), tintOf(b.did, 30));
        // The point ends up 24 * 0.8 = 19.2 pixels above the bed, close to the dark ball's centre
        // at 18. The smaller light ball therefore leaves a dark edge around it.
        c.ball(top.up(24).toward(top, 0.2f), int(9 * std::min(w, l)), tintOf(b.did));
        return c;
    }
    case kArtifact: {
        Canvas c(b.width, b.length, 70);
        const Diamond plinth = Diamond::around(c.footprint().centre(), w, l, 0.45f);
        c.box(plinth, 18, kStoneDark, kStone, kStoneLight);
        const Diamond piece = Diamond::around(plinth.centre().up(18), w, l, 0.28f);
        c.box(piece, 24, tintOf(b.did, 40), tintOf(b.did), tintOf(b.did));
        // The piece is 24 pixels tall and the ball reaches down to 30 - 7 = 23, so the two touch.
        c.ball(piece.centre().up(30), 7, kBuildingGold);
        return c;
    }
    default: {
        // Any kind without a case of its own lands here. Heights add up to 6 + 60 + 50 = 116 for a
        // wonder and 6 + 40 + 36 = 82 for the rest, within canvas heights of 150 and 110.
        const bool wonder = b.kind == kWonder;
        Canvas c(b.width, b.length, wonder ? 150 : 110);
        const Diamond base = c.footprint(0.9f);
        c.box(base, 6, kStoneDark, kStone, kStoneLight);
        const Diamond walls = Diamond::around(base.centre().up(6), w, l, 0.75f);
        const float tall = wonder ? 60 : 40;
        c.box(walls, tall, tintOf(b.did, 40), tintOf(b.did), tintOf(b.did));
        c.roof(Diamond::around(walls.centre().up(tall), w, l, 0.9f), wonder ? 50 : 36, kRoofBrownDark, kRoofBrown);
        return c;
    }
    }
}

// Several pictures of one footprint side by side on one sheet, a frame each.
Result<std::vector<std::uint8_t>> writeFrames(const std::vector<Canvas>& frames)
{
    // Needs at least one frame, and all frames of equal size: the size, footprint and centre are
    // read from the first one only.
    const Canvas& first = frames.front();
    const std::uint32_t w = first.picture.width;
    const std::uint32_t h = first.picture.height;
    bldtool::BldDescription d;
    d.version = 6;
    d.sheetFormat = bldtool::SheetFormat::Gif;
    // For the 1 x 1 path a frame is 102 x 56 pixels, so 16 frames make a sheet 1632 wide and frame
    // 3 starts at x = 306.
    d.sheet = Picture(w * std::uint32_t(frames.size()), h);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x)
                d.sheet.set(int(std::uint32_t(i) * w + x), int(y), frames[i].picture.at(x, y));
        d.header.rects.push_back({ int(std::uint32_t(i) * w), 0, int(w), int(h), 0, 0, true, 0 });
    }
    d.header.buildingHeight = first.height;
    d.header.tileWidth = first.width;
    d.header.tileHeight = first.length;
    // Measured within one frame, not across the whole sheet.
    d.header.rpX = int(first.centre.x);
    d.header.rpY = int(first.centre.y);
    d.header.states.push_back({ "idle", 0, {} });
    return bldtool::BldWriter::write(d);
}

// The single-picture form of writeFrames: the picture itself is the sheet, and one rect covers all
// of it.
Result<std::vector<std::uint8_t>> write(const Canvas& c)
{
    bldtool::BldDescription d;
    d.version = 6;
    d.sheetFormat = bldtool::SheetFormat::Gif;
    d.sheet = c.picture;
    d.header.buildingHeight = c.height;
    d.header.tileWidth = c.width;
    d.header.tileHeight = c.length;
    d.header.rpX = int(c.centre.x);
    d.header.rpY = int(c.centre.y);
    d.header.rects.push_back({ 0, 0, int(c.picture.width), int(c.picture.height), 0, 0, true, 0 });
    d.header.states.push_back({ "idle", 0, {} });
    return bldtool::BldWriter::write(d);
}

// Declared ahead because drawings() below calls it before its definition.
std::map<std::string_view, std::function<Canvas()>> handDrawn();

// A building at its last upgrade stage: the same drawing with its upper half gilded and a gold
// finial on top.
Canvas upgradedArt(Canvas c)
{
    // The canvas was passed by value, so these changes stay out of the caller's copy.
    Picture& p = c.picture;
    // Half of the canvas height, not of the drawn shape.
    const std::uint32_t top = p.height / 2;
    // Starts at the height, which no row can have, so an empty picture can be told apart
    // afterwards.
    std::uint32_t highest = p.height;
    for (std::uint32_t y = 0; y < p.height; ++y) {
        for (std::uint32_t x = 0; x < p.width; ++x) {
            Colour px = p.at(x, y);
            if (px[3] == 0)
                continue;
            highest = std::min(highest, y);
            // Averages each channel with gold and keeps the alpha: red wood (170, 40, 30) becomes
            // (205, 115, 35).
            if (y < top)
                p.set(int(x), int(y),
                    Colour { std::uint8_t((px[0] + 240) / 2), std::uint8_t((px[1] + 190) / 2),
                        std::uint8_t((px[2] + 40) / 2), px[3] });
        }
    }
    // Skips an empty picture, and one with too little room: the disc reaches up to 2 + 5 = 7
    // pixels above the highest painted row.
    if (highest < p.height && highest >= 8)
        p.fillCircle(int(p.width / 2), int(highest) - 2, 5, Colour { 250, 210, 60, 255 });
    return c;
}

// Built on the first call and kept for the rest of the run.
const std::map<std::string_view, std::function<Canvas()>>& drawings()
{
    static const std::map<std::string_view, std::function<Canvas()>> table = [] {
        std::map<std::string_view, std::function<Canvas()>> drawn = handDrawn();
        // Every building the catalogue offers has art: by hand, or by its kind.
        for (const DemoBuilding& b : demoBuildings()) {
            // A drawing by hand wins over the generic one. Expansions, materials and time crystals
            // get no art, and path_stone is left to framedDrawings(). The function stored here
            // refers to the catalogue entry itself, so the list from demoBuildings() must live as
            // long as this table.
            if (b.kind != kExpansion && b.kind != kMaterial && b.kind != kTimeCrystal && !drawn.count(b.name)
                && b.name != "path_stone")
                drawn.emplace(b.name, [&b] { return generic(b); });
        }
        return drawn;
    }();
    return table;
}

std::map<std::string_view, std::function<Canvas()>> handDrawn()
{
    return {
        { "bld_pavilion", pavilion },
        { "bld_pagoda", pagoda },
        { "bld_pavilion_upgraded", [] { return upgradedArt(pavilion()); } },
        { "bld_pagoda_upgraded", [] { return upgradedArt(pagoda()); } },
        { "bld_tea_house", teaHouse },
        { "deco_lotus_pond", lotusPond },
        { "deco_stone_lantern", stoneLantern },
        { "deco_bonsai", bonsai },
        { "wonder_great_wall", greatWall },
        { "time_machine", timeMachine },
        { "new_hedge_up", [] { return hedge(false); } },
        { "new_hedge_down", [] { return hedge(true); } },
        { "corner_n", [] { return cornerPost(kBuildingGold); } },
        { "corner_r", [] { return cornerPost(kStoneLight); } },
        { "corner_s", [] { return cornerPost(kRedWood); } },
        { "gate_left", [] { return gateHalf(true); } },
        { "gate_right", [] { return gateHalf(false); } },
        { "Construction_1x1", [] { return constructionSite(1, 1); } },
        { "Construction_1x2", [] { return constructionSite(1, 2); } },
        { "Construction_2x1", [] { return constructionSite(2, 1); } },
        { "Construction_2x2", [] { return constructionSite(2, 2); } },
        { "Construction_3x3", [] { return constructionSite(3, 3); } },
    };
}

// This prefix decides where a drawing goes: names carrying it are left out of names(), get a
// bundle key and are added as bundle files.
constexpr std::string_view kConstructionPrefix = "Construction_";

// Art with one frame per road connection (the frame the road tiler picks).
const std::map<std::string_view, std::function<std::vector<Canvas>()>>& framedDrawings()
{
    static const std::map<std::string_view, std::function<std::vector<Canvas>()>> table = {
        { "path_stone",
            [] {
                std::vector<Canvas> frames;
                // One frame for each entry of kKeys in stonePathFrame, in the same order.
                for (int frame = 0; frame <= 15; ++frame)
                    frames.push_back(stonePathFrame(frame));
                return frames;
            } },
    };
    return table;
}

} // namespace

// Names come out sorted within each table, with the framed ones after the rest.
std::vector<std::string_view> DemoBuildingArt::names()
{
    std::vector<std::string_view> list;
    for (const auto& [name, draw] : drawings()) {
        if (!name.starts_with(kConstructionPrefix))
            list.push_back(name);
    }
    for (const auto& [name, draw] : framedDrawings())
        list.push_back(name);
    return list;
}

// "bld_pagoda" becomes "img/buildings/bld_pagoda/bld_pagoda.bld" and "Construction_2x2" becomes
// "bundle_Construction_2x2.bld". Whether art of that name exists is not checked.
std::string DemoBuildingArt::assetKey(std::string_view name)
{
    if (name.starts_with(kConstructionPrefix))
        return "bundle_" + std::string(name) + ".bld";
    return "img/buildings/" + std::string(name) + "/" + std::string(name) + ".bld";
}

// Accepts the construction sites too, although names() does not list them. An unknown name is a
// failure.
Result<std::vector<std::uint8_t>> DemoBuildingArt::art(std::string_view name)
{
    if (auto framed = framedDrawings().find(name); framed != framedDrawings().end())
        return writeFrames(framed->second());
    auto found = drawings().find(name);
    if (found == drawings().end())
        return Result<std::vector<std::uint8_t>>::failure("no demo art named " + std::string(name));
    return write(found->second());
}

// Gives the pixels without encoding them. For framed art this is the first frame only, which for
// path_stone is the bare slab.
Result<bldtool::Picture> DemoBuildingArt::picture(std::string_view name)
{
    if (auto framed = framedDrawings().find(name); framed != framedDrawings().end())
        return framed->second().front().picture;
    auto found = drawings().find(name);
    if (found == drawings().end())
        return Result<bldtool::Picture>::failure("no demo art named " + std::string(name));
    return found->second().picture;
}

// Stops at the first failure and returns it; what was added before that stays in the builder.
Status DemoBuildingArt::addTo(ContentBuilder& builder)
{
    for (const auto& [name, draw] : drawings()) {
        auto bytes = write(draw());
        if (!bytes)
            return Status::failure(std::string(name) + ": " + bytes.error());
        // The builder takes file contents as a string, so the bytes are copied over unchanged.
        std::string file(bytes->begin(), bytes->end());
        // The construction sites travel in the application's bundle, the rest come from the server.
        Status added = name.starts_with(kConstructionPrefix)
            ? builder.addFile(std::string(kBundleFolder) + "/" + std::string(name) + ".bld", std::move(file))
            : builder.addAsset(assetKey(name), std::move(file));
        if (!added)
            return added;
    }
    // Framed art is added as assets without testing the prefix, so a construction site put in that
    // table would not reach the bundle folder.
    for (const auto& [name, draw] : framedDrawings()) {
        auto bytes = writeFrames(draw());
        if (!bytes)
            return Status::failure(std::string(name) + ": " + bytes.error());
        if (Status added = builder.addAsset(assetKey(name), std::string(bytes->begin(), bytes->end())); !added)
            return added;
    }
    return {};
}

} // namespace tessaly::content
