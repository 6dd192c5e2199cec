/*
 * Lays out the demo scenes and turns a layout into the entries of a scene archive: an XML
 * definition, a backdrop and one PNG per frame of each thing. layoutOf picks a hand-made table or
 * a seeded pattern and moves the things into the playable height, so the other methods are meant
 * to work on its result. definitionXml nests the placements inside the backdrop's node, and files
 * draws the pictures under the names that definition refers to. itemNames numbers the same
 * placements as findable items. Nothing is kept between calls; the scene name alone seeds the
 * pattern and the pictures.
 */
#include "SceneLayouts.h"

#include "XmlEscape.h"

#include <algorithm>
#include <array>
#include <set>

namespace tessaly::content {

namespace {

// clang-format off
const std::vector<Placement> kTeaHouse = {
    { "teapot", 200, 500, Motion::Still },
    { "tray", 760, 506, Motion::Still, "cup", 20, -8 },
    { "lantern", 220, 160, Motion::Flicker },
    { "lantern", 804, 160, Motion::Flicker },
    { "fan", 500, 200, Motion::Sway },
    { "vase", 60, 350 },
    { "abacus", 520, 300 },
    { "coin", 860, 372 },
    { "book", 330, 372 },
    { "bell", 640, 350, Motion::Sway },
    { "scroll", 960, 300 },
    { "umbrella", 40, 560 }, // above the bottom bar: an item under it could never be tapped
    { "bird", 300, 250, Motion::Bob },
};
// This scene is drawn with twins, so each x stays below 512: the copy stands 512 further right,
// and the umbrella at 470 gets its second one at 982, still inside the 1024 points.
const std::vector<Placement> kLotusPond = {
    { "lotus", 120, 440 },
    { "frog", 360, 570 },
    { "fish", 240, 560, Motion::Bob },
    { "bird", 420, 200, Motion::Bob },
    { "kite", 110, 90, Motion::Sway },
    { "lantern", 70, 300, Motion::Flicker },
    { "umbrella", 470, 556 },
    { "coin", 300, 360 },
    { "bell", 250, 236, Motion::Sway },
    { "tray", 160, 560, Motion::Still, "teapot", 32, -16 },
};
// The two candles are two clips of one object: they become two nodes in the definition but a
// single item name.
const std::vector<Placement> kScholarStudy = {
    { "book", 120, 105 },
    { "scroll", 260, 215 },
    { "brush", 620, 470 },
    { "inkstone", 700, 488 },
    { "candle", 860, 470, Motion::Flicker },
    { "candle", 160, 560, Motion::Flicker },
    { "mirror", 330, 325 },
    { "key", 180, 435 },
    { "abacus", 200, 325 },
    { "comb", 300, 105 },
    { "mask", 900, 360, Motion::Sway },
    { "tray", 800, 492, Motion::Still, "cup", -16, -8 },
    { "coin", 470, 570 },
};
// The tutorial's riverfront: the biplane to find first, high in the sky where the tutorial's
// hole for it opens (100 x 100 points whose middle is 130 down the screen and 320 across on
// iPad, 385 across in the wider layout, whose scene sits 65 further right). The cup on the tray
// leads the list, so it is sought beside its tray: found after the tray it would be gone with it.
const std::vector<Placement> kGizaRiverfront = {
    { "tray", 700, 560, Motion::Still, "cup", 20, -8 },
    { "biplane", 320, 74, Motion::Bob },
    { "vase", 140, 300 },
    { "key", 300, 470 },
    { "drum", 760, 470 },
    { "mask", 900, 300, Motion::Sway },
    { "coin", 420, 560 },
    { "mirror", 640, 350 },
    { "fish", 260, 560, Motion::Bob },
    { "scroll", 880, 540 },
    { "bird", 180, 120, Motion::Bob },
    { "lantern", 60, 200, Motion::Flicker },
};
// Spots for the scenes placed by pattern: on shelves, the table and the floor.
constexpr std::array<std::pair<int, int>, 13> kSpots = { {
    { 140, 280 }, { 260, 282 }, { 420, 280 }, { 600, 462 }, { 720, 464 }, { 860, 462 },
    { 160, 620 }, { 340, 680 }, { 520, 610 }, { 700, 700 }, { 900, 640 }, { 760, 190 }, { 20, 700 },
} };
// Lantern, tray and cup are left out because patterned adds those itself. The length of 20 shares
// no factor with the step of 7 used there, which keeps the eleven picks of a scene different; a
// list of 21 would repeat after three.
constexpr std::array<std::string_view, 20> kPatternThings = {
    "vase", "fan", "book", "bell", "key", "umbrella", "drum", "mask", "coin", "mirror",
    "kite", "abacus", "comb", "inkstone", "scroll", "teapot", "brush", "frog", "bird", "fish",
};
// clang-format on

SceneLayout patterned(std::string_view scene)
{
    // Backdrop, mode, twins and timecap keep the defaults of SceneLayout. Some spots lie below the
    // playable bottom of 591, such as those at y 700, and rely on the clamp in layoutOf.
    SceneLayout layout;
    layout.scene = std::string(scene);
    const std::uint32_t seed = SceneLayouts::seedOf(scene);
    // Fills the first eleven of the thirteen spots; the last two are kept for the lantern and the
    // tray below.
    for (std::size_t i = 0; i + 2 < kSpots.size(); ++i) {
        // With a seed divisible by 20 the indexes run 0, 7, 14, 1, 8 and so on: vase, mask,
        // scroll, fan, coin. Another remainder starts elsewhere in the list with the same stride.
        const std::string_view object = kPatternThings[(seed + i * 7) % kPatternThings.size()];
        const Motion motion = i == 2 ? Motion::Sway : (i == 5 ? Motion::Bob : Motion::Still);
        layout.placements.push_back({ object, kSpots[i].first, kSpots[i].second, motion });
    }
    layout.placements.push_back({ "lantern", kSpots[11].first, kSpots[11].second, Motion::Flicker });
    layout.placements.push_back({ "tray", kSpots[12].first + 40, kSpots[12].second, Motion::Still, "cup", 18, -8 });
    return layout;
}

std::string number(int v)
{
    return std::to_string(v);
}

// The animation element of a motion ("" for still things). Each track's timer ticks 100 ms.
std::string animationXml(const SceneThing& thing, Motion motion)
{
    // For a still thing the switch returns an empty string and this opening tag is dropped, so its
    // node has no animation element at all.
    std::string xml = "      <animation>\n";
    switch (motion) {
    case Motion::Still: return {};
    case Motion::Flicker:
        // The length 900 divided by the interval 300 gives three steps, the number of frames a
        // flickering thing has; a thing with another frame count would need other numbers here.
        xml += "        <track type=\"frame_sequence\" length=\"900\" startTime=\"0\" loop=\"true\" "
               "posEnabled=\"false\" rotationEnabled=\"false\" interval=\"300\" definite_interval=\"0|300|600\"/>\n";
        xml += "        <track type=\"frame_transformation\" length=\"900\" startTime=\"0\" loop=\"true\" "
               "posEnabled=\"false\" rotationEnabled=\"false\" interval=\"100\"/>\n";
        break;
    case Motion::Sway:
    case Motion::Bob: {
        // Sway and bob share one track form and differ in which channel is enabled: rotation for a
        // sway, position for a bob. The other channel's samples are written as zeros.
        const bool sway = motion == Motion::Sway;
        xml += std::string(
                   "        <track type=\"frame_transformation\" length=\"1600\" startTime=\"0\" loop=\"true\" ")
            + "posEnabled=\"" + (sway ? "false" : "true") + "\" rotationEnabled=\"" + (sway ? "true" : "false")
            + "\" interval=\"100\">\n";
        // The steps begin and end at 0, so the motion joins up with its start when it loops. All
        // are even, which keeps step / 2 exact: the peak of 6 is a bob of 3 points, or a rotation
        // of 12 for a sway.
        constexpr int kSteps[] = { 0, 2, 4, 6, 4, 2, 0, -2, -4, -6, -4, -2, 0 };
        int frame = 0;
        for (int step : kSteps) {
            const std::string pos = sway ? "0,0" : "0," + number(step / 2);
            xml += "          <sample pos=\"" + pos + "\" rotation=\"" + number(sway ? step * 2 : 0) + "\" frame=\""
                + number(frame++) + "\"/>\n";
        }
        xml += "        </track>\n";
        break;
    }
    }
    (void)thing;
    return xml + "      </animation>\n";
}

// Writes one clip. x and y are its centre in the parent's space, and inner is the finished XML of
// a child clip, or empty. The child goes inside the node, so it shares the parent's position and
// motion.
std::string nodeXml(const SceneThing& thing, int index, int x, int y, Motion motion, const std::string& inner,
    const std::string& indent)
{
    const bool animated = motion != Motion::Still;
    // The index tells clips of the same object apart: the two lanterns of the tea house become
    // instance3_anim_lantern_instance1 and instance4_anim_lantern_instance1.
    const std::string name
        = "instance" + number(index) + "_" + (animated ? "anim_" : "") + std::string(thing.object) + "_instance1";
    // The pivot is the middle of the picture and the offset is the same amount negated, which
    // centres the picture on pos. Division cuts toward zero on both sides, so an odd width of 65
    // gives 32 and -32, and the two still cancel.
    std::string xml = indent + "<Node name=\"" + name + "\" frameid=\"0\" rotation=\"0\" pivot=\""
        + number(thing.width / 2) + "," + number(thing.height / 2) + "\" pos=\"" + number(x) + "," + number(y)
        + "\" offset=\"" + number(-thing.width / 2) + "," + number(-thing.height / 2) + "\" dimension=\""
        + number(thing.width) + "," + number(thing.height) + "\">\n";
    // The url is only the start of a file name: frame number and extension complete it, as in
    // lantern_0.png. files must build its names in the same way.
    xml += indent + "  <ImageFrames length=\"" + number(thing.frames) + "\" url=\"" + std::string(thing.object)
        + "_\" ext=\"png\"/>\n";
    xml += animationXml(thing, motion);
    xml += inner;
    return xml + indent + "</Node>\n";
}

} // namespace

std::uint32_t SceneLayouts::seedOf(std::string_view name)
{
    // The 32-bit FNV-1a hash. Unsigned arithmetic wraps by definition, and the cast to an unsigned
    // byte gives the same result whether char is signed or not, so a scene name has one seed on
    // every platform.
    std::uint32_t hash = 2166136261u;
    for (char c : name)
        hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
    return hash;
}

SceneLayout SceneLayouts::layoutOf(std::string_view sceneName)
{
    SceneLayout layout;
    // The values follow the field order of SceneLayout: scene, backdrop, mode, twins, timecap,
    // placements. The table is copied into the layout, so the clamp below changes the copy and not
    // the shared table.
    if (sceneName == "scene_tea_house")
        layout = { std::string(sceneName), Backdrop::TeaHouse, 1, false, false, kTeaHouse };
    else if (sceneName == "scene_lotus_pond")
        layout = { std::string(sceneName), Backdrop::LotusPond, 4, true, true, kLotusPond };
    else if (sceneName == "scene_scholar_study")
        layout = { std::string(sceneName), Backdrop::ScholarStudy, 2, false, false, kScholarStudy };
    else if (sceneName == kTutorialScene)
        layout = { std::string(sceneName), Backdrop::Generic, 1, false, false, kGizaRiverfront };
    else
        layout = patterned(sceneName);
    // Every thing stays whole between the top bar and the bottom bar: one under a bar could
    // never be tapped, and a hint would light it where nothing shows.
    for (Placement& p : layout.placements) {
        // A thing 100 high may have its centre from 50 to 541, so a pattern spot at y 700 moves up
        // to 541. std::clamp needs its lower bound not above the upper one, so no thing may be
        // higher than 591. Only y is corrected; x is used as the tables give it.
        if (const SceneThing* thing = SceneArt::thing(p.object))
            p.y = std::clamp(p.y, kPlayableTop + thing->height / 2, kPlayableBottom - thing->height / 2);
    }
    return layout;
}

std::string SceneLayouts::definitionXml(const SceneLayout& layout)
{
    const std::string scene = escapeXmlText(layout.scene);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scene name=\"" + scene + "\">\n";
    // The backdrop's node stays open here and is closed in the last line, which makes every other
    // clip its child. Its pivot and offset are zero, so the children's positions count from the
    // scene's top-left corner.
    xml += "  <Node name=\"bg_" + scene
        + "\" frameid=\"0\" rotation=\"0\" pivot=\"0,0\" pos=\"0,0\" offset=\"0,0\" "
          "dimension=\"1024,768\">\n    <ImageFrames length=\"1\" url=\"bg_\" ext=\"png\"/>\n";
    // Counts on through both copies, so that twins get different names: with ten placements the
    // first lotus is instance1 and its twin instance11.
    int index = 1;
    const int copies = layout.twins ? 2 : 1;
    for (int copy = 0; copy < copies; ++copy) {
        for (const Placement& p : layout.placements) {
            // An object SceneArt does not know is left out here and in files alike, and uses up no
            // index.
            const SceneThing* thing = SceneArt::thing(p.object);
            if (!thing)
                continue;
            std::string inner;
            // Child numbers start 500 higher, so the cup on tray 2 is instance502; they stay apart
            // from the parents' while a scene has at most 500 of those. With a parent of 120 by 40
            // and a child offset of 20, -8 the child's centre is at 80, 12.
            if (const SceneThing* child = p.child.empty() ? nullptr : SceneArt::thing(p.child)) {
                // The child's position is in the parent clip's own space (its top-left is 0,0).
                inner = nodeXml(*child, index + 500, thing->width / 2 + p.childX, thing->height / 2 + p.childY,
                    Motion::Still, {}, "      ");
            }
            // Only the parent is shifted for the twin; its child moves along because it is nested.
            xml += nodeXml(*thing, index++, p.x + copy * kTwinOffset, p.y, p.motion, inner, "    ");
        }
    }
    // Written once, outside the loop over the copies, so the timer cap has no twin.
    if (layout.timecap) {
        xml += "    <Node name=\"timecap\" frameid=\"0\" rotation=\"0\" pivot=\"16,16\" pos=\"980,40\" "
               "offset=\"-16,-16\" dimension=\"32,32\">\n      <ImageFrames length=\"1\" url=\"timecap_\" "
               "ext=\"png\"/>\n    </Node>\n";
    }
    return xml + "  </Node>\n</Scene>\n";
}

std::vector<ZipWriter::Entry> SceneLayouts::files(const SceneLayout& layout)
{
    const std::uint32_t seed = seedOf(layout.scene);
    std::vector<ZipWriter::Entry> files;
    files.push_back({ "scene_definition.xml", definitionXml(layout) });
    files.push_back({ "bg_0.png", SceneArt::backdrop(layout.backdrop, seed) });
    // One set of pictures serves all clips of an object, twins included, since their nodes share
    // one url. A second entry of the same name would only repeat the file.
    std::set<std::string_view> drawn;
    const auto draw = [&](std::string_view object) {
        const SceneThing* thing = SceneArt::thing(object);
        if (!thing || !drawn.insert(object).second)
            return;
        for (int frame = 0; frame < thing->frames; ++frame)
            files.push_back(
                { std::string(object) + "_" + number(frame) + ".png", SceneArt::picture(*thing, frame, seed) });
    };
    for (const Placement& p : layout.placements) {
        draw(p.object);
        if (!p.child.empty())
            draw(p.child);
    }
    if (layout.timecap)
        files.push_back({ "timecap_0.png", SceneArt::timecap() });
    return files;
}

std::vector<std::string> SceneLayouts::itemNames(const SceneLayout& layout)
{
    // Two clips of one thing (two lanterns) are one object name: the later item replaces the
    // earlier one in the pool, so each object is listed once.
    std::vector<std::string> names;
    // Numbers count distinct objects from 1, with a child right after its parent: teapot_1,
    // tray_2, cup_3, lantern_4. They are not the node indexes, where the first lantern is
    // instance3.
    std::set<std::string_view> seen;
    const auto add = [&](std::string_view object) {
        if (seen.insert(object).second)
            names.push_back(std::string(object) + "_" + number(static_cast<int>(names.size()) + 1));
    };
    for (const Placement& p : layout.placements) {
        add(p.object);
        if (!p.child.empty())
            add(p.child);
    }
    return names;
}

} // namespace tessaly::content
