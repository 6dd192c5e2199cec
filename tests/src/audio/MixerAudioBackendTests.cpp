#include "AudioTestSupport.h"

#include "audio/AudioManager.h"
#include "audio/MixerAudioBackend.h"
#include "foundation/FileUtils.h"
#include "foundation/UserDefaults.h"
#include "support/ScopedManualRunLoop.h"
#include "tones/ToneEncoder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace tessaly {
namespace {

class CountingDelegate final : public AudioPlayerDelegate {
public:
    void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) override
    {
        ++finished;
        lastSuccess = successfully;
    }
    int finished = 0;
    bool lastSuccess = false;
};

// SDL2_mixer on the silent driver, as in CI: no sound device, the same code paths. The sounds are
// generated tones, as the demo content's are.
class MixerBackend : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* previous = std::getenv("SDL_AUDIODRIVER");
        m_previousDriver = previous ? std::optional<std::string>(previous) : std::nullopt;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override
    {
        if (m_previousDriver)
            setenv("SDL_AUDIODRIVER", m_previousDriver->c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }
    std::filesystem::path mp3(const std::string& name, double seconds)
    {
        if (!tones::findLame())
            return {};
        const auto path = m_folder.path() / (name + ".mp3");
        const Status s = tones::writeMp3({ 660, seconds, 22050, 0.3 }, path);
        EXPECT_TRUE(s) << s.error();
        return path;
    }
    std::filesystem::path wav(const std::string& name, double seconds)
    {
        const auto path = m_folder.path() / (name + ".wav");
        EXPECT_TRUE(tones::writeWav({ 440, seconds, 22050, 0.3 }, path));
        return path;
    }

    test::ScopedManualRunLoop m_loop;
    test::TempFolder m_folder;
    std::optional<std::string> m_previousDriver;
};

TEST_F(MixerBackend, FallsBackToTheSilentDriverWhenNoDeviceOpens)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    test::ConsoleCapture console;
    MixerAudioBackend backend;
    ASSERT_TRUE(backend.session().setActive(true));
    EXPECT_TRUE(backend.isOpen());
    EXPECT_EQ(backend.driverName(), "dummy");
    EXPECT_TRUE(backend.isSilent());
    EXPECT_TRUE(console.contains("playing silently"));
}

// The silent driver is no sound device, nor is a driver that does not start: what the game plays
// there is heard by nobody.
TEST_F(MixerBackend, TheSilentDriverIsNoSoundDevice)
{
    for (const char* driver : { "dummy", "no-such-driver" }) {
        SCOPED_TRACE(driver);
        setenv("SDL_AUDIODRIVER", driver, 1);
        EXPECT_FALSE(MixerAudioBackend::soundDeviceAvailable());
    }
}

// Probing ALSA (the first of SDL's drivers on a machine without a sound server) puts nothing on
// standard error, whether a device opens or not; the console gets one line when none does.
TEST_F(MixerBackend, ProbingALSAPrintsNothingOnStandardError)
{
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    test::ConsoleCapture console;
    const auto path = m_folder.path() / "stderr.txt";
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    dup2(file, STDERR_FILENO);
    bool open = false;
    std::string driver;
    {
        MixerAudioBackend backend;
        backend.session().setActive(true);
        open = backend.isOpen();
        driver = backend.driverName();
    }
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(file);
    EXPECT_TRUE(open);
    const auto printed = readTextFile(path);
    ASSERT_TRUE(printed.ok()) << printed.error();
    EXPECT_EQ(*printed, "");
    if (driver == "dummy") {
        EXPECT_TRUE(console.contains(LogLevel::Info, "playing silently"));
    }
}

// The mixer is loaded on the first sound. When it cannot be, the session, each player and the
// device say so, naming the library, and a backend on the real mixer still plays.
TEST_F(MixerBackend, AMixerThatCannotBeLoadedIsReportedByEverythingThatNeedsIt)
{
    constexpr const char* kMissing = "libtessaly-no-such-mixer.so.0";
    MixerAudioBackend missing(kMissing);
    const auto tone = wav("tone", 0.1);
    const std::vector<std::pair<const char*, std::string>> failures {
        { "session", missing.session().setActive(true).error() },
        { "open", missing.open().error() },
        { "player", missing.createPlayer(tone).error() },
        { "streaming player", missing.createStreamingPlayer(tone).error() },
    };
    for (const auto& [what, error] : failures) {
        EXPECT_NE(error.find("cannot load the sound mixer"), std::string::npos) << what << ": " << error;
        EXPECT_NE(error.find(kMissing), std::string::npos) << what << ": " << error;
    }
    EXPECT_FALSE(missing.isOpen());

    MixerAudioBackend real;
    auto player = real.createPlayer(tone);
    ASSERT_TRUE(player) << player.error();
    EXPECT_TRUE(player.value()->play());
}

