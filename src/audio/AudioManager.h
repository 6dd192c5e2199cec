#pragma once

#include "audio/AudioBackend.h"
#include "audio/AudioManagerDelegate.h"
#include "server/assets/callback_proxy.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class AlertPresenter;
class Bundle;
class IResourceStream;
class UserDefaults;

// Plays the game's music and sound effects: short effects named by key, one looping music track
// from the bundle, and a scene's own music streamed from the content server.
class AudioManager {
public:
    // Where the manager finds what it needs. Unset entries take the program's own: the installed
    // audio backend, the main bundle, the standard user defaults and the current home's caches
    // folder (each looked up when used, so a test's home applies).
    struct Services {
        std::shared_ptr<AudioBackend> backend;
        std::function<std::optional<std::filesystem::path>(std::string_view name, std::string_view type)> resourcePath;
        std::function<std::shared_ptr<UserDefaults>()> userDefaults;
        std::function<std::filesystem::path()> cachesFolder;
        // The world's resource stream manager; without one, streamed music is not requested.
        std::function<IResourceStream*()> resourceStream;
        // Without one, the session's failure alert goes to the console only.
        std::shared_ptr<AlertPresenter> alerts;
    };

    static constexpr float kDefaultMusicVolume = 0.6f;
    static constexpr float kDefaultSoundVolume = 0.2f;
    static constexpr std::string_view kSoundType = "mp3";
    static constexpr std::string_view kDefaultMusic = "Music";
    static constexpr std::string_view kMusicOnKey = "isMusicOn";
    static constexpr std::string_view kSoundOnKey = "isSFXOn";
    static constexpr std::string_view kStreamedMusicFile = "scene_background_music.mp3";
    static constexpr std::string_view kAlertTitle = "Could not load audio";
    static constexpr std::string_view kAlertMessage
        = "Audio components failed to initialize.  Tessaly will continue without sound.";
    static constexpr std::string_view kAlertButton = "Close";

    AudioManager();
    explicit AudioManager(Services services);
    ~AudioManager();
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    // Ambient category, then activation; a failed activation shows the alert (once) and the game
    // goes on.
    void initAudioSession();
    void playSound(const std::string& key);
    void playMusic(const std::string& trackName);
    void streamBackgroundMusic(const std::string& address);
    void setMusicMuted(bool muted);
    void setSoundMuted(bool muted);
    void setSoundVolume(float volume);
    // The start-up's sound settings: with "isMusicOn" stored, start the music when it is on or
    // mute it when off, and mute the effects when "isSFXOn" is off; on a first run (nothing
    // stored) store both as on and start the music.
    void applyUserSoundSettings();

    // Player and session callbacks (through the delegate).
    void onPlayerFinished(AudioPlayer& player);
    void beginInterruption();
    void endInterruption(int flags);
    // Stream callbacks.
    void onMusicLoaded(const std::string& address, const std::uint8_t* bytes, std::size_t size);
    void onMusicFailed(const std::string& address, const std::uint8_t* bytes, std::size_t size);

    // The file (without extension) of a sound key, or nothing.
    std::optional<std::string> soundFile(const std::string& key) const;
    const std::map<std::string, std::string>& soundMap() const { return m_soundMap; }
    AudioPlayer* musicPlayer() const { return m_musicPlayer.get(); }
    std::size_t soundPlayerCount() const { return m_soundPlayers.size(); }
    float musicVolume() const { return m_musicVolume; }
    float soundVolume() const { return m_soundVolume; }
    bool isMusicMuted() const { return m_musicMuted; }
    bool isSoundMuted() const { return m_soundMuted; }
    AudioManagerDelegate& delegate() { return m_delegate; }
    // The files ("name.type") found missing so far.
    const std::set<std::string>& missingSounds() const { return m_toldMissing; }

private:
    // Music streams from its file as it plays; an effect is decoded whole.
    enum class Decoding { Whole, Streamed };
    std::unique_ptr<AudioPlayer> createPlayer(
        const std::string& name, std::string_view type, Decoding decoding = Decoding::Whole);
    std::unique_ptr<AudioPlayer> openPlayer(const std::filesystem::path& file, Decoding decoding = Decoding::Whole);
    // A sound the bundle lacks is told once: the first miss lists every sound of the map and the
    // default music that is missing; a file outside that list gets a line of its own, once.
    void tellMissing(const std::string& file);
    bool musicSwitchOn() const;
    void startMusic(std::unique_ptr<AudioPlayer> player);

    Services m_services;
    std::map<std::string, std::string> m_soundMap;
    AudioManagerDelegate m_delegate;
    std::unique_ptr<AudioPlayer> m_musicPlayer;
    std::vector<std::unique_ptr<AudioPlayer>> m_soundPlayers;
    float m_musicVolume = kDefaultMusicVolume;
    float m_soundVolume = kDefaultSoundVolume;
    bool m_musicMuted = false;
    bool m_soundMuted = false;
    bool m_alertShown = false;
    std::set<std::string> m_toldMissing; // files "name.type" already reported missing
    callback_proxy<AudioManager> m_musicLoaded;
    callback_proxy<AudioManager> m_musicFailed;
    std::set<std::string> m_pendingStreams; // withdrawn if the manager goes first
};

} // namespace tessaly
