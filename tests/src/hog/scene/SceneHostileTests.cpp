// Scenes from a hostile server, in the whole client: archives of far too many clips or pixels, a
// scene record with a play mode the game has not, and a scene the server does not have. A scene
// that cannot be played fails through the scene's failure path and the player is back in the
// garden; a picture many clips show is decoded once.

#include "DemoScenes.h"
#include "PngCanvas.h"
#include "ZipWriter.h"
#include "foundation/FileUtils.h"
#include "hog/scene/HOGLoadSceneDataAction.h"
#include "hog/scene/HOGManager.h"
#include "hog/scene/MovieClip.h"
#include "hog/scene/MovieClipData.h"
#include "hog/scene/ScenePictureBank.h"
#include "server/Logger/TraceLog.h"
#include "server/Logger/TraceLogger.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "support/GameSession.h"

#include <gtest/gtest.h>

#include <functional>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

constexpr const char* kScene = "scene_tea_house"; // mission 1001's
constexpr const char* kMission = "1001";

// A definition whose root and `clips` - 1 clips under it each show one of `pictures`, in turn.
std::string definition(int clips, const std::vector<std::string>& pictures)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scene name=\"hostile\">\n";
    const auto node = [&](int i) {
        return "<Node name=\"clip" + std::to_string(i) + "\" frameid=\"0\" pos=\"" + std::to_string(i % 1000)
            + ",0\" offset=\"0,0\" dimension=\"8,8\"><ImageFrames length=\"1\" url=\""
            + pictures[std::size_t(i) % pictures.size()] + "\" ext=\"png\"/>";
    };
    xml += node(0) + "\n";
    for (int i = 1; i < clips; ++i)
        xml += node(i) + "</Node>\n";
    xml += "</Node>\n</Scene>\n";
    return xml;
}

// An archive of that definition with each picture a plain canvas of `width` x `height` pixels.
std::string archive(int clips, int pictureCount, int width, int height)
{
    std::vector<std::string> names;
    for (int i = 0; i < pictureCount; ++i)
        names.push_back("picture" + std::to_string(i) + "_");
    // Under the top folder named after the scene, as the demo archives are.
    const std::string top = std::string(kScene) + "/";
    std::vector<content::ZipWriter::Entry> entries { { top, {}, 040755 },
        { top + "scene_definition.xml", definition(clips, names) } };
    const std::string png = content::PngCanvas(width, height, { 200, 190, 160, 255 }).png();
    for (const std::string& name : names)
        entries.push_back({ top + name + "0.png", png });
    auto zipped = content::ZipWriter::write(entries);
    EXPECT_TRUE(zipped.ok()) << zipped.error();
    return zipped.ok() ? *zipped : std::string();
}

// The demo record of the mission with another play mode.
Json sceneRecordWithMode(int mode)
{
    auto text = readTextFile(DevServerProcess::demoContentFolder() / "replies"
        / (std::string("start_scene.load.mid=") + kMission + ".json"));
    EXPECT_TRUE(text.ok()) << text.error();
    Json reply = Json::parse(text.ok() ? *text : "{}");
    reply["dataVO"]["mode"] = mode;
    return reply;
}

enum class Outcome { Plays, BackInTheGarden, LoadingFailed };

struct HostileSceneCase {
    const char* what;
    std::function<void(DevServerProcess&)> serve;
    Outcome outcome;
    const char* traced; // a trace line of the scene says this
    bool answersTheLoadCommand = false; // the case is served as the scene load command's answer
};

// A case prints as its name, so its tests keep their names from run to run.
void PrintTo(const HostileSceneCase& c, std::ostream* os)
{
    *os << c.what;
}

