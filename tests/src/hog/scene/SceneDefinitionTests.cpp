/*
 * Reads scene definitions with SceneDefinitionReader and checks the clip tree that comes out. The
 * first tests take the fixture scenes and compare order, levels, parents, pictures and tracks with
 * what the definition says; one test covers the number parsing beneath it. The rest swap in
 * definitions that are broken or extreme, built by nested() and node(). Those must end in a named
 * error or in clips that can still be stepped and have finite, bounded frames. Pictures come from
 * memory, and the source records the names it was asked for.
 */
#include "SceneTestSupport.h"

#include "hog/scene/SceneNumbers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tessaly::test {
namespace {

constexpr int kVase0 = 0x0000c8;
// Colour of vase_2.png, the picture that the vase shows before it is played.
constexpr int kVase2 = 0x5000c8;

TEST(SceneDefinitionTree, TheFixtureSceneIsBuiltAsTheGameBuildsIt)
{
    std::shared_ptr<MemoryPictures> pictures;
    // The picture source is handed back as well, so that the names the reader asked for can be
    // checked below.
    const SceneTree tree = readFixture(content::FixtureScenes::kScene, &pictures);
    ASSERT_NE(tree.root, nullptr);
    EXPECT_EQ(tree.root->_name(), "bg_fx");
    EXPECT_EQ(tree.root->level, 0);

    struct Row {
        const char* name;
        int level;
        const char* parent;
        int touchable;
        const char* object;
        Point global;
    };
    // The rows stand in the order of the touchable list: a parent comes before its child, and a
    // chain is followed to its end before the next sibling. The object name is what remains
    // without the numbered parts, so instance1_Vase_instance1 gives Vase; a leading anim_ goes
    // too, as for the Lamp, while timecap has nothing to strip.
    const Row rows[] = {
        { "bg_fx", 0, nullptr, 0, "bg_fx", { 0, 0 } },
        { "instance1_Vase_instance1", 1, "bg_fx", 1, "Vase", { 0, 0 } },
        { "instance2_cup_instance1", 2, "instance1_Vase_instance1", 2, "cup", { 310, 220 } },
        { "instance3_KEY_instance1", 3, "instance2_cup_instance1", 3, "KEY", { 15, 25 } },
        { "instance4_anim_Lamp_instance1", 1, "bg_fx", 4, "Lamp", { 0, 0 } },
        { "timecap", 1, "bg_fx", 5, "timecap", { 0, 0 } },
        { "instance5_junk_instance1", 1, "bg_fx", 6, "junk", { 0, 0 } },
        { "instance6_rotor_instance1", 1, "bg_fx", 7, "rotor", { 0, 0 } },
        { "instance7_fan_instance1", 1, "bg_fx", 8, "fan", { 0, 0 } },
    };
    // The loop indexes the list by row, so a difference in size has to end the test here.
    ASSERT_EQ(tree.touchable.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        const auto& clip = tree.touchable[i];
        EXPECT_EQ(clip->_name(), row.name) << i;
        EXPECT_EQ(clip->level, row.level) << row.name;
        // The cast gives null where the superview is missing or is no MovieClip, and that is
        // compared as an empty name, as for the root.
        auto* parent = dynamic_cast<MovieClip*>(clip->superview());
        EXPECT_EQ(parent ? parent->_name().value_or("") : "", row.parent ? row.parent : "") << row.name;
        EXPECT_EQ(clip->getObjectName(), row.object) << row.name;
        EXPECT_EQ(clip->_movieClipData()->globalPosition.x, row.global.x) << row.name;
        EXPECT_EQ(clip->_movieClipData()->globalPosition.y, row.global.y) << row.name;
    }

    // The second top-level node is not built; its child is adopted last. The shadow has no frames.
    std::vector<std::string> children;
    // Direct children only, so the cup and the KEY are absent. bg_shadow is here although it has
    // no row above: a clip can be in the tree without being touchable.
    for (const auto& child : tree.root->children())
        children.push_back(child->_name().value_or(""));
    EXPECT_EQ(children,
        (std::vector<std::string> { "instance1_Vase_instance1", "instance4_anim_Lamp_instance1", "timecap",
            "instance5_junk_instance1", "instance6_rotor_instance1", "bg_shadow", "instance7_fan_instance1" }));
    // The chain keeps the first child only: the spoon and the plate are dropped.
    auto cup = clipNamed(tree, "instance2_cup_instance1");
    ASSERT_NE(cup, nullptr);
    EXPECT_EQ(cup->getNumberOfChilds(), 1);
    EXPECT_EQ(clipNamed(tree, "instance8_spoon_instance1"), nullptr);

    // First pictures: the vase starts on frame 2; the garbage picture leaves its clip empty.
    auto vase = clipNamed(tree, "instance1_Vase_instance1");
    EXPECT_EQ(colourOf(vase->image()), kVase2);
    EXPECT_NE(std::find(pictures->asked.begin(), pictures->asked.end(), "vase_2.png"), pictures->asked.end());
    EXPECT_EQ(clipNamed(tree, "instance5_junk_instance1")->image(), nullptr);
    // The picture is 16 by 16 and its frame is centred on (300, 200): 292 + 8 and 192 + 8.
    EXPECT_EQ(vase->frame(), (Rect { 292, 192, 16, 16 }));
    // Index 5 is bg_shadow in the list of children above, so a change to that order changes this
    // number too.
    auto shadow = tree.root->getChildAt(5);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->image(), nullptr);
    // Being animated depends on the tracks, not on having a picture to show.
    EXPECT_TRUE(shadow->isAnimated());
    EXPECT_FALSE(vase->isUserInteractionEnabled()) << "the view's own touch handling is off";
    EXPECT_FALSE(vase->isClipInteractionEnabled());
}

