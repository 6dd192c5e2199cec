/*
 * Checks what is needed to draw a garden from a folder: the JSON that describes it, the stream
 * that turns keys into file bytes, and the built-in ground pictures. GardenScene::parse gives
 * either a scene or an error text, and the tests compare both. ContentFolderStream queues requests
 * and answers them in update(); the Answers objects hear the results through their proxies and
 * record them. The stream tests share a fixture that writes a small content folder into a
 * temporary home.
 */
#include "ContentFolderStream.h"
#include "DemoGround.h"
#include "GardenScene.h"
#include "foundation/FileUtils.h"
#include "imaging/BitmapData.h"
#include "support/TempHome.h"

#include "server/assets/callback_proxy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly::isoview {
namespace {

// One row of the table below; what only labels a failure in the test's output.
struct SceneCase {
    const char* what;
    const char* json;
    const char* error; // part of the error, or null when the garden is good
};

TEST(IsoViewScene, GardensAreCheckedBeforeAnythingIsDrawn)
{
    // Each error is a fragment searched for in the full message, so the wording around it may
    // change, but the quoted field name and the buildings[n] index must stay. Most rows spoil one
    // thing in an otherwise valid garden, so that no earlier check can answer first.
    const SceneCase cases[] = {
        { "the smallest garden", R"({"grid":{"width":1,"height":1}})", nullptr },
        { "not JSON", R"({"grid":)", "not valid JSON" },
        { "not an object", R"([1,2])", "must be a JSON object" },
        { "no grid", R"({"buildings":[]})", "\"grid\"" },
        { "an empty grid", R"({"grid":{"width":0,"height":4}})", "\"width\" must lie in 1 .. 64" },
        { "a huge grid", R"({"grid":{"width":4,"height":65}})", "\"height\" must lie in 1 .. 64" },
        { "a grid side as text", R"({"grid":{"width":"4","height":4}})", "whole number" },
        { "an unknown device", R"({"grid":{"width":4,"height":4},"device":"watch"})", "\"device\"" },
        { "a picture too large", R"({"grid":{"width":4,"height":4},"size":{"width":100000}})", "\"width\"" },
        { "a zoom of nothing", R"({"grid":{"width":4,"height":4},"camera":{"zoom":0}})", "out of range" },
        { "a building without art", R"({"grid":{"width":4,"height":4},"buildings":[{"x":1,"z":1}]})",
            "buildings[0]: \"art\" is missing" },
        { "art outside the folder", R"({"grid":{"width":4,"height":4},"buildings":[{"art":"../x.bld","x":1,"z":1}]})",
            "inside the content folder" },
        { "an absolute art path", R"({"grid":{"width":4,"height":4},"buildings":[{"art":"/etc/x.bld","x":1,"z":1}]})",
            "inside the content folder" },
        { "a bundle key that climbs",
            R"({"grid":{"width":4,"height":4},"buildings":[{"art":"bundle_../x.bld","x":1,"z":1}]})",
            "inside the content folder" },
        { "a footprint wider than the garden",
            R"({"grid":{"width":4,"height":4},"buildings":[{"art":"a.bld","width":5,"x":0,"z":0}]})", "\"width\"" },
        { "an unknown state",
            R"({"grid":{"width":4,"height":4},"buildings":[{"art":"a.bld","x":0,"z":0,"state":"ruined"}]})",
            "\"state\"" },
        { "a flip as text", R"({"grid":{"width":4,"height":4},"buildings":[{"art":"a.bld","x":0,"z":0,"flip":"yes"}]})",
            "\"flip\"" },
        { "the second building is bad",
            R"({"grid":{"width":4,"height":4},"buildings":[{"art":"a.bld","x":0,"z":0},{"art":"b.bld"}]})",
            "buildings[1]: \"x\" is missing" },
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto scene = GardenScene::parse(c.json);
        if (!c.error) {
            EXPECT_TRUE(scene) << scene.error();
            continue;
        }
        // This must stop the test on failure: a scene that parsed has no error to read on the next
        // line.
        ASSERT_FALSE(scene);
        EXPECT_NE(scene.error().find(c.error), std::string::npos) << scene.error();
    }
}

TEST(IsoViewScene, AGardenReadsWithItsDefaults)
{
    auto scene = GardenScene::parse(R"({
        "grid": { "width": 10, "height": 8 },
        "camera": { "x": 12.5, "y": -40 },
        "buildings": [
            { "art": "img/buildings/a/a.bld", "width": 2, "height": 3, "x": 1, "z": 2, "flip": true,
              "state": "construction", "type": 2 },
            { "art": "bundle_Construction_1x1.bld", "key": "site", "x": 4, "z": 5 }
        ]
    })");
    ASSERT_TRUE(scene) << scene.error();
    EXPECT_EQ(scene->gridWidth, 10);
    EXPECT_EQ(scene->gridHeight, 8);
    EXPECT_EQ(scene->device, ScreenKind::Pad);
    EXPECT_EQ(scene->pictureWidth, 1024);
    EXPECT_EQ(scene->pictureHeight, 768);
    // Zoom stays unset instead of taking a number, so a caller can tell a garden that names no
    // zoom from one that does. The camera position has no such distinction here.
    EXPECT_FALSE(scene->zoom.has_value());
    EXPECT_EQ(scene->cameraX, 12.5f);
    EXPECT_EQ(scene->cameraY, -40);
    ASSERT_EQ(scene->buildings.size(), 2u);
    const SceneBuilding& a = scene->buildings[0];
    // Without a "key" the art path serves as the key; the second building names its own and gets
    // "site".
    EXPECT_EQ(a.key, "img/buildings/a/a.bld");
    EXPECT_EQ(a.width, 2);
    EXPECT_EQ(a.height, 3);
    EXPECT_TRUE(a.flip);
    EXPECT_TRUE(a.underConstruction);
    EXPECT_EQ(a.type, 2);
    const SceneBuilding& b = scene->buildings[1];
    EXPECT_EQ(b.key, "site");
    EXPECT_EQ(b.width, 1);
    EXPECT_FALSE(b.flip);
    EXPECT_FALSE(b.underConstruction);
}

