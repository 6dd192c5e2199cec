/*
 * Runs HOGLoadSceneAssetAction against scene archives held by the fixture's network and checks the
 * one answer that reaches the executor. SetUp makes the scene managers and then replaces two
 * archives with ones whose definition is absent or cut off. load() starts an action, waits for its
 * answer and returns it; the caller decides how long the action lives, and with it the current
 * scene.
 */
#include "SceneFixture.h"

#include "FixtureScenes.h"
#include "ZipWriter.h"
#include "hog/scene/HOGLoadSceneAssetAction.h"
#include "hog/scene/MovieClip.h"
#include "hog/scene/MovieClipHandle.h"
#include "server/Logger/TraceLog.h"
#include "server/actionInterface/IActionExecutor.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// Keeps completions and failures apart, each in the order received, and answers each failure with
// false.
class RecordingExecutor : public IActionExecutor {
public:
    void executionCompleted(Action&, const Value& object) override { completed.push_back(object); }
    bool executionFailed(Action&, const Value& object) override
    {
        failed.push_back(object);
        return false;
    }
    std::vector<Value> completed;
    std::vector<Value> failed;
};

class SceneAssetActionTests : public SceneFixture {
protected:
    static constexpr const char* kNoDefinition = "fx_nodefinition";
    static constexpr const char* kBadDefinition = "fx_baddefinition";

    void SetUp() override
    {
        SceneFixture::SetUp();
        TraceLogInit(kTraceVerb, false, nullptr, 50, 3);
        // The broken names are listed here too, so that the loop below has archives to replace.
        makeSceneManagers({ "fx_scene", kNoDefinition, kBadDefinition });
        // The two broken archives replace what the generator made of their names.
        for (const auto& [scene, definition] :
            { std::pair<std::string, std::string> { kNoDefinition, "" }, { kBadDefinition, "<Scene><Node" } }) {
            // Each archive holds a picture entry, so it can be unpacked in both cases and the
            // failure comes from the definition alone. An empty text means that no definition
            // entry is added.
            std::vector<content::ZipWriter::Entry> entries { { scene + "/bg_0.png", "x" } };
            if (!definition.empty())
                entries.push_back({ scene + "/scene_definition.xml", definition });
            auto zip = content::ZipWriter::write(entries);
            ASSERT_TRUE(zip.ok());
            m_net->files[addressOf(scene)] = bytesOf(*zip);
        }
    }

    // Runs the action to its end; the executor records the answer.
    std::shared_ptr<HOGLoadSceneAssetAction> load(const std::string& scene)
    {
        // A new executor per load keeps the counts to that load.
        m_executor = std::make_shared<RecordingExecutor>();
        auto action = std::make_shared<HOGLoadSceneAssetAction>();
        action->setSceneAssetManager(m_scenes);
        action->setAction(m_executor, HOGLoadSceneAssetAction::kActionId, {},
            Value::dictionary({ { "sceneName", scene }, { "sceneURL", keyOf(scene) } }));
        action->execute();
        EXPECT_TRUE(drain([&] { return m_executor->completed.size() + m_executor->failed.size() > 0; }));
        // The fixture keeps no reference to the action, so a caller that ignores the result lets
        // it go at once.
        return action;
    }

    bool traced(std::string_view text)
    {
        for (const auto& line : TraceLogger::shared().ringLines()) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    std::shared_ptr<RecordingExecutor> m_executor;
};

TEST_F(SceneAssetActionTests, TheFixtureArchiveGivesTheRootAndTheTouchableClips)
{
    auto action = load("fx_scene");
    ASSERT_EQ(m_executor->completed.size(), 1u);
    const Value& result = m_executor->completed[0];
    auto root = MovieClipHandle::unwrap(result[HOGLoadSceneAssetAction::kRootKey]);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->_name(), "bg_fx");
    // The root counts as touchable as well, so nine means bg_fx and eight clips below it.
    EXPECT_EQ(result[HOGLoadSceneAssetAction::kTouchableKey].size(), 9u);
    EXPECT_EQ(m_scenes->currentSceneName(), "fx_scene") << "the current scene while the action lives";
    // The action detaches only when its last owner lets go, so this also shows that nothing else
    // still holds it after the answer.
    action.reset();
    EXPECT_EQ(m_scenes->currentSceneName(), "") << "released, it detaches itself";
}

TEST_F(SceneAssetActionTests, AMissingOrBrokenDefinitionFailsLikeAFailedArchive)
{
    const std::pair<const char*, const char*> cases[] = {
        { kNoDefinition, "scene_definition.xml is not available after scene is supposed to be unarchived" },
        { kBadDefinition, "BAD scene_definition.xml" },
    };
    for (const auto& [scene, text] : cases) {
        auto action = load(scene);
        EXPECT_EQ(m_executor->completed.size(), 0u) << scene;
        ASSERT_EQ(m_executor->failed.size(), 1u) << scene;
        // The failure value says nothing of the cause; the two cases are told apart by the trace
        // line.
        EXPECT_TRUE(m_executor->failed[0].isNullish());
        EXPECT_TRUE(traced(text)) << scene;
    }
}

TEST_F(SceneAssetActionTests, AnArchiveTheManagerRefusesFailsTheLoad)
{
    // The name climbs out of its folder. The returned action is dropped, since only the recorded
    // answer matters here.
    load("../fx_scene");
    EXPECT_EQ(m_executor->completed.size(), 0u);
    EXPECT_EQ(m_executor->failed.size(), 1u);
}

TEST(SceneAssetActionParameters, OnlyTheExactTextTRUEAsksForTheAddress)
{
    const std::pair<Value, bool> cases[] = {
        { Value("TRUE"), true },
        { Value("true"), false },
        { Value(""), false },
        { Value(), false },
        { Value(1), false },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(HOGLoadSceneAssetAction::readUseURL(Value::dictionary({ { "useURL", text } })), expected)
            << text.describe();
    // An absent parameter counts like a null one: the text must be there and match in case.
    EXPECT_FALSE(HOGLoadSceneAssetAction::readUseURL(Value::dictionary()));
}

} // namespace
} // namespace tessaly::test