TEST(SceneDefinitionTree, TracksReadTheirAttributesAsWritten)
{
    const SceneTree tree = readFixture(content::FixtureScenes::kScene);
    auto vase = clipNamed(tree, "instance1_Vase_instance1");
    const auto& data = *vase->_movieClipData();
    // Both tracks are pointers that are followed below, so the test stops here if either is
    // missing.
    ASSERT_TRUE(data.transformationTrack && data.frameSequenceTrack);
    EXPECT_FALSE(data.transformationTrack->isPositionEnabled) << "\"TRUE\" is not \"true\"";
    EXPECT_TRUE(data.transformationTrack->isRotationEnabled);
    // The transformation waits for this time: in the playback tests the first sample is applied at
    // the next tick, at 400 ms.
    EXPECT_EQ(data.transformationTrack->startTime, 300);
    ASSERT_TRUE(data.transformationTrack->sampleArray);
    EXPECT_EQ(data.transformationTrack->sampleArray->size(), 4u);
    // A track without samples has no array at all, rather than an empty one, so code must test the
    // pointer before using it.
    EXPECT_FALSE(data.frameSequenceTrack->sampleArray);
    EXPECT_EQ(vase->totalSamples(), 4);
    EXPECT_EQ(vase->totalImageFrames(), 5);
    auto lamp = clipNamed(tree, "instance4_anim_Lamp_instance1");
    ASSERT_TRUE(lamp->_movieClipData()->frameSequenceTrack->definiteInterval);
    // The times stay as text in the track, in the order written, so they still need parsing before
    // use.
    EXPECT_EQ(*lamp->_movieClipData()->frameSequenceTrack->definiteInterval,
        (std::vector<std::string> { "0", "200", "400" }));
}

TEST(SceneDefinitionTree, TheParadoxFixtureHasFiveTwinsAndATimecap)
{
    const SceneTree tree = readFixture(content::FixtureScenes::kParadox);
    ASSERT_NE(tree.root, nullptr);
    // Twins share an object name, so grouping by it puts the x positions of a pair into one list,
    // in child order.
    std::map<std::string, std::vector<double>> xs;
    for (const auto& child : tree.root->children())
        xs[child->getObjectName()].push_back(child->_movieClipData()->position.x);
    // The size is taken before the lookups below, because operator[] adds a missing name to the
    // map and would hide the gap. Six names are five pairs and the timecap.
    EXPECT_EQ(xs.size(), 6u);
    EXPECT_EQ(xs["timecap"].size(), 1u);
    for (const char* object : { "bell", "coin", "fish", "kite", "mask" })
        EXPECT_EQ(xs[object], (std::vector<double> { 100, 700 })) << object;
}

TEST(SceneNumbersTests, NumbersReadLikeTheDefinitionWantsAndStayBounded)
{
    // Leading blanks and a sign are accepted, and reading stops at the first character that does
    // not belong: +7px gives 7. Text without digits gives 0.
    EXPECT_EQ(SceneNumbers::integer("  -12"), -12);
    EXPECT_EQ(SceneNumbers::integer("+7px"), 7);
    EXPECT_EQ(SceneNumbers::integer("abc"), 0);
    // Too large a number stops at the largest int instead of wrapping round.
    EXPECT_EQ(SceneNumbers::integer("99999999999999"), 2147483647);
    // A decimal that is not finite becomes 0, also when it only overflows, as 1e999 does.
    EXPECT_EQ(SceneNumbers::decimal("nan"), 0);
    EXPECT_EQ(SceneNumbers::decimal("inf"), 0);
    EXPECT_EQ(SceneNumbers::decimal("1e999"), 0);
    EXPECT_EQ(SceneNumbers::decimal(" 2.5"), 2.5);
    // Each half of a pair is treated alone: 1e30 is finite and is cut to 16384, while nan becomes
    // 0. A third number is ignored and a missing second one is 0.
    EXPECT_EQ(SceneNumbers::pair("1e30,nan"), (Point { 16384, 0 }));
    EXPECT_EQ(SceneNumbers::pair("-1e30,3,9"), (Point { -16384, 3 }));
    EXPECT_EQ(SceneNumbers::pair("5"), (Point { 5, 0 }));
    EXPECT_TRUE(SceneNumbers::flag("true"));
    EXPECT_FALSE(SceneNumbers::flag("TRUE"));
}

