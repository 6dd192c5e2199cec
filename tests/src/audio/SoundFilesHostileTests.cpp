// Sounds in the bundle cache against what a hostile user of the machine plants there: the music
// and the effects as a FIFO, a link or a file far larger than any of ours, through the manager and
// the mixer as the game plays them. Each is refused at once with a console line, and the game goes
// on silently.

#include "AudioTestSupport.h"

#include "audio/AudioManager.h"
#include "audio/MixerAudioBackend.h"
#include "foundation/UserDefaults.h"
#include "support/FifoGuard.h"
#include "support/HostileFiles.h"
#include "support/ScopedManualRunLoop.h"

#include <cstdlib>
#include <optional>

namespace tessaly {
namespace {

namespace fs = std::filesystem;

class SoundFilesHostile : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* previous = std::getenv("SDL_AUDIODRIVER");
        m_previousDriver = previous ? std::optional<std::string>(previous) : std::nullopt;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        fs::create_directories(bundle());
    }
    void TearDown() override
    {
        if (m_previousDriver)
            setenv("SDL_AUDIODRIVER", m_previousDriver->c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }
    fs::path bundle() const { return m_folder.path() / "bundle"; }
    AudioManager::Services services()
    {
        AudioManager::Services s;
        s.backend = m_backend;
        s.resourcePath = [this](std::string_view name, std::string_view type) -> std::optional<fs::path> {
            auto path = bundle() / (std::string(name) + "." + std::string(type));
            std::error_code ec;
            if (!fs::exists(fs::symlink_status(path, ec)))
                return std::nullopt;
            return path;
        };
        s.userDefaults = [this] { return m_defaults; };
        s.cachesFolder = [this] { return m_folder.path(); };
        return s;
    }

    test::ScopedManualRunLoop m_loop;
    test::TempFolder m_folder;
    std::shared_ptr<MixerAudioBackend> m_backend = std::make_shared<MixerAudioBackend>();
    std::shared_ptr<UserDefaults> m_defaults = std::make_shared<UserDefaults>(fs::path());
    std::optional<std::string> m_previousDriver;
};

TEST_F(SoundFilesHostile, AHostileEffectIsRefusedAtTheTapWithoutWaitingOrDecodingIt)
{
    AudioManager manager(services());
    const fs::path effect = bundle() / "energy_bolt.mp3";
    for (const test::HostileFileCase& c : test::hostileFileCases()) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(test::plantHostileFile(effect, c.kind, MixerAudioBackend::kEffectFileLimit, "ID3"));
        test::ConsoleCapture console;
        EXPECT_FALSE(test::blockedOnFifo(effect, [&] { manager.playSound("EnergyBolt"); }));
        EXPECT_EQ(manager.soundPlayerCount(), 0u);
        EXPECT_TRUE(console.contains(LogLevel::Warning, effect.string())) << "the refusal names the file";
    }
}

TEST_F(SoundFilesHostile, HostileMusicIsRefusedAtTheStartWithoutWaitingOnIt)
{
    AudioManager manager(services());
    const fs::path music = bundle() / "Music.mp3";
    for (const test::HostileFileCase& c : test::hostileFileCases()) {
        // The music streams: its size is no matter, what it is must be.
        if (c.kind == test::HostileFileKind::Sparse20GB || c.kind == test::HostileFileKind::OneByteOverTheLimit)
            continue;
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(test::plantHostileFile(music, c.kind, 0, "ID3"));
        test::ConsoleCapture console;
        EXPECT_FALSE(test::blockedOnFifo(music, [&] { manager.playMusic("Music"); }));
        EXPECT_EQ(manager.musicPlayer(), nullptr);
        EXPECT_TRUE(console.contains(LogLevel::Warning, music.string())) << "the refusal names the file";
    }
}

} // namespace
} // namespace tessaly
