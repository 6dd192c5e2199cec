/*
 * Plays files without sound: a player is created once its file has been checked, and from then on
 * it keeps play state alone. Each player shares a small core with the tasks it posts to the main
 * run loop. A play that should end posts such a task, which tells the delegate on a later turn.
 * The core holds what the task must check, since by then the player may have been stopped,
 * restarted or destroyed.
 */
#include "audio/SilentAudioBackend.h"

#include "foundation/FileUtils.h"
#include "foundation/RunLoop.h"

#include <limits>
#include <utility>

#include <unistd.h>

namespace tessaly {

namespace {

class SilentSession final : public AudioSession {
public:
    Status setCategory(AudioSessionCategory category) override
    {
        m_category = category;
        return {};
    }
    AudioSessionCategory category() const override { return m_category; }
    Status setActive(bool active) override
    {
        m_active = active;
        return {};
    }
    bool isActive() const override { return m_active; }

private:
    AudioSessionCategory m_category = AudioSessionCategory::SoloAmbient;
    bool m_active = false;
};

// What the end on the next turn needs; it outlives a player released before then.
struct SilentCore {
    AudioPlayer* owner = nullptr;
    AudioPlayerDelegate* delegate = nullptr;
    bool playing = false;
    // Counts plays, so that the end of a play that was stopped and started again is not reported.
    std::uint64_t play = 0;
};

class SilentPlayer final : public AudioPlayer {
public:
    explicit SilentPlayer(std::filesystem::path url)
        : m_url(std::move(url))
        , m_core(std::make_shared<SilentCore>())
    {
        m_core->owner = this;
    }
    ~SilentPlayer() override
    {
        // The delegate is handed the player itself, so a task still queued must find no owner
        // here.
        m_core->owner = nullptr;
        m_core->playing = false;
    }

    void setDelegate(AudioPlayerDelegate* delegate) override { m_core->delegate = delegate; }
    AudioPlayerDelegate* delegate() const override { return m_core->delegate; }
    bool prepareToPlay() override { return true; }
    bool play() override
    {
        // A second play() during a play leaves the pending end as it is.
        if (m_core->playing)
            return true;
        m_core->playing = true;
        // After play, stop and play again, the first task carries 1 while the core holds 2, so it
        // returns and one end is reported.
        const std::uint64_t play = ++m_core->play;
        // Never inside play(), as with a device: the end comes from the main loop.
        if (m_loops >= 0) {
            // A negative loop count posts nothing and plays on until stop(). The count is read
            // here, so a change made during a play counts from the next one.
            std::weak_ptr<SilentCore> weak = m_core;
            RunLoop::main().performAfterDelay(0, [weak, play] {
                auto core = weak.lock();
                if (!core || !core->playing || core->play != play)
                    return;
                // Cleared before the delegate is told, so that it can call play() from the
                // callback; otherwise that call would return early and post no end.
                core->playing = false;
                if (core->owner && core->delegate)
                    core->delegate->audioPlayerDidFinishPlaying(*core->owner, true);
            });
        }
        return true;
    }
    void stop() override { m_core->playing = false; }
    bool isPlaying() const override { return m_core->playing; }
    void setVolume(float volume) override { m_volume = volume; }
    float volume() const override { return m_volume; }
    void setNumberOfLoops(int loops) override { m_loops = loops; }
    int numberOfLoops() const override { return m_loops; }
    const std::filesystem::path& url() const override { return m_url; }

private:
    std::filesystem::path m_url;
    std::shared_ptr<SilentCore> m_core;
    float m_volume = 1.0f;
    int m_loops = 0;
};

} // namespace

SilentAudioBackend::SilentAudioBackend() = default;
SilentAudioBackend::~SilentAudioBackend() = default;

AudioSession& SilentAudioBackend::session()
{
    if (!m_session)
        m_session = std::make_unique<SilentSession>();
    return *m_session;
}

Result<std::unique_ptr<AudioPlayer>> SilentAudioBackend::createPlayer(const std::filesystem::path& file)
{
    using R = Result<std::unique_ptr<AudioPlayer>>;
    // The same refusals as a device's: a FIFO, a link, a file too large to decode whole, nothing.
    auto bytes = readFile(file, kEffectFileLimit);
    if (!bytes)
        return R::failure(bytes.error());
    if (bytes->empty())
        return R::failure("cannot open " + file.string() + ": the file is empty");
    return R(std::make_unique<SilentPlayer>(file));
}

Result<std::unique_ptr<AudioPlayer>> SilentAudioBackend::createStreamingPlayer(const std::filesystem::path& file)
{
    using R = Result<std::unique_ptr<AudioPlayer>>;
    // With the largest limit there is, size alone refuses no track. Opening is the check, and the
    // descriptor is closed at once.
    auto opened = openRegularFile(file, std::numeric_limits<std::uint64_t>::max());
    if (!opened)
        return R::failure(opened.error());
    ::close(*opened);
    return R(std::make_unique<SilentPlayer>(file));
}

} // namespace tessaly