// Hears stream answers.
struct Answers {
    // The proxy is bound to this object's address, so an Answers must stay where it is while
    // requests that use it are pending; a copy's proxy would not point at the copy.
    Answers() { proxy.bind(this, &Answers::onResult); }
    void onResult(const std::string& key, const std::uint8_t* bytes, std::size_t size)
    {
        keys.push_back(key);
        // Null bytes mean a failed request. They are noted as the largest size_t, which keeps them
        // apart from an empty file of size 0.
        sizes.push_back(bytes ? size : std::size_t(-1));
        // Runs after the answer is recorded, so a hook that changes the stream finds this answer
        // already in the lists.
        if (onAnswer)
            onAnswer();
    }
    std::vector<std::string> keys;
    std::vector<std::size_t> sizes;
    std::function<void()> onAnswer;
    callback_proxy<Answers> proxy;
};

class IsoViewContent : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = home.root() / "content";
        ASSERT_TRUE(createFolder(root / "cdn" / "img"));
        ASSERT_TRUE(createFolder(root / "bundle"));
        ASSERT_TRUE(writeFileAtomically(root / "cdn" / "img" / "a.png", std::string_view("AAAA")));
        ASSERT_TRUE(writeFileAtomically(root / "bundle" / "Site.bld", std::string_view("BB")));
        // A real file beside the content folder: from bundle/, the path ../../secret.txt would
        // reach it, so a stream that followed such a key would deliver bytes instead of failing.
        ASSERT_TRUE(writeFileAtomically(home.root() / "secret.txt", std::string_view("no")));
    }
    test::TempHome home;
    std::filesystem::path root;
};

TEST_F(IsoViewContent, KeysNameFilesOfTheServedOrBundledFolderOnly)
{
    ContentFolderStream stream(root, nullptr);
    auto served = stream.pathOf("img/a.png");
    ASSERT_TRUE(served);
    EXPECT_EQ(*served, root / "cdn" / "img" / "a.png");
    auto bundled = stream.pathOf("bundle_Site.bld");
    ASSERT_TRUE(bundled);
    EXPECT_EQ(*bundled, root / "bundle" / "Site.bld");
    // Refused in turn: climbing out, an absolute path, climbing behind the bundle_ prefix, a
    // backslash as separator, and an empty key.
    for (const char* key : { "../secret.txt", "/etc/passwd", "bundle_../../secret.txt", "img\\a.png", "" })
        EXPECT_FALSE(stream.pathOf(key)) << key;
}

