/*
 * Builds the demo content in memory and checks that its parts agree with one another. A fresh
 * builder is filled before each test. One test goes from each story through its missions to the
 * scene, comparing the stored reply, the layout and the clips that the scene reader makes of the
 * scene's files. The other compares the scene names with the keys of the catalogue.
 */
#include "ContentBuilder.h"
#include "ContentLayout.h"
#include "DemoScenes.h"
#include "DemoStories.h"
#include "FixtureScenes.h"
#include "SceneLayouts.h"
#include "SceneTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace tessaly::test {
namespace {

// The demo content as served: every mission answers with a scene record whose items its scene
// can show, and every scene has its item texts in both language folders.
class DemoSceneContentTests : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(content::DemoScenes::addTo(m_builder).ok()); }
    content::ContentBuilder m_builder;
};

TEST_F(DemoSceneContentTests, EveryMissionHasARecordAndEverySceneEnoughFindableClips)
{
    for (const content::DemoStory& story : content::demoStories()) {
        for (const content::DemoMission& mission : story.missions) {
            const content::DemoScene* scene = content::findDemoScene(mission.sceneSid);
            ASSERT_NE(scene, nullptr);
            // The story's disposition picks the command, and the command with the mission number
            // is the reply's file name: mission 1001 outside a blitz story is answered by
            // start_scene.load.mid=1001.json.
            const bool blitz = story.disposition == content::kBlitzStory;
            const std::string reply = std::string(content::kRepliesFolder) + "/"
                + (blitz ? "start_scene.loadblitz" : "start_scene.load") + ".mid=" + std::to_string(mission.mid)
                + ".json";
            ASSERT_TRUE(m_builder.contains(reply)) << reply;
            // A blitz reply must hold mode 5, found as text with one space after the colon; for
            // the rest the key alone is enough.
            EXPECT_NE(m_builder.file(reply)->find(blitz ? "\"mode\": 5" : "\"mode\""), std::string::npos) << reply;

            // The scene's clips: at least nine findable objects, some animated, one chain below level 1.
            const content::SceneLayout layout = content::SceneLayouts::layoutOf(scene->name);
            const auto items = content::SceneLayouts::itemNames(layout);
            EXPECT_GE(items.size(), 9u) << scene->name;
            auto pictures = std::make_shared<MemoryPictures>(content::DemoScenes::sceneFiles(scene->name));
            SceneDefinitionReader reader(std::string(scene->name), pictures);
            auto tree = reader.readScene();
            ASSERT_TRUE(tree.ok()) << scene->name;
            int animated = 0;
            int chained = 0;
            std::set<std::string> objects;
            for (const auto& clip : tree->touchable) {
                EXPECT_NE(clip->image(), nullptr) << clip->_name().value_or("");
                animated += clip->isAnimated() ? 1 : 0;
                // Level 1 hangs directly below the root, so level 2 or more means a clip that sits
                // on another clip.
                chained += clip->level >= 2 ? 1 : 0;
                objects.insert(clip->getObjectName());
            }
            EXPECT_GT(animated, 0) << scene->name;
            EXPECT_GT(chained, 0) << scene->name;
            // An item is named after its object plus a number: teapot_1 is looked up as teapot. A
            // name without an underscore is compared whole, as find then gives npos.
            for (const std::string& item : items)
                EXPECT_TRUE(objects.count(item.substr(0, item.find('_')))) << scene->name << " " << item;
        }
    }
}

TEST_F(DemoSceneContentTests, ItemTextsAreInTheCatalogueForBothLanguageFolders)
{
    // A set tells only whether a key is present, which is why the counts below are 0 or 1.
    std::set<std::string> keys;
    for (const auto& entry : m_builder.catalogEntries())
        keys.insert(entry.key);
    std::vector<std::string_view> scenes;
    for (const content::DemoScene& scene : content::demoScenes())
        scenes.push_back(scene.name);
    for (std::string_view fixture : content::FixtureScenes::names())
        scenes.push_back(fixture);
    for (std::string_view scene : scenes) {
        for (const char* folder : { "zh_cn/", "zh_tw/" }) {
            const std::string key = "xml/" + std::string(folder) + "text_manager_items_" + std::string(scene) + ".xml";
            EXPECT_TRUE(keys.count(key)) << key;
        }
        // The tutorial's scene comes with the application and is never downloaded.
        const bool bundled = scene == content::SceneLayouts::kTutorialScene;
        EXPECT_EQ(keys.count(content::DemoScenes::archiveKey(scene)), bundled ? 0u : 1u) << scene;
    }
    // The builder files this text under the CDN folder, so the path is that folder plus the
    // catalogue key checked above.
    const std::string* texts
        = m_builder.file(std::string(content::kCdnFolder) + "/xml/zh_cn/text_manager_items_scene_tea_house.xml");
    ASSERT_NE(texts, nullptr);
    EXPECT_NE(texts->find("<teapot_1><beginner>茶壶</beginner>"), std::string::npos) << *texts;
}

} // namespace
} // namespace tessaly::test