TEST_F(MixerBackend, OpensMp3AndWavAndRefusesTheRest)
{
    MixerAudioBackend backend;
    const auto wavFile = wav("tone", 0.1);
    auto wavPlayer = backend.createPlayer(wavFile);
    ASSERT_TRUE(wavPlayer) << wavPlayer.error();
    EXPECT_TRUE(wavPlayer.value()->prepareToPlay());
    EXPECT_EQ(wavPlayer.value()->url(), wavFile);

    const auto mp3File = mp3("tone", 0.1);
    if (!mp3File.empty()) {
        auto mp3Player = backend.createPlayer(mp3File);
        EXPECT_TRUE(mp3Player) << mp3Player.error();
    }

    std::ofstream(m_folder.path() / "noise.mp3") << "this is not a sound file at all";
    EXPECT_FALSE(backend.createPlayer(m_folder.path() / "noise.mp3"));
    EXPECT_FALSE(backend.createPlayer(m_folder.path() / "missing.mp3"));
    std::ofstream(m_folder.path() / "empty.mp3");
    EXPECT_FALSE(backend.createPlayer(m_folder.path() / "empty.mp3"));
}

TEST_F(MixerBackend, TheEndOfAPlayIsReportedOnTheMainLoop)
{
    const auto file = mp3("short", 0.05);
    if (file.empty())
        GTEST_SKIP() << "the lame encoder is not installed";
    MixerAudioBackend backend;
    ASSERT_TRUE(backend.session().setActive(true));
    auto player = backend.createPlayer(file);
    ASSERT_TRUE(player) << player.error();
    CountingDelegate delegate;
    player.value()->setDelegate(&delegate);
    player.value()->setVolume(0.5f);
    ASSERT_TRUE(player.value()->play());
    EXPECT_TRUE(player.value()->isPlaying());
    EXPECT_EQ(delegate.finished, 0); // never inside play()
    // The mixer's thread reports the end; the delegate hears it from the main loop.
    ASSERT_TRUE(m_loop.loop().runUntil([&] { return delegate.finished > 0; }, 20.0));
    EXPECT_EQ(delegate.finished, 1);
    EXPECT_TRUE(delegate.lastSuccess);
    EXPECT_FALSE(player.value()->isPlaying());
}

TEST_F(MixerBackend, StoppingOrReleasingReportsNothing)
{
    const auto file = wav("long", 5.0);
    MixerAudioBackend backend;
    CountingDelegate delegate;
    {
        auto player = backend.createPlayer(file);
        ASSERT_TRUE(player) << player.error();
        player.value()->setDelegate(&delegate);
        player.value()->setNumberOfLoops(-1);
        EXPECT_EQ(player.value()->numberOfLoops(), -1);
        ASSERT_TRUE(player.value()->play());
        player.value()->stop();
        EXPECT_FALSE(player.value()->isPlaying());
        ASSERT_TRUE(player.value()->play());
    } // released while playing
    m_loop.loop().runUntil([] { return false; }, 0.2);
    EXPECT_EQ(delegate.finished, 0);
}

TEST_F(MixerBackend, ManyEffectsAtOnceAllPlay)
{
    const auto file = wav("click", 2.0);
    MixerAudioBackend backend;
    std::vector<std::unique_ptr<AudioPlayer>> players;
    for (int i = 0; i < 40; ++i) { // more than the mixer's first channel count
        auto player = backend.createPlayer(file);
        ASSERT_TRUE(player) << player.error();
        ASSERT_TRUE(player.value()->play()) << i;
        players.push_back(std::move(player).value());
    }
    for (const auto& p : players)
        EXPECT_TRUE(p->isPlaying());
}

