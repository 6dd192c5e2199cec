#pragma once

#include "audio/AudioBackend.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

// Audio for tests: players open any existing file (or whatever the test's rule accepts), record
// what is asked of them and end only when the test says so; the session records its category and
// activation and can be told to fail.
class FakeAudioBackend final : public AudioBackend {
public:
    // What happened to one player, kept after the player is released.
    struct PlayerRecord {
        std::filesystem::path url;
        AudioPlayer* player = nullptr; // null once released
        float volume = 1.0f;
        int loops = 0;
        bool prepared = false;
        bool playing = false;
        int playCount = 0;
        AudioPlayerDelegate* delegate = nullptr;
        bool released() const { return player == nullptr; }
    };

    class Session final : public AudioSession {
    public:
        Status setCategory(AudioSessionCategory category) override;
        AudioSessionCategory category() const override { return m_category; }
        Status setActive(bool active) override;
        bool isActive() const override { return m_active; }

        // The next activations fail with this text (empty: they succeed).
        void failActivation(std::string error) { m_activationError = std::move(error); }
        int activationCount() const { return m_activations; }

    private:
        AudioSessionCategory m_category = AudioSessionCategory::SoloAmbient;
        bool m_active = false;
        std::string m_activationError;
        int m_activations = 0;
    };

    AudioSession& session() override { return m_session; }
    Session& fakeSession() { return m_session; }
    Result<std::unique_ptr<AudioPlayer>> createPlayer(const std::filesystem::path& file) override;

    // Replaces the rule that decides which files open (default: the file exists).
    void setOpenRule(std::function<bool(const std::filesystem::path&)> rule) { m_openRule = std::move(rule); }

    // Every player ever opened, in order.
    const std::vector<std::shared_ptr<PlayerRecord>>& players() const { return m_players; }
    std::vector<std::shared_ptr<PlayerRecord>> livePlayers() const;
    // Paths that were asked for, opened or not.
    const std::vector<std::filesystem::path>& openAttempts() const { return m_attempts; }

    // Ends a playing player as the device would, telling its delegate (which may release it).
    void finish(const std::shared_ptr<PlayerRecord>& record, bool successfully = true);
    void decodeError(const std::shared_ptr<PlayerRecord>& record, const std::string& error);

private:
    Session m_session;
    std::function<bool(const std::filesystem::path&)> m_openRule;
    std::vector<std::shared_ptr<PlayerRecord>> m_players;
    std::vector<std::filesystem::path> m_attempts;
};

} // namespace tessaly