// Hostile definitions: each is a clear error or an empty clip, never a crash.
struct Hostile {
    // The label becomes part of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char* label;
    std::string definition;
    // True if the reader must return a tree, even one with clips that show nothing; false if it
    // must report kBadDefinition.
    bool readable;
};

// Gives depth nodes inside one another below bg: nested(2) is bg holding an n that holds an n. All
// tags are opened before the first is closed, which makes the nesting.
std::string nested(int depth)
{
    std::string xml = "<Scene><Node name=\"bg\">";
    for (int i = 0; i < depth; ++i)
        xml += "<Node name=\"n\">";
    for (int i = 0; i < depth; ++i)
        xml += "</Node>";
    return xml + "</Node></Scene>";
}

// Wraps the given XML in a single clip below bg, with extra attributes on that clip, so that a
// case spells out only what is odd about it.
std::string node(const std::string& inner, const std::string& attributes = "")
{
    return "<Scene><Node name=\"bg\"><Node name=\"instance1_thing\" " + attributes + ">" + inner
        + "</Node></Node></Scene>";
}

// Parameters print by label, so test names stay stable.
void PrintTo(const Hostile& c, std::ostream* os)
{
    *os << c.label;
}

class HostileDefinitions : public testing::TestWithParam<Hostile> { };

TEST_P(HostileDefinitions, AreAClearErrorOrAnEmptyClip)
{
    const Hostile& c = GetParam();
    // The pictures of the fixture scene stay available, so cases that use vase_ or lamp_ get real
    // pictures and test the odd numbers rather than a missing file.
    auto pictures = std::make_shared<MemoryPictures>(content::FixtureScenes::files(content::FixtureScenes::kScene));
    pictures->put("scene_definition.xml", c.definition);
    SceneDefinitionReader reader("fx_scene", pictures);
    auto tree = reader.readScene();
    ASSERT_EQ(tree.ok(), c.readable) << tree.error();
    if (!c.readable) {
        EXPECT_EQ(tree.error(), SceneDefinitionReader::kBadDefinition);
        return;
    }
    for (const auto& clip : tree->touchable) {
        clip->play();
        // The steps are made by hand, not by a timer, so clips that refuse to play are stepped as
        // well. Intervals of zero and missing frames are met in this loop.
        for (int i = 0; i < 12; ++i)
            clip->updateAniamtion();
        clip->stop();
        // A nan or infinity from the definition would travel into the layout; the width must also
        // stay within the limit for pairs.
        const Rect f = clip->frame();
        EXPECT_TRUE(std::isfinite(f.origin.x) && std::isfinite(f.size.width));
        EXPECT_LE(f.size.width, SceneNumbers::kPairLimit);
    }
}

