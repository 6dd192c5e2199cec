#pragma once

#include "audio/AudioPlayer.h"
#include "audio/AudioSession.h"
#include "foundation/Result.h"

#include <filesystem>
#include <memory>

namespace tessaly {

// The device's audio: the shared session and players opened on files.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual AudioSession& session() = 0;
    // A player on the file, or the reason there is none (missing, unreadable or not a sound).
    virtual Result<std::unique_ptr<AudioPlayer>> createPlayer(const std::filesystem::path& file) = 0;
    // A player for a long track (the background music), read from the file as it plays where the
    // backend can, instead of decoded whole into memory; otherwise the same as createPlayer().
    virtual Result<std::unique_ptr<AudioPlayer>> createStreamingPlayer(const std::filesystem::path& file)
    {
        return createPlayer(file);
    }

    // The backend in use; SDL2_mixer until another is installed.
    static std::shared_ptr<AudioBackend> current();
    // Installs a backend (null goes back to the default on next use); answers the previous one.
    static std::shared_ptr<AudioBackend> install(std::shared_ptr<AudioBackend> backend);
};

} // namespace tessaly
