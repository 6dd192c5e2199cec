#pragma once

#include "audio/AudioPlayer.h"
#include "audio/AudioSession.h"

namespace tessaly {

class AudioManager;

// Receives the players' and the session's callbacks on behalf of its audio manager.
class AudioManagerDelegate final : public AudioPlayerDelegate, public AudioSessionDelegate {
public:
    explicit AudioManagerDelegate(AudioManager* audioManager)
        : audioManager(audioManager)
    {
    }

    void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) override;
    void audioPlayerDecodeErrorDidOccur(AudioPlayer& player, const std::string& error) override;
    void beginInterruption() override;
    void endInterruptionWithFlags(int flags) override;

    AudioManager* audioManager;
};

} // namespace tessaly
