/*
 * Runs AudioManager against a fake backend and checks what it does to the players, the audio
 * session and the stored music. A test acts through manager(), then reads the result from the
 * backend's player records, the recorded stream requests, the alerts or the console. The fake
 * plays nothing by itself, so a sound ends when a test calls finish or decodeError on its record.
 * The isMusicOn and isSFXOn switches live in user defaults and outlast a manager, so tests that
 * depend on them set them before the call that reads them.
 */
#include "AudioTestSupport.h"

#include "AssetManager/RecordingResourceStream.h"
#include "audio/AlertPresenter.h"
#include "audio/AudioManager.h"
#include "audio/FakeAudioBackend.h"
#include "foundation/FileUtils.h"
#include "foundation/UserDefaults.h"

#include <fstream>

namespace tessaly {
namespace {

// Keeps the alerts in the order shown, so a test can check both their wording and how many there
// were.
class RecordingAlerts final : public AlertPresenter {
public:
    struct Alert {
        std::string title;
        std::string message;
        std::string button;
    };
    void showAlert(const std::string& title, const std::string& message, const std::string& button) override
    {
        alerts.push_back({ title, message, button });
    }
    std::vector<Alert> alerts;
};

// The manager over the fake backend, a bundle folder holding every sound file and "Music.mp3",
// user defaults and a caches folder of its own, a recording stream manager and alert.
class AudioManagerTest : public ::testing::Test {
protected:
    // The sound files hold only the text "mp3": the lookup asks whether a file exists, and the
    // fake backend is what opens it. The 30 names are the 28 effect files plus Music and
    // timetravel, the two tracks that no sound key leads to.
    AudioManagerTest()
    {
        std::filesystem::create_directories(bundle());
        std::filesystem::create_directories(caches());
        for (const char* name : { "button_click_play", "button_click_yes", "click_time_machine", "energy_bolt",
                 "item_storage", "level_complete", "new_scene_unlocked", "object_found", "tab_flip_1", "window_close",
                 "RororevuDedizuvozar", "Cancel", "collect", "BuySell", "window_open", "level_up", "buy_gold_coin",
                 "speech_bubble_open", "adjacency-bonus1", "adjacency-bonus2", "adjacency-bonus3", "adjacency-bonus4",
                 "panel_flip", "score_tally_count", "build", "tab_flip_2", "place_object", "finish_building", "Music",
                 "timetravel" })
            std::ofstream(bundle() / (std::string(name) + ".mp3")) << "mp3";
        defaults = std::make_shared<UserDefaults>(m_folder.path() / "defaults.plist");
    }

    // The lambdas capture the fixture and read its members when called, so a manager built from
    // these services must not outlive the fixture.
    AudioManager::Services services()
    {
        AudioManager::Services s;
        s.backend = backend;
        // Looks at the disk on every call, so a test can make a sound go missing by removing its
        // file, even after the manager exists.
        s.resourcePath = [this](std::string_view name, std::string_view type) -> std::optional<std::filesystem::path> {
            auto path = bundle() / (std::string(name) + "." + std::string(type));
            if (!std::filesystem::exists(path))
                return std::nullopt;
            return path;
        };
        s.userDefaults = [this] { return defaults; };
        s.cachesFolder = [this] { return caches(); };
        s.resourceStream = [this]() -> IResourceStream* { return &stream; };
        s.alerts = alerts;
        return s;
    }
    // Builds the manager on first use, which lets a test prepare defaults and files beforehand.
    // After m_manager.reset() the next call builds a new one over the same backend, defaults and
    // folders.
    AudioManager& manager()
    {
        if (!m_manager)
            m_manager = std::make_unique<AudioManager>(services());
        return *m_manager;
    }
    std::filesystem::path bundle() const { return m_folder.path() / "bundle"; }
    std::filesystem::path caches() const { return m_folder.path() / "caches"; }
    // Finds the fake's record for a player by its address. The test for null keeps a null player
    // from matching a record whose own pointer is null; the answer is then null.
    std::shared_ptr<FakeAudioBackend::PlayerRecord> recordOf(const AudioPlayer* player) const
    {
        for (const auto& r : backend->players())
            if (r->player == player && player)
                return r;
        return nullptr;
    }
    // Goes through m_manager directly and does not build it, so manager() must have been called
    // first. Null means there is no music player.
    std::shared_ptr<FakeAudioBackend::PlayerRecord> music() const { return recordOf(m_manager->musicPlayer()); }
    std::shared_ptr<FakeAudioBackend::PlayerRecord> lastPlayer() const
    {
        return backend->players().empty() ? nullptr : backend->players().back();
    }

