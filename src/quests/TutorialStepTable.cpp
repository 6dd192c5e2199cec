/*
 * Turns a step number into the dictionary of texts, flags and geometry that a tutorial view reads,
 * and fits an overlay's geometry to a control as it is laid out. The data sits in two constant
 * tables searched by step; a step found in neither gives a null row, nullopt or an empty Value, so
 * callers must test the answer. An overlay that follows a control reads its designed geometry back
 * from the dictionary, lets anchoredGeometry shift it onto the control's frame, and then, if other
 * controls must stay visible, passes it through keepClear, which places the arrow first and the
 * bubble second. Nothing here changes between calls, so the same input gives the same layout.
 */
#include "quests/TutorialStepTable.h"

#include "server/texts/UITextManager.h"
#include "ui/View.h"

#include <algorithm>
#include <array>

namespace tessaly {

namespace {

using L = TutorialStepTable::Layer;
using B = TutorialStepTable::BubbleRow;
using O = TutorialStepTable::OverlayRow;
using G = TutorialStepTable::OverlayGeometry;

// Rows are found by their step field, not by position, and the number inside a text key is not the
// step: step 1 uses TutorialStep_2_AlisterWelcome. The four flags are, in order, thinking,
// character hidden, skip mode and box bubble.
const std::array<B, 12>& tutorialBubbleRows()
{
    // The array size must equal the number of rows. With fewer rows the rest would be zero-filled,
    // and bubbleRow(0) would then find a row whose text key is null; with more rows the code does
    // not compile.
    static const std::array<B, 12> rows { {
        { 1, "TutorialStep_2_AlisterWelcome", false, false, false, false, L::Garden },
        { 4, "TutorialStep_5_AlisterWelcome2", false, false, false, false, L::Garden },
        { 7, "TutorialStep_8_AlisterIntro", false, false, true, false, L::Scene },
        { 8, "TutorialStep_9_AlisterIntro2", false, false, true, false, L::Scene },
        { 10, "TutorialStep_11_HogIntro2", false, true, false, true, L::Scene },
        { 11, "TutorialStep_12_AlisterCongrats", false, false, true, false, L::Scene },
        { 12, "TutorialStep_13_AlisterHmmmm", true, false, true, false, L::Scene },
        { 13, "TutorialStep_14_AlisterGardenIntro", false, false, false, false, L::Garden },
        { 14, "TutorialStep_15_AlisterGardenIntro2", false, false, false, false, L::Garden },
        { 17, "TutorialStep_17_AlisterGardenIntro3", true, false, false, false, L::Garden },
        { 27, "kTutorialStep_23_AlisterGardenIntro4Reputation", false, false, false, false, L::Garden },
        { 28, "TutorialStep_23_AlisterGardenIntro4", false, false, false, false, L::Garden },
    } };
    return rows;
}

// Step 2 centres on the screen width and step 25 follows the zoom: their rows hold placeholders
// that overlayGeometry() replaces.
const std::array<O, 12>& tutorialOverlayRows()
{
    // Each geometry reads bubble centre, arrow centre, hole, click area; the first is for iPad,
    // the second for other devices. In step 5 the arrow, hole and click area sit 65 points further
    // right off iPad (hole x 450 becomes 515), while the bubble stays at 500, 580.
    static const std::array<O, 12> rows { {
        { 2, "TutorialStep_3_ChangeGardenNameAvatar", L::Garden, 1, G {}, G {}, "topHud.gardenNameButton" },
        { 5, "TutorialStep_6_TapTimeMachine", L::Garden, 3,
            G { { 500, 580 }, { 635, 370 }, { 450, 305, 130, 130 }, { 450, 315, 110, 110 } },
            G { { 500, 580 }, { 700, 370 }, { 515, 305, 130, 130 }, { 515, 315, 110, 110 } } },
        { 6, "TutorialStep_7_SceneSelectArrow", L::Popups, 3,
            G { { 700, 250 }, { 420, 255 }, { 130, 145, 210, 210 }, { 145, 160, 200, 170 } },
            G { { 700, 250 }, { 420, 220 }, { 107, 110, 210, 210 }, { 122, 125, 200, 170 } }, "tile-28" },
        { 9, "TutorialStep_10_HogIntro", L::Scene, 3,
            G { { 700, 120 }, { 420, 120 }, { 270, 80, 100, 100 }, { 270, 80, 100, 100 } },
            G { { 765, 120 }, { 485, 120 }, { 335, 80, 100, 100 }, { 335, 80, 100, 100 } } },
        { 16, "kTutorialStep_17_NewQuestReady", L::Garden, 3,
            G { { 510, 150 }, { 230, 150 }, { 33, 108, 90, 90 }, { 35, 110, 85, 85 } },
            G { { 510, 190 }, { 230, 190 }, { 33, 148, 90, 90 }, { 35, 150, 85, 85 } }, "tutorialQuestButton" },
        { 19, "TutorialStep_19_BuildIconArrow", L::Garden, 2,
            G { { 240, 460 }, { 128, 621 }, { 100, 688, 60, 60 }, { 100, 688, 60, 60 } },
            G { { 240, 460 }, { 178, 586 }, { 145, 643, 80, 80 }, { 145, 643, 80, 80 } }, "bottomHud.buildButton" },
        { 20, "kTutorialStep_19_BuildIconArrow2ArtEffects", L::Garden, 2,
            G { { 310, 470 }, { 325, 630 }, { 297, 695, 60, 60 }, { 297, 695, 60, 60 } },
            G { { 310, 435 }, { 205, 595 }, { 170, 650, 80, 80 }, { 170, 650, 80, 80 } }, "drawer.tabButton.artifact" },
        { 21, "kTutorialStep_20_AnubisArrow_Part1", L::Garden, 2,
            G { { 238, 310 }, { 86, 475 }, { 0, 550, 160, 160 }, { 0, 550, 160, 160 } },
            G { { 308, 190 }, { 156, 355 }, { 70, 430, 160, 160 }, { 70, 430, 160, 160 } },
            "buildTile-egyptian_standing_anubis/buildTile.buyFront" },
        { 22, "kTutorialStep_20_AnubisArrow_Part2", L::Garden, 3,
            G { { 240, 267 }, { 670, 255 }, { 570, 220, 60, 60 }, { 570, 220, 60, 60 } },
            G { { 240, 267 }, { 832, 92 }, { 732, 57, 90, 90 }, { 732, 57, 90, 90 } },
            "PlacementPopover/acceptButton" },
        { 23, "kTutorialStep_20_AnubisArrow_Part3Stamp", L::Garden, 3,
            G { { 250, 285 }, { 730, 280 }, { 520, 250, 150, 60 }, { 510, 250, 150, 60 } },
            G { { 250, 140 }, { 995, 135 }, { 520, 105, 415, 85 }, { 510, 105, 415, 85 } }, "PlacementPopover" },
        // The click area is empty: the overlay swallows every touch while construction runs.
        { 24, "kTutorialStep_20_AnubisArrow_Part4Wait", L::Garden, 3,
            G { { 250, 370 }, { 650, 370 }, { 520, 340, 60, 60 }, { 530, 350, 0, 0 } },
            G { { 325, 350 }, { 725, 350 }, { 595, 320, 60, 60 }, { 605, 330, 0, 0 } } },
        { 25, "TutorialStep_21_CompleteArrow", L::Garden, 3, G {}, G {}, "tag:421/tapToFinishButton" },
    } };
    return rows;
}

// Step 25: offsets, hole and click sizes by device and zoom.
G completeArrowGeometry(bool iPad, float zoom)
{
    // An iPad ignores the zoom and has its hole at 510, 245 with side 70. Elsewhere the side is
    // 140 and the layout shifts: at zoom 2 or more the hole starts at 570, 130, below that at 540,
    // 180. Hole and click area share their top left corner, so they have the same centre only when
    // their sizes are equal.
    double dx = 0, dy = 0, hole = 70, click = 60;
    if (!iPad) {
        hole = click = 140;
        if (zoom >= 2.0f) {
            dx = 60;
            dy = -115;
        } else {
            dx = 30;
            dy = -65;
        }
    }
    return G { { 250 + dx, 280 + dy }, { 650 + dx, 285 + dy }, { 510 + dx, 245 + dy, hole, hole },
        { 510 + dx, 245 + dy, click, click } };
}

// Step 2: the garden name in the middle of the top bar.
G gardenNameGeometry(bool iPad, double width)
{
    // On a screen 1152 wide and not an iPad, the hole runs from x 476 to 676 at y 50, and the
    // click area from 496 to 666 inside it.
    const double top = iPad ? 40 : 50;
    return G { { width / 2 - 12, 335 }, { width / 2 - 12, 125 }, { width / 2 - 100, top, 200, 40 },
        { width / 2 - 80, top, 170, 40 } };
}

double tutorialNumber(const Value& value, const char* key)
{
    // A value that is not keyed, a missing key and an entry that is not a number all read as 0, so
    // a damaged rectangle comes out with zero sizes instead of failing.
    const Value* found = value.isKeyed() ? value.find(key) : nullptr;
    return found && found->isNumber() ? found->asDouble() : 0;
}

} // namespace

// Bubbles are tested first, so a step entered in both tables would count as a bubble and its
// overlay row would be ignored by callers that go by kind. Steps in neither table, such as 0, 3
// and 15, are Other.
TutorialStepTable::Kind TutorialStepTable::kindOf(int step)
{
    if (bubbleRow(step))
        return Kind::Bubble;
    if (overlayRow(step))
        return Kind::Overlay;
    return Kind::Other;
}

// The pointer leads into the static table, so it stays valid after the call and must not be freed;
// null means the step has no bubble.
const TutorialStepTable::BubbleRow* TutorialStepTable::bubbleRow(int step)
{
    for (const B& row : tutorialBubbleRows())
        if (row.step == step)
            return &row;
    return nullptr;
}

const TutorialStepTable::OverlayRow* TutorialStepTable::overlayRow(int step)
{
    for (const O& row : tutorialOverlayRows())
        if (row.step == step)
            return &row;
    return nullptr;
}

std::optional<TutorialStepTable::OverlayGeometry> TutorialStepTable::overlayGeometry(
    int step, bool iPad, double screenWidth, float zoom)
{
    const OverlayRow* row = overlayRow(step);
    if (!row)
        return std::nullopt;
    // Steps 2 and 25 have to be answered before the table is read. Their rows hold empty geometry,
    // which would put bubble and arrow at 0, 0 and leave the overlay without a hole.
    if (step == 2)
        return gardenNameGeometry(iPad, screenWidth);
    if (step == 25)
        return completeArrowGeometry(iPad, zoom);
    return iPad ? row->pad : row->other;
}

namespace {

// A rectangle of `size` centred on `centre`.
Rect centredRect(Point centre, Size size)
{
    return { centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height };
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap. A rectangle
// without size that lies strictly inside the other does count here, although overlapArea gives 0
// for it.
bool overlaps(const Rect& a, const Rect& b)
{
    return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width
        && a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
}

// An ellipse inscribed in a rectangle covers the rectangle's corners once it is √2 times as large.
constexpr double kCoverScale = 1.42;
// The bubble's size as the overlay draws it, on the larger device.
constexpr Size kBubbleSize { 485, 292 };

} // namespace

// Each part of the path is looked up under the view that the part before it found, so
// "PlacementPopover/acceptButton" cannot match an accept button elsewhere. A part that is not
// found ends the walk with null, and an empty path answers the root itself.
View* TutorialStepTable::findTarget(View& root, std::string_view path)
{
    View* at = &root;
    while (at && !path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        // Without a further slash the rest becomes empty, which ends the loop after this part.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // The tag is built digit by digit: "tag:421" goes 4, 42, 421. Everything after the colon
        // must be decimal digits, since characters are not checked.
        if (part.starts_with("tag:")) {
            int tag = 0;
            for (char c : part.substr(4))
                tag = tag * 10 + (c - '0');
            at = at->viewWithTag(tag);
        } else {
            at = at->viewWithAccessibilityIdentifier(part);
        }
    }
    return at;
}

TutorialStepTable::OverlayGeometry TutorialStepTable::anchoredGeometry(
    const OverlayGeometry& table, const Rect& target, Size screen)
{
    // The shift is measured between centres, so a control of another size still ends up in the
    // middle. For step 16 on iPad the hole's centre is 78, 153; a 50 by 50 button centred at 100,
    // 200 gives a shift of 22, 47, which takes the arrow from 230, 150 to 252, 197.
    const Point centre = target.center();
    const Point tableCentre = table.hole.center();
    const double dx = centre.x - tableCentre.x;
    const double dy = centre.y - tableCentre.y;
    OverlayGeometry g;
    // Width and height grow separately and the table's size is the minimum: with a table hole of
    // 90, a side of 50 needs 71 and stays 90, while a side of 100 becomes 142.
    g.hole = centredRect(centre,
        { std::max(table.hole.size.width, target.size.width * kCoverScale),
            std::max(table.hole.size.height, target.size.height * kCoverScale) });
    // An empty click area means that the step blocks every touch. Without this test the max below
    // would grow it to the control's size and open it.
    const bool noClick = table.click.size.width <= 0 || table.click.size.height <= 0;
    g.click = noClick ? centredRect(centre, { 0, 0 })
                      : centredRect(centre,
                          { std::max(table.click.size.width, target.size.width * kCoverScale),
                              std::max(table.click.size.height, target.size.height * kCoverScale) });
    g.arrow = { table.arrow.x + dx, table.arrow.y + dy };
    // The arrow's tip keeps to the screen.
    g.arrow.x = std::clamp(g.arrow.x, 0.0, screen.width);
    g.arrow.y = std::clamp(g.arrow.y, 0.0, screen.height);
    // The bubble keeps its place on the screen unless the hole moved under it; then it goes to
    // the half of the screen the hole is not in.
    g.bubble = table.bubble;
    // The size of the larger bubble is used on both device classes, so the smaller iPad bubble
    // gets more room than it needs.
    auto bubbleRect = [&] { return centredRect(g.bubble, kBubbleSize); };
    if (overlaps(bubbleRect(), g.hole)) {
        const double halfW = kBubbleSize.width / 2, halfH = kBubbleSize.height / 2;
        // Above is tried first and fits when the hole's top is at 302 or lower on the screen (292
        // for the bubble, 10 for the gap). On a screen 768 high, a hole from 400 to 500 puts the
        // bubble's centre at 244; a hole from 200 to 300 leaves no room above, so the centre goes
        // below, to 456.
        const double above = g.hole.origin.y - halfH - 10;
        const double below = g.hole.origin.y + g.hole.size.height + halfH + 10;
        if (above - halfH >= 0)
            g.bubble.y = above;
        else if (below + halfH <= screen.height)
            g.bubble.y = below;
        else
            g.bubble.x = centre.x < screen.width / 2 ? screen.width - halfW - 10 : halfW + 10;
    }
    // std::clamp needs a lower bound that is not above the upper one. The max keeps that true on a
    // screen smaller than the bubble, where both bounds become half the bubble's size.
    g.bubble.x = std::clamp(
        g.bubble.x, kBubbleSize.width / 2, std::max(kBubbleSize.width / 2, screen.width - kBubbleSize.width / 2));
    g.bubble.y = std::clamp(
        g.bubble.y, kBubbleSize.height / 2, std::max(kBubbleSize.height / 2, screen.height - kBubbleSize.height / 2));
    return g;
}

namespace {

// The arrow's picture and how far it swings (the overlay's sizes), with a little air.
constexpr double kArrowSide = 88;
constexpr double kArrowSwing = 10;
constexpr double kClearGap = 8;

// The overlap runs from the larger left edge to the smaller right edge, and is negative when the
// two lie apart. Both sides are tested because two negative lengths would multiply to a positive
// area.
double overlapArea(const Rect& a, const Rect& b)
{
    const double w = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width) - std::max(a.origin.x, b.origin.x);
    const double h
        = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height) - std::max(a.origin.y, b.origin.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// This is the bounding box, including any space between the two. An empty rectangle at 0, 0 would
// stretch it to the screen's corner, so callers should leave empty ones out.
Rect unionOf(const Rect& a, const Rect& b)
{
    const double left = std::min(a.origin.x, b.origin.x), top = std::min(a.origin.y, b.origin.y);
    const double right = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const double bottom = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return { left, top, right - left, bottom - top };
}

} // namespace

// Covers both ends of the swing. Around 100, 100 the picture spans 56 to 144; direction 1 extends
// the top to 46 and direction 4 extends the left edge to 46. Any other direction has no swing,
// just as the overlay leaves such an arrow still.
Rect TutorialStepTable::arrowBox(Point centre, int direction)
{
    Rect box = centredRect(centre, { kArrowSide, kArrowSide });
    switch (direction) {
    // The fall-through is needed: moving the top up by itself would shift the box and lose the
    // lowest strip of the picture's resting place.
    case 1: box.origin.y -= kArrowSwing; [[fallthrough]];
    case 2: box.size.height += kArrowSwing; break;
    case 3: box.size.width += kArrowSwing; break;
    case 4:
        box.origin.x -= kArrowSwing;
        box.size.width += kArrowSwing;
        break;
    default: break;
    }
    return box;
}

// Changes only the arrow and the bubble in the geometry, never the hole or the click area. The
// caller must store the returned direction with it, because an arrow that moved may point another
// way than the step's row says.
int TutorialStepTable::keepClear(
    OverlayGeometry& g, int direction, const Rect& target, const std::vector<Rect>& clear, Size bubble, Size screen)
{
    auto meetsAny = [&](const Rect& box) {
        return std::any_of(clear.begin(), clear.end(), [&](const Rect& r) { return overlaps(box, r); });
    };
    // The arrow: off the controls beside the target, above the group the target is part of.
    if (meetsAny(arrowBox(g.arrow, direction))) {
        // The group is the target joined with the controls that overlap it. Each control is
        // compared with the target, not with the growing group, so a neighbour of a neighbour
        // stays out.
        Rect group = target;
        for (const Rect& r : clear)
            if (overlaps(r, target))
                group = unionOf(group, r);
        // The distance from the group's edge to the arrow's centre is 8 + 10 + 44 = 62: gap, swing
        // and half the picture. A further 44 must fit before the screen's edge, so the left side
        // is taken when the group starts at x 106 or more.
        const double reach = kClearGap + kArrowSwing + kArrowSide / 2;
        const double left = group.origin.x - reach;
        const double above = group.origin.y - reach;
        if (left - kArrowSide / 2 >= 0) {
            direction = 4;
            g.arrow = { left, target.center().y };
        } else if (above - kArrowSide / 2 >= 0) {
            direction = 2;
            g.arrow = { target.center().x, above };
        } else {
            direction = 1;
            g.arrow = { target.center().x, group.origin.y + group.size.height + reach };
        }
    }
    // The bubble: where it is if that covers nothing; else beside everything that must show.
    std::vector<Rect> shown = clear;
    // The bubble must also stay off the hole and the arrow, which is why the arrow is settled
    // first and its box is taken with the new direction. These two entries also make the list
    // non-empty, as front() requires.
    shown.push_back(g.hole);
    shown.push_back(arrowBox(g.arrow, direction));
    Rect all = shown.front();
    for (const Rect& r : shown)
        all = unionOf(all, r);
    const double halfW = bubble.width / 2, halfH = bubble.height / 2;
    auto clampY = [&](double y) { return std::clamp(y, halfH, std::max(halfH, screen.height - halfH)); };
    auto clampX = [&](double x) { return std::clamp(x, halfW, std::max(halfW, screen.width - halfW)); };
    // The order is the preference: present place, right, left, above, below. Only the crosswise
    // coordinate is clamped, so a side without room fails the screen test instead of sliding back
    // over the controls. With everything between x 400 and 600, a bubble 485 wide is centred at
    // 850.5 on the right and ends at 1093, which fits a width of 1152 but not 1024.
    const Point candidates[] = {
        g.bubble,
        { all.origin.x + all.size.width + kClearGap + halfW, clampY(g.bubble.y) },
        { all.origin.x - kClearGap - halfW, clampY(g.bubble.y) },
        { clampX(g.bubble.x), all.origin.y - kClearGap - halfH },
        { clampX(g.bubble.x), all.origin.y + all.size.height + kClearGap + halfH },
    };
    auto onScreen = [&](Point c) {
        return c.x - halfW >= 0 && c.y - halfH >= 0 && c.x + halfW <= screen.width && c.y + halfH <= screen.height;
    };
    // Areas are added up for each rectangle, so a spot where several overlap, such as a control
    // inside the hole, weighs more.
    auto covered = [&](Point c) {
        double area = 0;
        for (const Rect& r : shown)
            area += overlapArea(centredRect(c, bubble), r);
        return area;
    };
    std::optional<Point> best;
    double least = 0;
    // The strict comparison keeps the earlier candidate on a tie, and the first one that covers
    // nothing ends the search; a bubble already clear of everything therefore stays put.
    for (const Point& c : candidates) {
        if (!onScreen(c))
            continue;
        const double area = covered(c);
        if (!best || area < least) {
            best = c;
            least = area;
        }
        if (area == 0)
            break;
    }
    // If no candidate fits on the screen as a whole, the bubble keeps the place it came with.
    if (best)
        g.bubble = *best;
    return direction;
}

// The arrow's direction is not part of the geometry, so a caller that changes it has to set that
// entry as well.
void TutorialStepTable::setGeometry(Value& data, const OverlayGeometry& g)
{
    data.set(kBubblePositionKey, pointValue(g.bubble));
    data.set(kArrowPositionKey, pointValue(g.arrow));
    data.set(kHoleRectKey, rectValue(g.hole));
    data.set(kClickRectKey, rectValue(g.click));
}

// Missing entries give points and rectangles of zeros, so the result is usable even for an empty
// dictionary, but its hole then has no size.
TutorialStepTable::OverlayGeometry TutorialStepTable::geometryOf(const Value& data)
{
    auto entry = [&](const char* key) {
        static const Value none;
        const Value* v = data.isKeyed() ? data.find(key) : nullptr;
        return v ? *v : none;
    };
    return { pointFrom(entry(kBubblePositionKey)), pointFrom(entry(kArrowPositionKey)), rectFrom(entry(kHoleRectKey)),
        rectFrom(entry(kClickRectKey)) };
}

// A text that is not in the store shows as its full lookup key, for example
// "TutorialStep_6_TapTimeMachine.title", which makes the gap easy to spot on screen.
std::string TutorialStepTable::titleOf(const std::string& key)
{
    return UITextManager::getTutorialTextByKey(key + ".title").value_or(key + ".title");
}

std::string TutorialStepTable::descriptionOf(const std::string& key)
{
    return UITextManager::getTutorialTextByKey(key + ".desc").value_or(key + ".desc");
}

// The row's layer is not in the dictionary; whoever places the view has to read it from the row.
Value TutorialStepTable::bubbleData(int step)
{
    const BubbleRow* row = bubbleRow(step);
    if (!row)
        return Value();
    return Value::dictionary({ { kStepKey, Value::integer(step) }, { kTitleKey, titleOf(row->textKey) },
        { kDescriptionKey, descriptionOf(row->textKey) }, { kThinkingKey, row->thinking },
        { kCharacterHiddenKey, row->characterHidden }, { kSkipModeKey, row->skipMode },
        { kBoxBubbleKey, row->boxBubble } });
}

Value TutorialStepTable::overlayData(int step, bool iPad, double screenWidth, float zoom)
{
    const OverlayRow* row = overlayRow(step);
    const auto geometry = overlayGeometry(step, iPad, screenWidth, zoom);
    if (!row || !geometry)
        return Value();
    // The bubble flag is true for step 2 alone and makes the overlay use its speech bubble
    // picture; the other steps get the box picture.
    Value data = Value::dictionary({ { kStepKey, Value::integer(step) }, { kTitleKey, titleOf(row->textKey) },
        { kDescriptionKey, descriptionOf(row->textKey) }, { kIsBubbleKey, step == 2 } });
    // Step 2 shows the guide; the others hide it.
    if (step != 2)
        data.set(kCharacterHiddenKey, true);
    data.set(kBubblePositionKey, pointValue(geometry->bubble));
    data.set(kArrowDirectionKey, Value::integer(row->arrowDirection));
    data.set(kArrowPositionKey, pointValue(geometry->arrow));
    data.set(kHoleRectKey, rectValue(geometry->hole));
    data.set(kClickRectKey, rectValue(geometry->click));
    return data;
}

// The keys must match those pointFrom reads, since a renamed key would silently read as 0. The
// same holds for rectValue and rectFrom.
Value TutorialStepTable::pointValue(Point p)
{
    return Value::dictionary({ { "x", p.x }, { "y", p.y } });
}

Value TutorialStepTable::rectValue(const Rect& r)
{
    return Value::dictionary(
        { { "x", r.origin.x }, { "y", r.origin.y }, { "width", r.size.width }, { "height", r.size.height } });
}

Point TutorialStepTable::pointFrom(const Value& value)
{
    return { tutorialNumber(value, "x"), tutorialNumber(value, "y") };
}

Rect TutorialStepTable::rectFrom(const Value& value)
{
    return { tutorialNumber(value, "x"), tutorialNumber(value, "y"), tutorialNumber(value, "width"),
        tutorialNumber(value, "height") };
}

} // namespace tessaly