const HostileSceneCase kCases[] = {
    // A 2048 x 1536 background, 12 MB decoded, for every clip: once for all of them.
    { "ThousandClipsOfOneBackground",
        [](DevServerProcess& server) {
            ASSERT_TRUE(server.writeContentFile(content::DemoScenes::archiveKey(kScene), archive(1000, 1, 2048, 1536)));
        },
        Outcome::Plays, nullptr },
    { "TwentyThousandClips",
        [](DevServerProcess& server) {
            ASSERT_TRUE(server.writeContentFile(content::DemoScenes::archiveKey(kScene), archive(20000, 1, 64, 64)));
        },
        Outcome::BackInTheGarden, "scene scene_tea_house is too large: it has more than 5000 clips" },
    // Five different 4096 x 4096 pictures, 64 MB each decoded: the fifth would pass 256 MB.
    { "PicturesPastTheDecodedBudget",
        [](DevServerProcess& server) {
            ASSERT_TRUE(server.writeContentFile(content::DemoScenes::archiveKey(kScene), archive(5, 5, 4096, 4096)));
        },
        Outcome::BackInTheGarden, "its pictures decode to more than 268435456 bytes" },
    { "UnknownPlayMode",
        [](DevServerProcess& server) {
            ASSERT_TRUE(
                server.writeReply(std::string("start_scene.load.mid=") + kMission, sceneRecordWithMode(-1).dump()));
        },
        Outcome::BackInTheGarden, "the server's play mode -1 is none the game plays", true },
    { "SceneTheServerDoesNotHave",
        [](DevServerProcess& server) {
            ASSERT_TRUE(server.addFault({ { "kind", "errorVO" }, { "command", "start_scene.load" }, { "code", 404 },
                { "message", "no such scene" } }));
        },
        Outcome::LoadingFailed, "scene scene_tea_house: loading failed", true },
};

class HostileScene : public GameSessionFixture, public ::testing::WithParamInterface<HostileSceneCase> {
protected:
    void SetUp() override
    {
        // The trace in memory only, its error lines: what a scene's failure says.
        TraceLogInit(kTraceErr, false, nullptr, 50, 3);
        GameSessionFixture::SetUp();
    }
    static std::shared_ptr<GenericPopUp> popup()
    {
        return std::dynamic_pointer_cast<GenericPopUp>(
            ViewManager::sharedInstance()->getPopupIfOpen(GenericPopUp::kClassName));
    }
    static bool playing()
    {
        auto manager = HOGManager::sharedInstance();
        return manager->gameModeInstance() && !manager->hogLoadingAnimationController();
    }
    static bool ended(Outcome outcome)
    {
        auto manager = HOGManager::sharedInstance();
        return popup() && !manager->gameModeInstance() && !manager->hogLoadingAnimationController()
            && ViewManager::sharedInstance()->viewMode() == ViewManager::kViewModeGarden
            && popup()->fatalCause().has_value() == (outcome == Outcome::LoadingFailed);
    }
    // Whether a trace line written since `mark` says `part`.
    static bool traced(std::uint64_t mark, std::string_view part)
    {
        TraceLogger& logger = TraceLogger::shared();
        const std::vector<std::string> ring = logger.ringLines();
        const std::size_t fresh = std::size_t(std::min<std::uint64_t>(logger.linesWritten() - mark, ring.size()));
        for (auto line = ring.end() - std::ptrdiff_t(fresh); line != ring.end(); ++line)
            if (line->find(part) != std::string::npos)
                return true;
        return false;
    }
};

TEST_P(HostileScene, EndsAsItShould)
{
    const HostileSceneCase& c = GetParam();
    // A developer build's `play-scene` goes through the console, which loads the scene with the
    // scene cheat's command: the faults of the load command itself are for the release build.
    if (c.answersTheLoadCommand && HOGLoadSceneDataAction::cheatCommandBuilt())
        GTEST_SKIP() << "the load command's fault is not what a developer build's play-scene sends";
    c.serve(server());
    ASSERT_TRUE(session().runToReady().ok());
    const std::uint64_t mark = TraceLogger::shared().linesWritten();
    ASSERT_TRUE(session().step(std::string("play-scene ") + kMission).ok());

    if (c.outcome == Outcome::Plays) {
        // The story's dialogue before the scene is read first.
        ASSERT_TRUE(session().step("dialogue close within 60").ok());
        const Status waited = session().context().waitUntil(playing, 120, "the scene playing");
        ASSERT_TRUE(waited.ok()) << waited.error();
        auto root = HOGManager::sharedInstance()->sceneRoot;
        ASSERT_TRUE(root);
        const auto& pictures = root->_movieClipData()->pictures;
        EXPECT_EQ(pictures->decodeCount(), 1u);
        EXPECT_EQ(pictures->decodedBytes(), 2048u * 1536u * 4u);
        return;
    }
    ASSERT_TRUE(session().context().waitUntil([&] { return ended(c.outcome); }, 120, "the scene's failure").ok());
    EXPECT_TRUE(traced(mark, c.traced)) << c.traced;
    EXPECT_FALSE(HOGManager::sharedInstance()->sceneRoot) << "nothing of the scene is kept";
}

INSTANTIATE_TEST_SUITE_P(Scenes, HostileScene, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<HostileSceneCase>& info) { return std::string(info.param.what); });

} // namespace
} // namespace tessaly::test