TEST_F(IsoViewContent, RequestsAreAnsweredAtTheNextUpdate)
{
    ContentFolderStream stream(root, nullptr);
    Answers ok, failed;
    stream.stream("img/a.png", 1, false, &ok.proxy, &failed.proxy);
    stream.stream("bundle_Site.bld", 2, false, &ok.proxy, &failed.proxy);
    // A forbidden key is not turned away at once. It waits with the others, counts as pending and
    // fails in update(), so callers hear of each failure in the same way.
    stream.stream("../secret.txt", 1, false, &ok.proxy, &failed.proxy);
    stream.stream("img/missing.png", 1, false, &ok.proxy, &failed.proxy);
    EXPECT_TRUE(ok.keys.empty());
    EXPECT_EQ(stream.pendingCount(), 4u);
    stream.update();
    EXPECT_EQ(ok.keys, (std::vector<std::string> { "img/a.png", "bundle_Site.bld" }));
    EXPECT_EQ(ok.sizes, (std::vector<std::size_t> { 4, 2 }));
    EXPECT_EQ(failed.keys, (std::vector<std::string> { "../secret.txt", "img/missing.png" }));
    EXPECT_EQ(stream.failures().size(), 2u);
    EXPECT_EQ(stream.pendingCount(), 0u);

    // A missing file may be supplied beforehand.
    stream.provide("img/missing.png", { 1, 2, 3 });
    // The earlier failure does not stick: the same key now succeeds, with the three supplied
    // bytes.
    stream.stream("img/missing.png", 1, false, &ok.proxy, &failed.proxy);
    stream.update();
    EXPECT_EQ(ok.keys.back(), "img/missing.png");
    EXPECT_EQ(ok.sizes.back(), 3u);
}

TEST_F(IsoViewContent, AWithdrawnRequestIsNeverAnswered)
{
    ContentFolderStream stream(root, nullptr);
    Answers first, second, failed;
    stream.stream("img/a.png", 1, false, &first.proxy, &failed.proxy);
    stream.stream("img/a.png", 1, false, &second.proxy, &failed.proxy);
    stream.stream("bundle_Site.bld", 1, false, &second.proxy, &failed.proxy);
    // The first answer withdraws the second's pending requests, and asks again.
    first.onAnswer = [&] {
        // Withdrawal goes by key and callbacks together: second loses img/a.png, although that
        // request is due in the running update, but keeps its bundle_Site.bld.
        stream.unregisterForUpdates("img/a.png", &second.proxy, &failed.proxy);
        stream.stream("img/a.png", 1, false, &first.proxy, &failed.proxy);
        first.onAnswer = nullptr;
    };
    stream.update();
    // The request made inside the callback waits for the next update. Answered at once, first
    // would already hold two keys here.
    EXPECT_EQ(first.keys.size(), 1u);
    EXPECT_EQ(second.keys, (std::vector<std::string> { "bundle_Site.bld" }));
    stream.update();
    EXPECT_EQ(first.keys.size(), 2u);
    EXPECT_EQ(second.keys.size(), 1u);
}

TEST(IsoViewGround, TheDrawnGroundPicturesAreOneCellWide)
{
    for (int kind : { 0, 1 }) {
        const std::string png = content::DemoGround::png(kind);
        // The PNG travels in a std::string that may contain zero bytes, so its length is passed
        // along and never measured from the data.
        auto bitmap = BitmapData::decode(4, reinterpret_cast<const std::uint8_t*>(png.data()), png.size(), true);
        ASSERT_TRUE(bitmap) << bitmap.error();
        // 98 x 48 is the picture's own size, and 49, 24 below is its middle; index 3 of a pixel is
        // its alpha.
        EXPECT_EQ(bitmap->imageWidth, 98u);
        EXPECT_EQ(bitmap->imageHeight, 48u);
        // Opaque in the middle, clear in the corners.
        EXPECT_EQ(bitmap->pixel32(49, 24)[3], 255);
        EXPECT_EQ(bitmap->pixel32(1, 1)[3], 0);
    }
}

} // namespace
} // namespace tessaly::isoview
