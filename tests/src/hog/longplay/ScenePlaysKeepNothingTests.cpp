// Scenes played one after another in one process, as a player spends an evening: each play with
// finds, a miss and a hint, left by the home button. What a play makes (its clips, its picture
// bank, the pictures that bank decoded) is gone once the player is back in the garden, so the
// fifth play leaves the process holding what the first left.
#include "hog/scene/MovieClip.h"
#include "hog/scene/ScenePictureBank.h"
#include "support/GameSession.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

struct SceneObjects {
    std::size_t clips = 0;
    std::size_t banks = 0;
    std::size_t pictures = 0;

    static SceneObjects live()
    {
        return { MovieClip::liveCount(), ScenePictureBank::liveBanks(), ScenePictureBank::liveDecodedPictures() };
    }
    bool operator==(const SceneObjects&) const = default;
};

void PrintTo(const SceneObjects& o, std::ostream* out)
{
    *out << o.clips << " clips, " << o.banks << " picture banks, " << o.pictures << " decoded pictures";
}

class ScenePlaysKeepNothing : public GameSessionFixture {
protected:
    void SetUp() override
    {
        GameSessionFixture::SetUp();
        // Energy and hints for every play of the evening (each start takes the scene's five).
        std::ifstream in(DevServerProcess::demoContentFolder() / "replies" / "bootstrap.load.json");
        Json bootstrap = Json::parse(in, nullptr, false);
        ASSERT_FALSE(bootstrap.is_discarded());
        bootstrap["dataVO"]["user"]["energy"] = "200";
        bootstrap["dataVO"]["user"]["hints"] = "100";
        // Read when the game starts, which the booted session has not yet done.
        ASSERT_TRUE(server().writeReply("bootstrap.load", bootstrap.dump()).ok());
    }
    void play(const std::string& lines)
    {
        ScriptOutcome outcome = session().runScript(lines);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << server().serverOutput();
    }
    // The tea-house scene from the garden and back: the first start's dialogue read through, two
    // finds flown to their buttons, a miss, the hint's spotlight, then home.
    void playTheTeaHouse()
    {
        ASSERT_NO_FATAL_FAILURE(play("play-scene 1001\nscene-wait loading within 20\n"));
        bool playing = false;
        for (int i = 0; i < 60 && !playing; ++i) {
            playing = session().step("scene-wait playing within 0.5").ok();
            if (!playing)
                (void)session().step("dialogue close within 0.5");
        }
        ASSERT_TRUE(playing) << "the scene never came to play";
        whilePlaying = SceneObjects::live();
        ASSERT_NO_FATAL_FAILURE(play("advance 1.5\ntap-clip teapot\nadvance 1\ntap-clip vase\nadvance 1.5\n"
                                     "tap 600,620\nadvance 1\ntap id:hintButton\nadvance 6\n"
                                     "tap id:hogHomeButton\nwait view id:leftButton within 2\npopup-button left\n"
                                     "scene-wait garden within 10\nadvance 2\n"));
    }
    // What the last play held while it was under way.
    SceneObjects whilePlaying;
};

TEST_F(ScenePlaysKeepNothing, TheFifthPlayLeavesWhatTheFirstLeft)
{
    ASSERT_TRUE(session().runToReady());
    ASSERT_NO_FATAL_FAILURE(play("advance 2\n"));
    ASSERT_NO_FATAL_FAILURE(playTheTeaHouse());
    const SceneObjects first = SceneObjects::live();
    // The counts see a scene: its clips, its bank and its pictures while it is played.
    EXPECT_GT(whilePlaying.clips, first.clips);
    EXPECT_GT(whilePlaying.banks, first.banks);
    EXPECT_GT(whilePlaying.pictures, first.pictures);
    for (int i = 2; i <= 5; ++i) {
        SCOPED_TRACE("play " + std::to_string(i));
        ASSERT_NO_FATAL_FAILURE(playTheTeaHouse());
    }
    EXPECT_EQ(SceneObjects::live(), first);
}

} // namespace
} // namespace tessaly::test