// The threads of this process.
int threadCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// The device's thread wakes for every buffer even when nothing sounds: a second of the game's
// time after the last sound ends the device is closed, and the next sound opens it again.
// Music, a sound without end, keeps it open.
TEST_F(MixerBackend, TheDeviceRestsAfterTheLastSoundEndsAndWakesForTheNext)
{
    const auto blip = wav("blip", 0.05);
    const auto tune = wav("tune", 0.5);
    MixerAudioBackend backend;
    const int threads = threadCount();
    ASSERT_TRUE(backend.session().setActive(true));
    ASSERT_TRUE(backend.isOpen());
    EXPECT_EQ(threadCount(), threads + 1); // the device's
    m_loop.advance(0.9);
    EXPECT_TRUE(backend.isOpen());
    m_loop.advance(0.2); // nothing played since the session began
    EXPECT_FALSE(backend.isOpen());
    EXPECT_EQ(threadCount(), threads);
    EXPECT_TRUE(backend.session().isActive());

    CountingDelegate delegate;
    auto player = backend.createPlayer(blip);
    ASSERT_TRUE(player) << player.error();
    player.value()->setDelegate(&delegate);
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(player.value()->play()) << round;
        EXPECT_TRUE(backend.isOpen()) << round;
        EXPECT_EQ(backend.driverName(), "dummy");
        EXPECT_EQ(threadCount(), threads + 1) << round;
        // The mixer's thread plays it to the end.
        ASSERT_TRUE(m_loop.loop().runUntil([&] { return delegate.finished == round; }, 20.0)) << round;
        m_loop.advance(0.9);
        EXPECT_TRUE(backend.isOpen()) << round;
        m_loop.advance(0.2);
        EXPECT_FALSE(backend.isOpen()) << round;
        EXPECT_EQ(threadCount(), threads) << round;
    }

    auto music = backend.createPlayer(tune);
    ASSERT_TRUE(music) << music.error();
    music.value()->setNumberOfLoops(-1);
    ASSERT_TRUE(music.value()->play());
    ASSERT_TRUE(player.value()->play());
    ASSERT_TRUE(m_loop.loop().runUntil([&] { return delegate.finished == 3; }, 20.0));
    m_loop.advance(5);
    EXPECT_TRUE(backend.isOpen()); // the music plays on
    EXPECT_TRUE(music.value()->isPlaying());
    music.value()->stop();
    m_loop.advance(0.9);
    EXPECT_TRUE(backend.isOpen());
    m_loop.advance(0.2);
    EXPECT_FALSE(backend.isOpen());
    EXPECT_EQ(threadCount(), threads);
}

// A streamed track is read as it plays: opening and playing it takes a small part of what decoding
// it whole does. Its end reaches the delegate from the main loop, and the device rests after it.
TEST_F(MixerBackend, AStreamedTrackIsNotDecodedWholeAndItsEndIsReported)
{
    const auto inUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
    };
    if (inUse() == 0)
        GTEST_SKIP() << "the allocator reports nothing (a sanitizer's)";
    const auto tune = wav("tune", 10.0); // 1.7 MiB at the device's rate, decoded whole
    MixerAudioBackend backend;
    ASSERT_TRUE(backend.open());
    double before = inUse();
    auto whole = backend.createPlayer(tune);
    ASSERT_TRUE(whole) << whole.error();
    EXPECT_GT(inUse() - before, 1.5);
    before = inUse();
    auto streamed = backend.createStreamingPlayer(tune);
    ASSERT_TRUE(streamed) << streamed.error();
    ASSERT_TRUE(streamed.value()->play());
    EXPECT_LT(inUse() - before, 0.5);
    EXPECT_FALSE(backend.createStreamingPlayer(m_folder.path() / "missing.mp3"));

    // Another track takes the stream: the first stops, and no end is reported for it.
    CountingDelegate first;
    CountingDelegate second;
    streamed.value()->setDelegate(&first);
    auto shortTune = backend.createStreamingPlayer(wav("short", 0.05));
    ASSERT_TRUE(shortTune) << shortTune.error();
    shortTune.value()->setDelegate(&second);
    ASSERT_TRUE(shortTune.value()->play());
    EXPECT_FALSE(streamed.value()->isPlaying());
    ASSERT_TRUE(m_loop.loop().runUntil([&] { return second.finished > 0; }, 20.0));
    EXPECT_EQ(second.finished, 1);
    EXPECT_FALSE(shortTune.value()->isPlaying());
    EXPECT_EQ(first.finished, 0);
    m_loop.advance(1.1);
    EXPECT_FALSE(backend.isOpen());

    // After the device's rest the track plays again.
    ASSERT_TRUE(shortTune.value()->play());
    EXPECT_TRUE(backend.isOpen());
    ASSERT_TRUE(m_loop.loop().runUntil([&] { return second.finished == 2; }, 20.0));
}

