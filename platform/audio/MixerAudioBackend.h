#pragma once

#include "audio/AudioBackend.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tessaly {

class RunLoop;

// Audio through SDL2_mixer. The device opens with the session's activation (or the first player);
// when no device can be opened, SDL's silent "dummy" driver takes its place, so the program runs
// the same without sound. Files are decoded whole when a player opens them (mp3, wav, ...); a
// streaming player reads its file as it plays, through the mixer's one music stream.
// End-of-play callbacks come from the mixer's thread and are handed to the main run loop.
class MixerAudioBackend final : public AudioBackend {
public:
    // An effect is decoded whole when its player opens: the game's are a few seconds, well under
    // this; a larger file is refused before it is read.
    static constexpr std::uint64_t kEffectFileLimit = std::uint64_t { 4 } << 20;

    // The mixer library as the dynamic loader finds it; loaded with SDL2 when the device first
    // opens, and when it cannot be, the device does not open and says why.
    static constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

    explicit MixerAudioBackend(std::string mixerLibrary = kMixerLibrary);
    ~MixerAudioBackend() override;

    AudioSession& session() override;
    Result<std::unique_ptr<AudioPlayer>> createPlayer(const std::filesystem::path& file) override;
    // One track streams at a time: a streaming player that starts stops the one before it.
    Result<std::unique_ptr<AudioPlayer>> createStreamingPlayer(const std::filesystem::path& file) override;

    // Opens the device (falling back to the silent driver); success when either opened.
    Status open();
    bool isOpen() const;
    // The SDL driver in use ("dummy" for the silent one); empty while closed.
    std::string driverName() const;
    bool isSilent() const { return driverName() == "dummy"; }

    // Whether a sound device can be had (a driver other than the silent one starts and lists an
    // output, or cannot tell); probed without opening one. Without, nothing the game plays can be
    // heard, and the silent backend spares the mixing thread.
    static bool soundDeviceAvailable();

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::unique_ptr<AudioSession> m_session;
};

} // namespace tessaly
