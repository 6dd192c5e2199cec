#pragma once

#include <filesystem>
#include <string>

namespace tessaly {

class AudioPlayer;

// Told when a player ends. Callbacks arrive on the main run loop, never on the audio thread; the
// delegate may release the player from inside them.
class AudioPlayerDelegate {
public:
    virtual ~AudioPlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) { }
    virtual void audioPlayerDecodeErrorDidOccur(AudioPlayer& player, const std::string& error) { }
    virtual void audioPlayerBeginInterruption(AudioPlayer& player) { }
    virtual void audioPlayerEndInterruption(AudioPlayer& player, int flags) { }
};

// Plays one sound file: once, a number of extra times, or without end.
class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;

    // Not owned; must outlive the player or be replaced.
    virtual void setDelegate(AudioPlayerDelegate* delegate) = 0;
    virtual AudioPlayerDelegate* delegate() const = 0;
    virtual bool prepareToPlay() = 0;
    virtual bool play() = 0;
    // Stops without telling the delegate.
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    // 0 .. 1; applies at once to a playing sound.
    virtual void setVolume(float volume) = 0;
    virtual float volume() const = 0;
    // Extra plays after the first; negative loops without end. Applies from the next play().
    virtual void setNumberOfLoops(int loops) = 0;
    virtual int numberOfLoops() const = 0;
    virtual const std::filesystem::path& url() const = 0;
};

} // namespace tessaly
