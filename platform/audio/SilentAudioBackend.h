#pragma once

#include "audio/AudioBackend.h"

#include <cstdint>
#include <memory>

namespace tessaly {

// Audio where nothing can hear it (the headless game): no device is opened and no mixing thread
// runs. Players open the files the mixer would accept by size and kind, and play without sound:
// an effect, or a track with a count of plays, ends on the main loop's next turn; a track without
// end plays until it is stopped.
class SilentAudioBackend final : public AudioBackend {
public:
    // The same bound as the mixer's for a file decoded whole.
    static constexpr std::uint64_t kEffectFileLimit = std::uint64_t { 4 } << 20;

    SilentAudioBackend();
    ~SilentAudioBackend() override;

    AudioSession& session() override;
    Result<std::unique_ptr<AudioPlayer>> createPlayer(const std::filesystem::path& file) override;
    Result<std::unique_ptr<AudioPlayer>> createStreamingPlayer(const std::filesystem::path& file) override;

private:
    std::unique_ptr<AudioSession> m_session;
};

} // namespace tessaly
