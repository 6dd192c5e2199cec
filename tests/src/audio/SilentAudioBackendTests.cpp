#include "AudioTestSupport.h"

#include "audio/SilentAudioBackend.h"
#include "support/ScopedManualRunLoop.h"

#include <sys/stat.h>

#include <fstream>
#include <memory>

namespace tessaly {
namespace {

class EndCounter final : public AudioPlayerDelegate {
public:
    void audioPlayerDidFinishPlaying(AudioPlayer&, bool successfully) override
    {
        ++finished;
        allSuccessful = allSuccessful && successfully;
    }
    int finished = 0;
    bool allSuccessful = true;
};

class SilentBackend : public ::testing::Test {
protected:
    std::filesystem::path file(const std::string& name, const std::string& content)
    {
        const auto path = m_folder.path() / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    test::ScopedManualRunLoop m_loop;
    test::TempFolder m_folder;
    SilentAudioBackend m_backend;
};

// Nothing hears it, but the game's players behave as with a device: an effect ends on the main
// loop's next turn (never inside play()), a track with plays counted ends too, a track without end
// plays until stopped, and a stop or a release reports nothing.
TEST_F(SilentBackend, PlayersEndAsTheGameExpectsWithoutADevice)
{
    struct Case {
        const char* name;
        bool streamed;
        int loops;
        bool stopFirst;
        int ends;
    };
    const Case cases[] = {
        { "an effect", false, 0, false, 1 },
        { "an effect played thrice", false, 2, false, 1 },
        { "a track played once", true, 0, false, 1 },
        { "a track without end", true, -1, false, 0 },
        { "an effect stopped", false, 0, true, 0 },
    };
    const auto sound = file("tone.mp3", "ID3 not decoded: nothing hears it");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto player = c.streamed ? m_backend.createStreamingPlayer(sound) : m_backend.createPlayer(sound);
        ASSERT_TRUE(player) << player.error();
        EndCounter ends;
        player.value()->setDelegate(&ends);
        player.value()->setNumberOfLoops(c.loops);
        ASSERT_TRUE(player.value()->play());
        EXPECT_TRUE(player.value()->isPlaying());
        EXPECT_EQ(ends.finished, 0);
        if (c.stopFirst)
            player.value()->stop();
        m_loop.advance(60);
        EXPECT_EQ(ends.finished, c.ends);
        EXPECT_TRUE(ends.allSuccessful);
        EXPECT_EQ(player.value()->isPlaying(), c.ends == 0 && !c.stopFirst);
    }

    // Released before its end: nobody is told.
    EndCounter ends;
    {
        auto player = m_backend.createPlayer(sound);
        ASSERT_TRUE(player) << player.error();
        player.value()->setDelegate(&ends);
        player.value()->play();
    }
    m_loop.advance(1);
    EXPECT_EQ(ends.finished, 0);
}

// What the mixer refuses before decoding is refused here too: a missing or empty file, a FIFO.
TEST_F(SilentBackend, RefusesWhatNoDeviceCouldPlay)
{
    const auto fifo = m_folder.path() / "fifo.mp3";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& path : { m_folder.path() / "missing.mp3", file("empty.mp3", ""), fifo }) {
        SCOPED_TRACE(path.filename().string());
        EXPECT_FALSE(m_backend.createPlayer(path));
    }
    EXPECT_FALSE(m_backend.createStreamingPlayer(m_folder.path() / "missing.mp3"));
    EXPECT_FALSE(m_backend.createStreamingPlayer(fifo));
    EXPECT_TRUE(m_backend.session().setActive(true));
    EXPECT_TRUE(m_backend.session().isActive());
}

} // namespace
} // namespace tessaly
