/*
 * Turns sound keys, track names and streamed bytes into players made by the audio backend, and
 * holds them while they play. Effects and music share one path: a file is found, openPlayer
 * attaches the delegate, then loops and volume are set before play. Effects stay in a list until
 * their finish callback removes them, while music has a single slot that a new track takes over.
 * Streamed music comes in through the callback proxies, is written to the caches folder and is
 * opened from there. The mute flags and volumes live here, so a player started later picks up the
 * current settings.
 */
#include "audio/AudioManager.h"

#include "audio/AlertPresenter.h"
#include "foundation/ApplicationHome.h"
#include "foundation/Bundle.h"
#include "foundation/ConsoleLog.h"
#include "foundation/FileUtils.h"
#include "foundation/UserDefaults.h"
#include "server/assets/IResourceStream.h"

#include <algorithm>
#include <span>

namespace tessaly {

namespace {

const std::map<std::string, std::string>& defaultSoundMap()
{
    static const std::map<std::string, std::string> map {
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
    return map;
}

// The backend is resolved here, once, at construction; the other defaults are functions called at
// each use. resourceStream and alerts stay as given, so code that uses them has to test for null.
AudioManager::Services withDefaults(AudioManager::Services s)
{
    if (!s.backend)
        s.backend = AudioBackend::current();
    if (!s.resourcePath) {
        s.resourcePath = [](std::string_view name, std::string_view type) {
            return Bundle::mainBundle()->pathForResource(name, type);
        };
    }
    if (!s.userDefaults)
        s.userDefaults = [] { return UserDefaults::standardUserDefaults(); };
    if (!s.cachesFolder)
        s.cachesFolder = [] { return ApplicationHome::current()->cachesFolder(); };
    return s;
}

} // namespace

AudioManager::AudioManager()
    : AudioManager(Services {})
{
}

AudioManager::AudioManager(Services services)
    : m_services(withDefaults(std::move(services)))
    , m_soundMap(defaultSoundMap())
    , m_delegate(this)
    , m_musicLoaded(this, &AudioManager::onMusicLoaded)
    , m_musicFailed(this, &AudioManager::onMusicFailed)
{
}

AudioManager::~AudioManager()
{
    // Requests still in flight must not call back into a manager that is gone.
    IResourceStream* stream = m_services.resourceStream ? m_services.resourceStream() : nullptr;
    if (stream) {
        for (const std::string& address : m_pendingStreams)
            stream->unregisterForUpdates(address, &m_musicLoaded, &m_musicFailed);
    }
    // The session belongs to the backend and can outlive this manager. It is cleared only while it
    // still points at this delegate, so one installed later by someone else stays in place.
    if (m_services.backend->session().delegate() == &m_delegate)
        m_services.backend->session().setDelegate(nullptr);
}

void AudioManager::initAudioSession()
{
    AudioSession& session = m_services.backend->session();
    session.setDelegate(&m_delegate);
    session.setCategory(AudioSessionCategory::Ambient);
    Status activated = session.setActive(true);
    if (activated)
        return;
    ConsoleLog::error("audio session activation failed: " + activated.error());
    if (m_alertShown)
        return;
    // Set even when there is no presenter, so later failures reach the console alone.
    m_alertShown = true;
    if (m_services.alerts)
        m_services.alerts->showAlert(std::string(kAlertTitle), std::string(kAlertMessage), std::string(kAlertButton));
}

// Gives null when the backend cannot open the file, which callers treat as silence. The delegate
// is attached before the player is handed out, so its end or decode error comes back to
// onPlayerFinished.
std::unique_ptr<AudioPlayer> AudioManager::openPlayer(const std::filesystem::path& file, Decoding decoding)
{
    auto player = decoding == Decoding::Streamed ? m_services.backend->createStreamingPlayer(file)
                                                 : m_services.backend->createPlayer(file);
    if (!player) {
        ConsoleLog::warning(player.error());
        return nullptr;
    }
    std::unique_ptr<AudioPlayer> p = std::move(player).value();
    p->setDelegate(&m_delegate);
    p->prepareToPlay();
    return p;
}

std::unique_ptr<AudioPlayer> AudioManager::createPlayer(
    const std::string& name, std::string_view type, Decoding decoding)
{
    const auto path = m_services.resourcePath(name, type);
    if (!path) {
        tellMissing(name + "." + std::string(type));
        return nullptr;
    }
    return openPlayer(*path, decoding);
}

void AudioManager::tellMissing(const std::string& file)
{
    if (m_toldMissing.count(file))
        return;
    // A set that is not empty means the survey below has already run. From then on a new name can
    // only be one from outside the map, or a file that has gone since.
    if (!m_toldMissing.empty()) {
        m_toldMissing.insert(file);
        ConsoleLog::warning("sound missing from the bundle, played silently: " + file);
        return;
    }
    // The requested file goes in first, because it may be neither the default music nor a mapped
    // name and the survey would then not find it. The set also folds duplicates and sorts the list
    // that is printed.
    m_toldMissing.insert(file);
    std::vector<std::string> names { std::string(kDefaultMusic) };
    for (const auto& [key, name] : m_soundMap)
        names.push_back(name);
    for (const std::string& name : names)
        if (!m_services.resourcePath(name, kSoundType))
            m_toldMissing.insert(name + "." + std::string(kSoundType));
    std::string list;
    for (const std::string& missing : m_toldMissing)
        list += (list.empty() ? "" : ", ") + missing;
    ConsoleLog::warning(
        "sounds missing from the bundle, played silently (" + std::to_string(m_toldMissing.size()) + "): " + list);
}

// Having no defaults store counts as switched off.
bool AudioManager::musicSwitchOn() const
{
    auto defaults = m_services.userDefaults();
    return defaults && defaults->boolForKey(kMusicOnKey);
}

std::optional<std::string> AudioManager::soundFile(const std::string& key) const
{
    auto it = m_soundMap.find(key);
    if (it == m_soundMap.end())
        return std::nullopt;
    return it->second;
}

void AudioManager::playSound(const std::string& key)
{
    ConsoleLog::debug("try to playSound with name = " + key);
    const auto file = soundFile(key);
    if (!file) {
        ConsoleLog::info("playSound could not find sound with key = " + key);
        return;
    }
    std::unique_ptr<AudioPlayer> player = createPlayer(*file, kSoundType);
    if (!player)
        return;
    // The reference stays good after the move and when the vector grows, since the vector holds
    // pointers and the player itself does not move.
    AudioPlayer& p = *player;
    m_soundPlayers.push_back(std::move(player));
    p.setNumberOfLoops(0);
    // A muted effect still plays, at volume zero: unmuting halfway makes it audible, and its
    // finish callback still removes it from the list.
    p.setVolume(m_soundMuted ? 0.0f : m_soundVolume);
    if (m_musicPlayer && !m_soundMuted && m_musicMuted)
        m_musicPlayer->setVolume(0.0f);
    p.play();
}

// Called for music and effects alike, after a normal end or a decode error. A music player is not
// in the list, so it keeps its slot.
void AudioManager::onPlayerFinished(AudioPlayer& player)
{
    if (m_musicPlayer)
        m_musicPlayer->setVolume(m_musicMuted ? 0.0f : m_musicVolume);
    auto it = std::find_if(m_soundPlayers.begin(), m_soundPlayers.end(),
        [&](const std::unique_ptr<AudioPlayer>& p) { return p.get() == &player; });
    // Erasing destroys the player and leaves the reference dangling, so this has to stay the last
    // step.
    if (it != m_soundPlayers.end())
        m_soundPlayers.erase(it);
}

// Takes ownership of the player; null leaves the slot empty and no music playing.
void AudioManager::startMusic(std::unique_ptr<AudioPlayer> player)
{
    m_musicPlayer = std::move(player);
    if (!m_musicPlayer)
        return;
    m_musicPlayer->setNumberOfLoops(-1);
    m_musicPlayer->setVolume(m_musicMuted ? 0.0f : m_musicVolume);
    // Muted, the track waits for the switch.
    if (!m_musicMuted)
        m_musicPlayer->play();
}

void AudioManager::playMusic(const std::string& trackName)
{
    // The old track is released before the new one is looked up, so a missing file ends in silence
    // and not in the previous music.
    m_musicPlayer.reset();
    std::unique_ptr<AudioPlayer> player = createPlayer(trackName, kSoundType, Decoding::Streamed);
    // The flag is taken from the stored switch, replacing whatever setMusicMuted left in it. It
    // must be set before startMusic, which reads it to choose the volume and whether to play.
    m_musicMuted = !musicSwitchOn();
    startMusic(std::move(player));
}

void AudioManager::streamBackgroundMusic(const std::string& address)
{
    IResourceStream* stream = m_services.resourceStream ? m_services.resourceStream() : nullptr;
    if (!stream) {
        ConsoleLog::warning("streamBackgroundMusic: no resource stream manager for " + address);
        return;
    }
    // Recorded before the request, so that an answer arriving during the call finds its address to
    // erase, and the destructor knows what to withdraw.
    m_pendingStreams.insert(address);
    stream->stream(address, IResourceStream::kClassNormal, false, &m_musicLoaded, &m_musicFailed);
}

void AudioManager::onMusicLoaded(const std::string& address, const std::uint8_t* bytes, std::size_t size)
{
    m_pendingStreams.erase(address);
    // Streamed tracks share one file name, so each replaces the one before it on disk.
    const std::filesystem::path file = m_services.cachesFolder() / kStreamedMusicFile;
    std::unique_ptr<AudioPlayer> player;
    // Null bytes make an empty span whatever the size says.
    const std::span<const std::uint8_t> content(bytes, bytes ? size : 0);
    if (Status written = writeFileAtomically(file, content); written)
        player = openPlayer(file, Decoding::Streamed);
    else
        ConsoleLog::error("cannot keep the streamed music: " + written.error());
    m_musicMuted = !musicSwitchOn();
    // If writing or opening failed, player is null here and the current music stops too, unlike a
    // failed download, which leaves it playing.
    m_musicPlayer.reset();
    startMusic(std::move(player));
}

void AudioManager::onMusicFailed(const std::string& address, const std::uint8_t* bytes, std::size_t size)
{
    // The music already playing goes on.
    m_pendingStreams.erase(address);
}

void AudioManager::setMusicMuted(bool muted)
{
    m_musicMuted = muted;
    if (!m_musicPlayer) {
        playMusic(std::string(kDefaultMusic));
        return;
    }
    // Muted music stops (a silent loop would go on decoding); unmuted it starts again.
    m_musicPlayer->setVolume(muted ? 0.0f : m_musicVolume);
    if (muted)
        m_musicPlayer->stop();
    else if (!m_musicPlayer->isPlaying())
        m_musicPlayer->play();
}

void AudioManager::setSoundMuted(bool muted)
{
    m_soundMuted = muted;
    for (const auto& p : m_soundPlayers)
        p->setVolume(m_soundMuted ? 0.0f : m_soundVolume);
}

// While muted, the new volume is only remembered: 0.5 set now leaves the players at 0, and
// setSoundMuted(false) then raises them to 0.5.
void AudioManager::setSoundVolume(float volume)
{
    m_soundVolume = volume;
    for (const auto& p : m_soundPlayers)
        p->setVolume(m_soundMuted ? 0.0f : m_soundVolume);
}

void AudioManager::applyUserSoundSettings()
{
    auto defaults = m_services.userDefaults();
    if (!defaults)
        return;
    // The music key alone decides whether this is a first run; the effects key is not looked at.
    if (!defaults->contains(kMusicOnKey)) {
        // Stored before playMusic, which reads this switch to decide whether the track is heard.
        defaults->setBool(true, std::string(kMusicOnKey));
        defaults->setBool(true, std::string(kSoundOnKey));
        playMusic(std::string(kDefaultMusic));
        return;
    }
    // When the switch is off and no player exists yet, setMusicMuted(true) goes through playMusic,
    // which reads the same switch: the default track is opened at volume zero and not started,
    // ready for a later unmute.
    if (defaults->boolForKey(kMusicOnKey))
        playMusic(std::string(kDefaultMusic));
    else
        setMusicMuted(true);
    if (!defaults->boolForKey(kSoundOnKey))
        setSoundMuted(true);
}

void AudioManager::beginInterruption()
{
    m_services.backend->session().setActive(false);
}

void AudioManager::endInterruption(int flags)
{
    // The flags are a bit mask; without the resume bit the session is left inactive.
    if (flags & AudioSession::kInterruptionFlagShouldResume)
        m_services.backend->session().setActive(true);
}

} // namespace tessaly
