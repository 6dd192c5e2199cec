/*
 * Turns each player call into a write on a PlayerRecord shared by the player and the backend's
 * list. createPlayer() makes the pair, and finish() or decodeError() plays the device's part by
 * calling the delegate stored in the record. The record outlives its player, whose destructor
 * nulls the back pointer that released() tests.
 */
#include "audio/FakeAudioBackend.h"

#include <system_error>

namespace tessaly {

namespace {

class FakePlayer final : public AudioPlayer {
public:
    explicit FakePlayer(std::shared_ptr<FakeAudioBackend::PlayerRecord> record)
        : m_record(std::move(record))
    {
        m_record->player = this;
    }
    ~FakePlayer() override
    {
        // The record may live on in the backend's list, so the pointer must not dangle; finish()
        // and decodeError() return early once it is null.
        m_record->player = nullptr;
        m_record->playing = false;
    }

    void setDelegate(AudioPlayerDelegate* delegate) override { m_record->delegate = delegate; }
    AudioPlayerDelegate* delegate() const override { return m_record->delegate; }
    bool prepareToPlay() override
    {
        m_record->prepared = true;
        return true;
    }
    bool play() override
    {
        m_record->playing = true;
        ++m_record->playCount;
        return true;
    }
    void stop() override { m_record->playing = false; }
    bool isPlaying() const override { return m_record->playing; }
    void setVolume(float volume) override { m_record->volume = volume; }
    float volume() const override { return m_record->volume; }
    void setNumberOfLoops(int loops) override { m_record->loops = loops; }
    int numberOfLoops() const override { return m_record->loops; }
    const std::filesystem::path& url() const override { return m_record->url; }

private:
    std::shared_ptr<FakeAudioBackend::PlayerRecord> m_record;
};

} // namespace

Status FakeAudioBackend::Session::setCategory(AudioSessionCategory category)
{
    m_category = category;
    return {};
}

Status FakeAudioBackend::Session::setActive(bool active)
{
    if (active) {
        // Counted before the error check, so a refused activation still adds one while m_active
        // keeps its value.
        ++m_activations;
        if (!m_activationError.empty())
            return Status::failure(m_activationError);
    }
    m_active = active;
    return {};
}

Result<std::unique_ptr<AudioPlayer>> FakeAudioBackend::createPlayer(const std::filesystem::path& file)
{
    using R = Result<std::unique_ptr<AudioPlayer>>;
    m_attempts.push_back(file);
    std::error_code ec;
    // The error_code overload answers false for a missing file instead of throwing, which leads to
    // the failure below.
    const bool opens = m_openRule ? m_openRule(file) : std::filesystem::is_regular_file(file, ec);
    if (!opens)
        return R::failure("cannot open " + file.string());
    auto record = std::make_shared<PlayerRecord>();
    record->url = file;
    m_players.push_back(record);
    return R(std::make_unique<FakePlayer>(record));
}

std::vector<std::shared_ptr<FakeAudioBackend::PlayerRecord>> FakeAudioBackend::livePlayers() const
{
    std::vector<std::shared_ptr<PlayerRecord>> live;
    for (const auto& r : m_players) {
        if (!r->released())
            live.push_back(r);
    }
    return live;
}

void FakeAudioBackend::finish(const std::shared_ptr<PlayerRecord>& record, bool successfully)
{
    if (!record || record->released() || !record->playing)
        return;
    // Cleared before the callback, so a delegate that calls play() again from inside it keeps the
    // new playing state.
    record->playing = false;
    if (record->delegate)
        record->delegate->audioPlayerDidFinishPlaying(*record->player, successfully);
}

void FakeAudioBackend::decodeError(const std::shared_ptr<PlayerRecord>& record, const std::string& error)
{
    // Unlike finish(), this does not require a playing sound, so an error can also reach a player
    // that was only created or prepared.
    if (!record || record->released())
        return;
    record->playing = false;
    if (record->delegate)
        record->delegate->audioPlayerDecodeErrorDidOccur(*record->player, error);
}

} // namespace tessaly