    test::TempFolder m_folder;
    std::shared_ptr<FakeAudioBackend> backend = std::make_shared<FakeAudioBackend>();
    std::shared_ptr<UserDefaults> defaults;
    RecordingResourceStream stream;
    std::shared_ptr<RecordingAlerts> alerts = std::make_shared<RecordingAlerts>();
    // Declared last and so destroyed first: the manager withdraws a pending stream request and
    // clears the session's delegate as it goes, and needs the stream and the backend still alive
    // for that.
    std::unique_ptr<AudioManager> m_manager;
};

// Plays the keys one after another with none finishing, so the newest record belongs to the key
// just played and the players add up to 28 at the end.
TEST_F(AudioManagerTest, EverySoundKeyPlaysItsFile)
{
    const std::pair<const char*, const char*> table[] = {
        { "ButtonClickPlay", "button_click_play" },
        { "ButtonClickYes", "button_click_yes" },
        { "ButtonTimeMachine", "click_time_machine" },
        { "EnergyBolt", "energy_bolt" },
        { "ItemStorage", "item_storage" },
        { "LevelComplete", "level_complete" },
        { "NewSceneUnlocked", "new_scene_unlocked" },
        { "ObjectFound", "object_found" },
        { "TabFlip1", "tab_flip_1" },
        { "WindowClosed", "window_close" },
        { "HogSceneStarted", "RororevuDedizuvozar" },
        { "ClosePopup", "Cancel" },
        { "Collect", "collect" },
        { "BuySell", "BuySell" },
        { "WindowOpen", "window_open" },
        { "LevelUp", "level_up" },
        { "BuyGoldCoin", "buy_gold_coin" },
        { "SpeechBubbleOpen", "speech_bubble_open" },
        { "AdjacencyBonus1", "adjacency-bonus1" },
        { "AdjacencyBonus2", "adjacency-bonus2" },
        { "AdjacencyBonus3", "adjacency-bonus3" },
        { "AdjacencyBonus4", "adjacency-bonus4" },
        { "PanelFlip", "panel_flip" },
        { "ScoreTallyCount", "score_tally_count" },
        { "Build", "build" },
        { "TabFlip2", "tab_flip_2" },
        { "PlaceObject", "place_object" },
        { "FinishBuilding", "finish_building" },
    };
    // Equal sizes close the gap the loop leaves: a key added to the map but not to this table
    // fails here.
    EXPECT_EQ(manager().soundMap().size(), std::size(table));
    for (const auto& [key, file] : table) {
        manager().playSound(key);
        ASSERT_NE(lastPlayer(), nullptr) << key;
        EXPECT_EQ(lastPlayer()->url, bundle() / (std::string(file) + ".mp3")) << key;
        EXPECT_TRUE(lastPlayer()->playing) << key;
        EXPECT_TRUE(lastPlayer()->prepared) << key;
        EXPECT_EQ(lastPlayer()->loops, 0) << key;
        EXPECT_FLOAT_EQ(lastPlayer()->volume, 0.2f) << key;
        EXPECT_EQ(lastPlayer()->delegate, &manager().delegate()) << key;
    }
    EXPECT_EQ(manager().soundPlayerCount(), std::size(table));
}

// Three ways to fail, each getting further: an unknown key and a missing file stop before the
// backend is asked to open anything, while an unreadable file costs one open attempt but leaves no
// player behind.
TEST_F(AudioManagerTest, UnknownKeysAndMissingFilesPlayNothing)
{
    test::ConsoleCapture console;
    manager().playSound("NoSuchSound");
    EXPECT_TRUE(backend->openAttempts().empty());
    EXPECT_TRUE(console.contains("playSound could not find sound with key = NoSuchSound"));
    std::filesystem::remove(bundle() / "collect.mp3");
    manager().playSound("Collect");
    EXPECT_TRUE(backend->openAttempts().empty());
    backend->setOpenRule([](const std::filesystem::path&) { return false; }); // unreadable file
    manager().playSound("Build");
    EXPECT_EQ(backend->openAttempts().size(), 1u);
    EXPECT_TRUE(backend->players().empty());
    EXPECT_EQ(manager().soundPlayerCount(), 0u);
}

// However often they are played, the missing sounds make one warning that lists them all; a file
// outside the map is added once, in a line of its own.
TEST_F(AudioManagerTest, MissingSoundsAreToldOnceInOneLine)
{
    // The first three are files the manager knows beforehand, two from the sound map and the
    // default track. timetravel is known only once somebody asks for it.
    for (const char* name : { "collect", "panel_flip", "Music", "timetravel" })
        std::filesystem::remove(bundle() / (std::string(name) + ".mp3"));
    test::ConsoleCapture console;
    // The first PanelFlip already brings the warning that names all three files, so the later
    // misses in this and the next two rounds add nothing.
    for (int round = 0; round < 3; ++round) {
        manager().playSound("PanelFlip");
        manager().playMusic("Music");
        manager().playSound("Collect");
        manager().playSound("Build");
    }
    manager().playMusic("timetravel");
    manager().playMusic("timetravel");
    std::vector<std::string> warnings;
    for (const auto& line : console.lines())
        if (line.level == LogLevel::Warning)
            warnings.push_back(line.text);
    // The names in the list are sorted by character code, which puts the capital M of Music.mp3
    // before collect.mp3.
    EXPECT_EQ(warnings,
        (std::vector<std::string> {
            "sounds missing from the bundle, played silently (3): Music.mp3, collect.mp3, panel_flip.mp3",
            "sound missing from the bundle, played silently: timetravel.mp3" }));
    // Build is the one sound here whose file exists: one open in each of three rounds.
    EXPECT_EQ(backend->openAttempts().size(), 3u) << "the sounds that are there still play";
}

// A muted effect still runs, at volume 0, so that switching the sound back on makes it audible
// partway through.
TEST_F(AudioManagerTest, MutedEffectsPlayAtZeroAndFollowTheSwitch)
{
    manager().setSoundMuted(true);
    manager().playSound("ObjectFound");
    manager().playSound("Collect");
    const auto found = backend->players()[0];
    const auto collect = backend->players()[1];
    EXPECT_FLOAT_EQ(found->volume, 0);
    EXPECT_TRUE(found->playing);
    manager().setSoundMuted(false);
    EXPECT_FLOAT_EQ(found->volume, 0.2f);
    EXPECT_FLOAT_EQ(collect->volume, 0.2f);
    // A new volume reaches effects that are already playing, not just later ones.
    manager().setSoundVolume(0.9f);
    EXPECT_FLOAT_EQ(found->volume, 0.9f);
    manager().setSoundMuted(true);
    // While muted, the new volume is stored but not applied: the players stay at 0 and
    // soundVolume() answers 0.5.
    manager().setSoundVolume(0.5f);
    EXPECT_FLOAT_EQ(collect->volume, 0);
    EXPECT_FLOAT_EQ(manager().soundVolume(), 0.5f);
}

TEST_F(AudioManagerTest, FinishedEffectsAreReleased)
{
    manager().playSound("ObjectFound");
    manager().playSound("Collect");
    manager().playSound("Build");
    // A copy of the list, so the indexes and records stay valid while the manager releases
    // players.
    const auto players = backend->players();
    backend->finish(players[1]);
    EXPECT_TRUE(players[1]->released());
    EXPECT_EQ(manager().soundPlayerCount(), 2u);
    // A decoding error releases an effect just as a normal end does; otherwise a broken file would
    // hold its player for good. The count goes from 3 to 2 to 1.
    backend->decodeError(players[0], "bad frame");
    EXPECT_TRUE(players[0]->released());
    EXPECT_FALSE(players[2]->released());
    EXPECT_EQ(manager().soundPlayerCount(), 1u);
    // The music is not a sound player: its end releases nothing.
    defaults->setBool(true, "isMusicOn");
    manager().playMusic("Music");
    backend->finish(music());
    EXPECT_NE(manager().musicPlayer(), nullptr);
    EXPECT_EQ(manager().soundPlayerCount(), 1u);
}

// playMusic reads the switch anew on each call: one manager goes through all three cases, and its
// volume follows from 0.6 to 0. An absent switch counts as off here, unlike in
// applyUserSoundSettings, which turns it on.
TEST_F(AudioManagerTest, MusicFollowsTheUserDefaultsSwitch)
{
    struct Case {
        const char* name;
        std::optional<bool> isMusicOn;
        float volume;
    };
    for (const Case& c : { Case { "on", true, 0.6f }, Case { "off", false, 0 }, Case { "absent", {}, 0 } }) {
        SCOPED_TRACE(c.name);
        if (c.isMusicOn)
            defaults->setBool(*c.isMusicOn, "isMusicOn");
        else
            defaults->removeObjectForKey("isMusicOn");
        manager().playMusic("Music");
        ASSERT_NE(music(), nullptr);
        EXPECT_EQ(music()->url, bundle() / "Music.mp3");
        // -1 loops without end; the effects play with 0, which is once.
        EXPECT_EQ(music()->loops, -1);
        EXPECT_FLOAT_EQ(music()->volume, c.volume);
        EXPECT_EQ(music()->playing, c.volume > 0); // a muted track waits for the switch
        EXPECT_EQ(manager().isMusicMuted(), c.volume == 0);
    }
}

TEST_F(AudioManagerTest, OneMusicPlayerAtATime)
{
    defaults->setBool(true, "isMusicOn");
    manager().playMusic("Music");
    // The shared record outlives the player it describes, so its release can still be checked
    // after the track changes.
    const auto first = music();
    manager().playMusic("timetravel");
    EXPECT_TRUE(first->released());
    EXPECT_EQ(music()->url, bundle() / "timetravel.mp3");
    int live = 0;
    // Endless looping marks a record as music, which tells it apart from effects among the live
    // players.
    for (const auto& r : backend->livePlayers())
        live += r->loops == -1;
    EXPECT_EQ(live, 1);
    // A track that cannot be opened leaves no music at all rather than the old track.
    manager().playMusic("missing");
    // The old player is given up even though the new track fails, so musicPlayer() can be null
    // after playMusic and callers must allow for that.
    EXPECT_EQ(manager().musicPlayer(), nullptr);
    EXPECT_TRUE(backend->livePlayers().empty());
}

// Setting the switch needs no earlier playMusic: with no track loaded, the manager opens the
// default one, at volume 0 and not playing.
TEST_F(AudioManagerTest, MutingWithoutMusicStartsTheDefaultTrack)
{
    defaults->setBool(false, "isMusicOn");
    manager().setMusicMuted(true);
    ASSERT_NE(music(), nullptr);
    EXPECT_EQ(music()->url, bundle() / "Music.mp3");
    EXPECT_FLOAT_EQ(music()->volume, 0);
    EXPECT_FALSE(music()->playing); // muted music does not go on silently
    manager().setMusicMuted(false);
    EXPECT_FLOAT_EQ(music()->volume, 0.6f);
    EXPECT_TRUE(music()->playing);
    manager().setMusicMuted(true);
    EXPECT_FALSE(music()->playing);
    // Muting and unmuting stop and restart the same player; a second record would mean the track
    // had been opened again.
    EXPECT_EQ(backend->players().size(), 1u);
}

// The test writes odd volumes straight into the music's record, so any write by the manager shows
// up as a change.
TEST_F(AudioManagerTest, EffectsSilenceMutedMusicAndItsEndRestoresTheVolume)
{
    defaults->setBool(true, "isMusicOn");
    manager().playMusic("Music");
    music()->volume = 0.3f; // whatever the track was left at
    manager().playSound("Collect"); // music on: left alone
    EXPECT_FLOAT_EQ(music()->volume, 0.3f);
    manager().setMusicMuted(true);
    music()->volume = 0.3f;
    manager().setSoundMuted(true);
    manager().playSound("Build"); // sound muted: music left alone
    EXPECT_FLOAT_EQ(music()->volume, 0.3f);
    manager().setSoundMuted(false);
    manager().playSound("Build");
    // An audible effect starting over muted music puts the music's volume back to 0, here from
    // 0.3.
    EXPECT_FLOAT_EQ(music()->volume, 0);
    manager().setMusicMuted(false);
    music()->volume = 0.1f;
    // Record 0 is the music and record 1 the first Collect. With the music on again, the end of
    // that effect sets it from 0.1 back to 0.6.
    backend->finish(backend->players()[1]);
    EXPECT_FLOAT_EQ(music()->volume, 0.6f);
}

// On a first run neither switch is stored: both count as on and are written back, so the music
// gets 0.6 and the effects are not muted. Stored values are followed as they are, each switch on
// its own.
TEST_F(AudioManagerTest, StartUpSoundSettingsTable)
{
    struct Case {
        const char* name;
        std::optional<bool> music;
        std::optional<bool> sfx;
        float musicVolume;
        bool soundMuted;
    };
    const Case cases[] = {
        { "first run", {}, {}, 0.6f, false },
        { "both on", true, true, 0.6f, false },
        { "music off", false, true, 0, false },
        { "effects off", true, false, 0.6f, true },
        { "both off", false, false, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mute state lives in the manager, so each case starts with a new one; otherwise the
        // case before would show through.
        m_manager.reset();
        defaults->removeObjectForKey("isMusicOn");
        defaults->removeObjectForKey("isSFXOn");
        if (c.music)
            defaults->setBool(*c.music, "isMusicOn");
        if (c.sfx)
            defaults->setBool(*c.sfx, "isSFXOn");
        manager().applyUserSoundSettings();
        ASSERT_NE(music(), nullptr);
        EXPECT_EQ(music()->url, bundle() / "Music.mp3");
        EXPECT_FLOAT_EQ(music()->volume, c.musicVolume);
        EXPECT_EQ(manager().isSoundMuted(), c.soundMuted);
        EXPECT_TRUE(defaults->contains("isMusicOn"));
        if (!c.music) {
            EXPECT_TRUE(defaults->boolForKey("isMusicOn"));
            EXPECT_TRUE(defaults->boolForKey("isSFXOn"));
        }
    }
}

TEST_F(AudioManagerTest, TheSessionIsAmbientAndActive)
{
    manager().initAudioSession();
    EXPECT_EQ(backend->session().category(), AudioSessionCategory::Ambient);
    EXPECT_TRUE(backend->session().isActive());
    EXPECT_EQ(backend->session().delegate(), &manager().delegate());
    EXPECT_TRUE(alerts->alerts.empty());
    // The session belongs to the backend and outlives the manager, so the manager must take its
    // delegate back or leave a dangling pointer.
    m_manager.reset();
    EXPECT_EQ(backend->session().delegate(), nullptr);
}

TEST_F(AudioManagerTest, AFailedActivationAlertsOnceAndTheGameGoesOn)
{
    backend->fakeSession().failActivation("device busy");
    manager().initAudioSession();
    // The second call leaves the session inactive too, but the player is not told again.
    manager().initAudioSession();
    ASSERT_EQ(alerts->alerts.size(), 1u);
    EXPECT_EQ(alerts->alerts[0].title, "Could not load audio");
    EXPECT_EQ(
        alerts->alerts[0].message, "Audio components failed to initialize.  Tessaly will continue without sound.");
    EXPECT_EQ(alerts->alerts[0].button, "Close");
    EXPECT_FALSE(backend->session().isActive());
    manager().playSound("Collect");
    // Playing an effect does not depend on an active session: the player is still created and
    // kept.
    EXPECT_EQ(manager().soundPlayerCount(), 1u);
}

TEST_F(AudioManagerTest, InterruptionsDeactivateAndResumeOnlyWhenAsked)
{
    manager().initAudioSession();
    AudioSession& session = backend->session();
    session.notifyBeginInterruption();
    EXPECT_FALSE(session.isActive());
    session.notifyEndInterruption(0);
    EXPECT_FALSE(session.isActive());
    session.notifyEndInterruption(2); // other bits do not resume
    EXPECT_FALSE(session.isActive());
    session.notifyEndInterruption(AudioSession::kInterruptionFlagShouldResume);
    EXPECT_TRUE(session.isActive());
    // One activation from initAudioSession and one from the resume flag. The ends with flags 0 and
    // 2 did not even try.
    EXPECT_EQ(backend->fakeSession().activationCount(), 2);
}

// The bundled track keeps playing while the request is pending. Once the bytes arrive, they are
// written to the caches folder and the player is replaced by one that opens that file.
TEST_F(AudioManagerTest, StreamedMusicIsCachedAndLooped)
{
    defaults->setBool(true, "isMusicOn");
    manager().playMusic("Music");
    const auto bundled = music();
    manager().streamBackgroundMusic("Sounds/forest.mp3");
    ASSERT_EQ(stream.requests().size(), 1u);
    const auto& request = stream.requests()[0];
    EXPECT_EQ(request.key, "Sounds/forest.mp3");
    EXPECT_EQ(request.classification, 2);
    EXPECT_FALSE(request.skipVersioning);
    EXPECT_FALSE(bundled->released()); // nothing changes until the file arrives

    const std::vector<std::uint8_t> bytes { 'I', 'D', '3', 4, 0, 0 };
    EXPECT_EQ(stream.deliver("Sounds/forest.mp3", bytes), 1u);
    // The cached file has a fixed name that does not come from the requested key.
    const auto cached = readFile(caches() / "scene_background_music.mp3");
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached.value(), bytes);
    EXPECT_TRUE(bundled->released());
    ASSERT_NE(music(), nullptr);
    EXPECT_EQ(music()->url, caches() / "scene_background_music.mp3");
    EXPECT_EQ(music()->loops, -1);
    EXPECT_FLOAT_EQ(music()->volume, 0.6f);
    EXPECT_TRUE(music()->playing);
    EXPECT_EQ(music()->delegate, &manager().delegate());
}

TEST_F(AudioManagerTest, StreamedMusicTakesTheMutedSwitchAndFailuresChangeNothing)
{
    defaults->setBool(true, "isMusicOn");
    manager().playMusic("Music");
    const auto bundled = music();
    manager().streamBackgroundMusic("Sounds/a.mp3");
    EXPECT_EQ(stream.fail("Sounds/a.mp3"), 1u);
    // The same record as before: a failed download neither replaces nor reopens the bundled track.
    EXPECT_EQ(music(), bundled);
    EXPECT_FALSE(std::filesystem::exists(caches() / "scene_background_music.mp3"));

    // Turned off in the defaults alone, without setMusicMuted, so the streamed track has to take
    // its volume from the stored switch and not from the earlier unmuted state.
    defaults->setBool(false, "isMusicOn");
    manager().streamBackgroundMusic("Sounds/b.mp3");
    stream.deliver("Sounds/b.mp3", { 1, 2, 3 });
    ASSERT_NE(music(), nullptr);
    EXPECT_FLOAT_EQ(music()->volume, 0);
    EXPECT_TRUE(manager().isMusicMuted());
}

// The stream outlives the manager, so an arrival after the reset would call into a destroyed
// object. Withdrawing the request prevents that, and the late delivery reaches 0 listeners.
TEST_F(AudioManagerTest, APendingStreamIsWithdrawnWhenTheManagerGoes)
{
    manager().streamBackgroundMusic("Sounds/late.mp3");
    m_manager.reset();
    ASSERT_EQ(stream.withdrawals().size(), 1u);
    EXPECT_EQ(stream.withdrawals()[0].key, "Sounds/late.mp3");
    EXPECT_EQ(stream.deliver("Sounds/late.mp3", { 1 }), 0u);
}

TEST_F(AudioManagerTest, WithoutAStreamManagerNothingIsRequested)
{
    auto s = services();
    // This empties the function itself, which differs from one that returns null: calling it would
    // throw, so the manager has to test it first.
    s.resourceStream = nullptr;
    AudioManager lonely(s);
    lonely.streamBackgroundMusic("Sounds/x.mp3");
    EXPECT_TRUE(stream.requests().empty());
}

} // namespace
} // namespace tessaly