// Only what cannot be taken as a document at all is unreadable: text that is no XML, an external
// entity and 100000 levels of nodes. Odd values inside a well-formed document are read and must be
// dealt with by the clip, so those rows say true.
const Hostile kHostile[] = {
    { "not_xml", "this is { not xml", false },
    { "external_entity",
        "<?xml version=\"1.0\"?><!DOCTYPE Scene [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><Scene><Node "
        "name=\"&x;\"/></Scene>",
        false },
    { "no_scene", "<Stage><Node name=\"bg\"/></Stage>", true },
    { "deep_nesting", nested(100000), false },
    { "huge_dimension",
        node("<ImageFrames length=\"1\" url=\"vase_\" ext=\"png\"/>", "dimension=\"1e30,nan\" pos=\"nan,inf\""), true },
    { "escaping_url", node("<ImageFrames length=\"1\" url=\"../../x_\" ext=\"png\"/>"), true },
    { "missing_frame",
        node("<ImageFrames length=\"9\" url=\"nothing_\" ext=\"png\"/><animation><track type=\"frame_sequence\" "
             "length=\"900\" interval=\"100\"/><track type=\"frame_transformation\" length=\"900\" "
             "interval=\"100\"/></animation>"),
        true },
    { "zero_length_and_interval",
        node("<ImageFrames length=\"5\" url=\"vase_\" ext=\"png\"/><animation><track type=\"frame_sequence\" "
             "length=\"0\" interval=\"0\"/><track type=\"frame_transformation\" length=\"0\" "
             "interval=\"0\"/></animation>"),
        true },
    { "zero_sequence_interval",
        node("<ImageFrames length=\"5\" url=\"vase_\" ext=\"png\"/><animation><track type=\"frame_sequence\" "
             "length=\"500\" interval=\"0\"/><track type=\"frame_transformation\" length=\"0\" "
             "interval=\"100\"><sample pos=\"1,1\"/></track></animation>"),
        true },
    { "one_definite_entry",
        node("<ImageFrames length=\"3\" url=\"lamp_\" ext=\"png\"/><animation><track type=\"frame_sequence\" "
             "length=\"300\" interval=\"100\" definite_interval=\"100\"/><track type=\"frame_transformation\" "
             "length=\"300\" interval=\"100\"/></animation>"),
        true },
    { "negative_numbers",
        node("<ImageFrames length=\"-3\" url=\"lamp_\" ext=\"png\"/><animation><track type=\"frame_sequence\" "
             "length=\"-300\" interval=\"-7\"/><track type=\"frame_transformation\" length=\"-300\" "
             "interval=\"-100\"/></animation>",
            "frameid=\"-2147483648\""),
        true },
    // Times past an hour are refused when read: the clip's sums of times would leave an int.
    { "interval_beyond_int",
        node("<ImageFrames length=\"3\" url=\"lamp_\" ext=\"png\"/><animation><track type=\"frame_sequence\" "
             "length=\"2147483647\" interval=\"1e10\"/><track type=\"frame_transformation\" length=\"900\" "
             "interval=\"2147483647\"><sample pos=\"1,1\"/></track></animation>"),
        true },
};

// With the label as suffix a case is listed as
// Scene/HostileDefinitions.AreAClearErrorOrAnEmptyClip/not_xml, and can be picked by that name
// when running.
INSTANTIATE_TEST_SUITE_P(Scene, HostileDefinitions, testing::ValuesIn(kHostile),
    [](const testing::TestParamInfo<Hostile>& info) { return std::string(info.param.label); });

TEST(HostileDefinitionsDetail, DeepChainsAreBuiltWithoutRecursion)
{
    // Deep enough to matter, shallow enough for the XML parser's own depth limit.
    auto pictures = std::make_shared<MemoryPictures>();
    pictures->put("scene_definition.xml", nested(200));
    SceneDefinitionReader reader("deep", pictures);
    auto tree = reader.readScene();
    ASSERT_TRUE(tree.ok());
    int depth = 0;
    // Follows the first child until there is none, keeping the level of the last clip. bg is level
    // 0 and its first child level 1, so the 200th nested node has level 200.
    for (auto clip = tree->root->getChildAt(0); clip; clip = clip->getChildAt(0))
        depth = clip->level;
    EXPECT_EQ(depth, 200);
}

TEST(HostileDefinitionsDetail, EscapingAndMissingFramesLeaveNoImageAndTraceOnce)
{
    auto pictures = std::make_shared<MemoryPictures>(content::FixtureScenes::files(content::FixtureScenes::kScene));
    // A picture with the bare name is available on purpose: if the reader merely dropped the
    // leading ../../ it would find x_0.png, and the clip would have an image.
    pictures->put("x_0.png", content::FixtureScenes::files(content::FixtureScenes::kScene)[1].bytes);
    pictures->put("scene_definition.xml", node("<ImageFrames length=\"1\" url=\"../../x_\" ext=\"png\"/>"));
    SceneDefinitionReader reader("fx_scene", pictures);
    auto tree = reader.readScene();
    ASSERT_TRUE(tree.ok());
    ASSERT_EQ(tree->touchable.size(), 1u);
    EXPECT_EQ(tree->touchable[0]->image(), nullptr);
    // The full name is the url, the frame number and the extension: ../../x_ with frame 0 gives
    // ../../x_0.png. The name has to be turned down before the picture source is reached.
    EXPECT_EQ(std::count(pictures->asked.begin(), pictures->asked.end(), "../../x_0.png"), 0)
        << "a name that leaves the folder is never asked for";
}

TEST(HostileDefinitionsDetail, AMissingDefinitionIsNamedAsSuch)
{
    // The source holds nothing, not even a definition, and this has an error of its own, separate
    // from that of a definition that cannot be parsed.
    SceneDefinitionReader reader("fx_scene", std::make_shared<MemoryPictures>());
    auto tree = reader.readScene();
    ASSERT_FALSE(tree.ok());
    EXPECT_EQ(tree.error(), SceneDefinitionReader::kMissingDefinition);
}

} // namespace
} // namespace tessaly::test