// The audio manager over the real mixer: an effect ends and is released by itself, and the music
// streams.
TEST_F(MixerBackend, TheManagerReleasesAnEffectWhenItEndsAndStreamsTheMusic)
{
    const auto bundle = m_folder.path() / "bundle";
    std::filesystem::create_directories(bundle);
    if (mp3("bundle/object_found", 0.05).empty())
        GTEST_SKIP() << "the lame encoder is not installed";
    AudioManager::Services services;
    services.backend = std::make_shared<MixerAudioBackend>();
    services.resourcePath = [&](std::string_view name, std::string_view type) -> std::optional<std::filesystem::path> {
        auto path = bundle / (std::string(name) + "." + std::string(type));
        return std::filesystem::exists(path) ? std::optional(path) : std::nullopt;
    };
    services.userDefaults = [] { return nullptr; };
    services.cachesFolder = [&] { return m_folder.path(); };
    AudioManager manager(services);
    manager.initAudioSession();
    manager.playSound("ObjectFound");
    ASSERT_EQ(manager.soundPlayerCount(), 1u);
    ASSERT_TRUE(m_loop.loop().runUntil([&] { return manager.soundPlayerCount() == 0; }, 20.0));

    // The music streams: opening a long track keeps a small part of it in memory.
    if (mp3("bundle/Music", 10.0).empty())
        return;
    const auto inUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
    };
    const double before = inUse();
    manager.playMusic(std::string(AudioManager::kDefaultMusic));
    if (before > 0) {
        EXPECT_LT(inUse() - before, 0.5);
    }
}

// Through the manager as the game plays: the device rests a second after the last sound, the music
// included once it is muted, whether by the player's switch while it plays, by the switch stored
// off before the start, or by an effect's end leaving only muted music.
TEST_F(MixerBackend, TheDeviceRestsAfterTheLastSoundWhenTheMusicIsMuted)
{
    const auto bundle = m_folder.path() / "bundle";
    std::filesystem::create_directories(bundle);
    if (mp3("bundle/Music", 10.0).empty() || mp3("bundle/object_found", 0.05).empty())
        GTEST_SKIP() << "the lame encoder is not installed";
    enum class Muting { WhilePlaying, StoredOff, AfterAnEffect };
    for (const Muting muting : { Muting::WhilePlaying, Muting::StoredOff, Muting::AfterAnEffect }) {
        SCOPED_TRACE(static_cast<int>(muting));
        const int threads = threadCount();
        auto backend = std::make_shared<MixerAudioBackend>();
        auto defaults = std::make_shared<UserDefaults>(m_folder.path() / "defaults.plist");
        defaults->setBool(muting != Muting::StoredOff, std::string(AudioManager::kMusicOnKey));
        defaults->setBool(true, std::string(AudioManager::kSoundOnKey));
        AudioManager::Services services;
        services.backend = backend;
        services.resourcePath
            = [&](std::string_view name, std::string_view type) -> std::optional<std::filesystem::path> {
            auto path = bundle / (std::string(name) + "." + std::string(type));
            return std::filesystem::exists(path) ? std::optional(path) : std::nullopt;
        };
        services.userDefaults = [defaults] { return defaults; };
        services.cachesFolder = [&] { return m_folder.path(); };
        {
            AudioManager manager(services);
            manager.initAudioSession();
            manager.applyUserSoundSettings();
            if (muting == Muting::AfterAnEffect) {
                manager.playSound("ObjectFound");
                manager.setMusicMuted(true);
                EXPECT_TRUE(backend->isOpen()); // the effect still sounds
                ASSERT_TRUE(m_loop.loop().runUntil([&] { return manager.soundPlayerCount() == 0; }, 20.0));
            } else if (muting == Muting::WhilePlaying) {
                m_loop.advance(5);
                EXPECT_TRUE(backend->isOpen()); // the music plays on
                manager.setMusicMuted(true);
            }
            m_loop.advance(1.1);
            EXPECT_FALSE(backend->isOpen());
            EXPECT_EQ(threadCount(), threads);
            // Unmuted, the music wakes the device again.
            manager.setMusicMuted(false);
            EXPECT_TRUE(backend->isOpen());
            EXPECT_EQ(threadCount(), threads + 1);
        }
    }
}

} // namespace
} // namespace tessaly
