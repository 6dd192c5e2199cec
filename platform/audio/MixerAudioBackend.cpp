#include "audio/MixerAudioBackend.h"

#include "foundation/ConsoleLog.h"
#include "foundation/FileUtils.h"
#include "foundation/LoadedLibrary.h"
#include "foundation/RunLoop.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

namespace tessaly {

namespace {

// SDL2's audio functions and the mixer's that this backend calls. Both libraries are loaded on
// the first sound, not linked: the mixer alone brings in some sixty libraries (decoders,
// synthesizers, sound servers) that every launch would otherwise load before main, and a
// headless game plays nothing.
constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

#define TESSALY_SDL_AUDIO_FUNCTIONS(X)                                                                                 \
    X(SDL_InitSubSystem)                                                                                               \
    X(SDL_QuitSubSystem)                                                                                               \
    X(SDL_GetError)                                                                                                    \
    X(SDL_GetCurrentAudioDriver)                                                                                       \
    X(SDL_GetNumAudioDevices)                                                                                          \
    X(SDL_RWFromConstMem)                                                                                              \
    X(SDL_RWFromFP)

#define TESSALY_MIXER_FUNCTIONS(X)                                                                                     \
    X(Mix_Init)                                                                                                        \
    X(Mix_Quit)                                                                                                        \
    X(Mix_OpenAudio)                                                                                                   \
    X(Mix_CloseAudio)                                                                                                  \
    X(Mix_AllocateChannels)                                                                                            \
    X(Mix_ChannelFinished)                                                                                             \
    X(Mix_HookMusicFinished)                                                                                           \
    X(Mix_LoadWAV_RW)                                                                                                  \
    X(Mix_LoadMUSType_RW)                                                                                              \
    X(Mix_FreeChunk)                                                                                                   \
    X(Mix_FreeMusic)                                                                                                   \
    X(Mix_PlayChannelTimed)                                                                                            \
    X(Mix_PlayMusic)                                                                                                   \
    X(Mix_Playing)                                                                                                     \
    X(Mix_PlayingMusic)                                                                                                \
    X(Mix_GetChunk)                                                                                                    \
    X(Mix_HaltChannel)                                                                                                 \
    X(Mix_HaltMusic)                                                                                                   \
    X(Mix_Pause)                                                                                                       \
    X(Mix_Resume)                                                                                                      \
    X(Mix_Volume)                                                                                                      \
    X(Mix_VolumeMusic)

#define TESSALY_DECLARE_FUNCTION(name) decltype(&::name) name = nullptr;
struct SdlAudioFunctions {
    TESSALY_SDL_AUDIO_FUNCTIONS(TESSALY_DECLARE_FUNCTION)
};
struct MixerFunctions {
    TESSALY_MIXER_FUNCTIONS(TESSALY_DECLARE_FUNCTION)
};
#undef TESSALY_DECLARE_FUNCTION

// Binds every function of a table from the library, or names the first one it lacks.
#define TESSALY_BIND_FUNCTION(function)                                                                                \
    if (!library->bind(functions.function, #function))                                                                 \
        return Status::failure(library->name() + " has no " #function);

Status bindSdl(SdlAudioFunctions& functions)
{
    auto library = LoadedLibrary::open(kSdlLibrary);
    if (!library)
        return Status::failure(library.error());
    TESSALY_SDL_AUDIO_FUNCTIONS(TESSALY_BIND_FUNCTION)
    return {};
}

Status bindMixer(const std::string& name, MixerFunctions& functions)
{
    auto library = LoadedLibrary::open(name);
    if (!library)
        return Status::failure(library.error());
    TESSALY_MIXER_FUNCTIONS(TESSALY_BIND_FUNCTION)
    return {};
}
#undef TESSALY_BIND_FUNCTION

// Loaded once for the process; null until then. Everything below calls them only once a device
// opened or a sound was decoded, which loading came before.
const SdlAudioFunctions* g_sdl = nullptr;
const MixerFunctions* g_mixer = nullptr;

const SdlAudioFunctions& sdl()
{
    return *g_sdl;
}

const MixerFunctions& mix()
{
    return *g_mixer;
}

Status loadSdl()
{
    static SdlAudioFunctions functions;
    static const Status loaded = bindSdl(functions);
    if (loaded)
        g_sdl = &functions;
    return loaded;
}

// The mixer of that name, SDL2 first. A library that could not be loaded is not tried again.
Status loadMixer(const std::string& name)
{
    if (Status s = loadSdl(); !s)
        return s;
    // Never destroyed: a backend held by a static ends after this function's statics would, and
    // still calls the mixer as it closes its device.
    static auto& tried = *new std::map<std::string, std::pair<Status, std::unique_ptr<MixerFunctions>>>;
    auto [at, first] = tried.try_emplace(name);
    if (first) {
        at->second.second = std::make_unique<MixerFunctions>();
        at->second.first = bindMixer(name, *at->second.second);
    }
    // One mixer serves the process: the first loaded.
    if (at->second.first && !g_mixer)
        g_mixer = at->second.second.get();
    return at->second.first;
}

} // namespace

struct MixerAudioBackend::State {
    std::string library;
    bool mixerInitialised = false;
    bool open = false;
    std::string driver;
    int channelCount = 0;
    // The device's rest, while one is due.
    TimerRef rest;
};

namespace {

using State = MixerAudioBackend::State;

// A second of the game's time after the last sound ends the device is closed, and its thread,
// which wakes for every buffer even while paused, with it; the next sound opens it again.
constexpr double kRestAfterSeconds = 1.0;

// Devices open through this program's backends (the mixer itself is one for the process): its
// channels may only be asked about while one is.
int g_openDevices = 0;

// ALSA's own error lines, passed to the console at the debug level instead of standard error.
void quietAlsaError(const char* file, int line, const char* function, int error, const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    ConsoleLog::debug(std::string("audio: ALSA ") + (file ? file : "") + ":" + std::to_string(line) + " "
        + (function ? function : "") + ": " + text + (error ? " (" + std::to_string(error) + ")" : ""));
}

// Probing for a sound device, SDL's ALSA driver makes ALSA print a screenful on standard error
// when there is none. ALSA is the library SDL loads itself; its error handler is set here, in
// that same loaded library, which stays loaded for the process so the handler holds.
void quietenAlsa()
{
    static const bool quiet = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!alsa)
            return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        return set && set(&quietAlsaError) == 0;
    }();
    (void)quiet;
}

constexpr int kInitialChannels = 32;
// Sample frames the device asks for at a time: 2048 at 44.1 kHz is 46 ms, so the mixer's thread
// wakes about 22 times a second while music plays, and a tap's sound starts within a frame or two
// of the game's 20 a second.
constexpr int kDeviceChunkFrames = 2048;
constexpr int kMaxChannels = 256;

// The player's state, shared with the main-loop check that reports ends.
struct PlayerCore {
    AudioPlayer* owner = nullptr;
    std::weak_ptr<State> backend;
    AudioPlayerDelegate* delegate = nullptr;
    Mix_Chunk* chunk = nullptr;
    int channel = -1;
    bool playing = false;
    float volume = 1.0f;
    int loops = 0;

    ~PlayerCore()
    {
        if (chunk)
            mix().Mix_FreeChunk(chunk);
    }

    // Each player has a chunk of its own, so a channel that is busy with another chunk has
    // been reused after this player's sound ended.
    bool stillSounding() const
    {
        return g_openDevices > 0 && channel >= 0 && mix().Mix_Playing(channel) && mix().Mix_GetChunk(channel) == chunk;
    }
};

// The mixer's one music stream: the track is read from its file as it plays.
struct MusicCore {
    AudioPlayer* owner = nullptr;
    std::weak_ptr<State> backend;
    AudioPlayerDelegate* delegate = nullptr;
    Mix_Music* music = nullptr;
    bool playing = false;
    float volume = 1.0f;
    int loops = 0;

    ~MusicCore();
    bool stillSounding() const;
};

// The streaming player whose track the mixer's music stream holds (main thread only).
std::weak_ptr<MusicCore>& musicHolder()
{
    static std::weak_ptr<MusicCore> holder;
    return holder;
}

bool MusicCore::stillSounding() const
{
    return g_openDevices > 0 && musicHolder().lock().get() == this && mix().Mix_PlayingMusic();
}

MusicCore::~MusicCore()
{
    // The mixer stops the stream first when it still plays this track.
    if (music)
        mix().Mix_FreeMusic(music);
}

void closeDevice(State& state)
{
    if (!state.open)
        return;
    if (state.rest) {
        state.rest->invalidate();
        state.rest.reset();
    }
    state.open = false;
    --g_openDevices;
    mix().Mix_CloseAudio();
    sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool anySounding()
{
    return g_openDevices > 0 && (mix().Mix_Playing(-1) > 0 || mix().Mix_PlayingMusic());
}

// The device rests a while after this unless a sound starts meanwhile.
void scheduleRest(const std::shared_ptr<State>& state)
{
    if (!state || !state->open)
        return;
    if (state->rest)
        state->rest->invalidate();
    std::weak_ptr<State> weak = state;
    state->rest = RunLoop::main().performAfterDelay(kRestAfterSeconds, [weak] {
        auto s = weak.lock();
        if (!s)
            return;
        s->rest.reset();
        // A sound that started meanwhile keeps it; its end asks again.
        if (!anySounding())
            closeDevice(*s);
    });
}

void cancelRest(State& state)
{
    if (state.rest) {
        state.rest->invalidate();
        state.rest.reset();
    }
}

// The mixer reports ends on its own thread with nothing but a channel number. It only asks the
// main loop to look; the main loop finds which players went quiet and tells their delegates.
struct EndWatch {
    std::mutex loopMutex;
    std::weak_ptr<RunLoop> loop;
    std::vector<std::weak_ptr<PlayerCore>> playing; // main thread only
};

EndWatch& endWatch()
{
    static EndWatch* watch = new EndWatch; // reached from the mixer thread up to exit
    return *watch;
}

void reportEnds()
{
    EndWatch& watch = endWatch();
    std::vector<std::shared_ptr<PlayerCore>> ended;
    std::erase_if(watch.playing, [&](const std::weak_ptr<PlayerCore>& weak) {
        auto core = weak.lock();
        if (!core || !core->playing)
            return true;
        if (core->stillSounding())
            return false;
        core->playing = false;
        core->channel = -1;
        ended.push_back(core);
        return true;
    });
    std::shared_ptr<MusicCore> music = musicHolder().lock();
    if (music && (!music->playing || music->stillSounding()))
        music.reset();
    if (music)
        music->playing = false;
    for (const auto& core : ended) {
        // An earlier delegate may have released this player meanwhile.
        if (core->owner && core->delegate)
            core->delegate->audioPlayerDidFinishPlaying(*core->owner, true);
    }
    if (music && music->owner && music->delegate)
        music->delegate->audioPlayerDidFinishPlaying(*music->owner, true);
    // The delegates may have started the next sound.
    for (const auto& core : ended)
        if (auto state = core->backend.lock(); state && !anySounding())
            scheduleRest(state);
    if (music)
        if (auto state = music->backend.lock(); state && !anySounding())
            scheduleRest(state);
}

void onChannelFinished(int)
{
    EndWatch& watch = endWatch();
    std::shared_ptr<RunLoop> loop;
    {
        std::lock_guard lock(watch.loopMutex);
        loop = watch.loop.lock();
    }
    // One look per end; a look that finds nothing new is cheap.
    if (loop)
        loop->performOnMain(&reportEnds);
}

void onMusicFinished()
{
    onChannelFinished(-1);
}

void halt(PlayerCore& core)
{
    const bool wasPlaying = core.playing;
    core.playing = false; // first, so the end this causes is not reported
    if (core.stillSounding())
        mix().Mix_HaltChannel(core.channel);
    core.channel = -1;
    if (wasPlaying && !anySounding())
        scheduleRest(core.backend.lock());
}

int mixVolume(float volume)
{
    return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

class MixerSession final : public AudioSession {
public:
    explicit MixerSession(MixerAudioBackend& backend)
        : m_backend(backend)
    {
    }
    Status setCategory(AudioSessionCategory category) override
    {
        m_category = category;
        return {};
    }
    AudioSessionCategory category() const override { return m_category; }
    Status setActive(bool active) override
    {
        if (active) {
            if (Status s = m_backend.open(); !s)
                return s;
            mix().Mix_Resume(-1);
        } else if (m_backend.isOpen()) {
            mix().Mix_Pause(-1);
        }
        m_active = active;
        return {};
    }
    bool isActive() const override { return m_active; }

private:
    MixerAudioBackend& m_backend;
    AudioSessionCategory m_category = AudioSessionCategory::SoloAmbient;
    bool m_active = false;
};

// Starts SDL's audio with the driver SDL chooses, or with the one given, and opens the mixer on
// it. The mixer would start the subsystem itself from the environment, so a forced driver goes
// through the environment for the moment of the start.
bool openWith(const char* forcedDriver)
{
    std::optional<std::string> saved;
    if (forcedDriver) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER"))
            saved = old;
        setenv("SDL_AUDIODRIVER", forcedDriver, 1);
    }
    const int started = sdl().SDL_InitSubSystem(SDL_INIT_AUDIO);
    if (forcedDriver) {
        if (saved)
            setenv("SDL_AUDIODRIVER", saved->c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }
    if (started != 0)
        return false;
    if (mix().Mix_OpenAudio(44100, AUDIO_S16SYS, 2, kDeviceChunkFrames) == 0)
        return true;
    sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

// Opens the device (falling back to the silent driver) unless it is open; it rests again a while
// after unless a sound starts.
Status openDevice(const std::shared_ptr<State>& state)
{
    if (state->open)
        return {};
    if (Status loaded = loadMixer(state->library); !loaded)
        return Status::failure("audio: cannot load the sound mixer: " + loaded.error());
    if (!state->mixerInitialised) {
        mix().Mix_Init(MIX_INIT_MP3);
        state->mixerInitialised = true;
    }
    quietenAlsa();
    bool opened = openWith(nullptr);
    if (!opened) {
        ConsoleLog::info(std::string("audio: no sound device (") + sdl().SDL_GetError() + "); playing silently");
        opened = openWith("dummy");
    }
    if (!opened)
        return Status::failure(std::string("audio: cannot open the mixer: ") + sdl().SDL_GetError());
    state->open = true;
    ++g_openDevices;
    const char* driver = sdl().SDL_GetCurrentAudioDriver();
    state->driver = driver ? driver : "";
    state->channelCount = mix().Mix_AllocateChannels(kInitialChannels);
    mix().Mix_ChannelFinished(&onChannelFinished);
    mix().Mix_HookMusicFinished(&onMusicFinished);
    scheduleRest(state);
    return {};
}

// A resting device wakes for a sound and stays awake while it plays; a device that cannot open
// is reported and the sound is not played.
bool wakeDevice(const std::shared_ptr<State>& state)
{
    if (Status opened = openDevice(state); !opened) {
        ConsoleLog::warning(opened.error());
        return false;
    }
    cancelRest(*state);
    return true;
}

class MixerPlayer final : public AudioPlayer {
public:
    MixerPlayer(std::filesystem::path url, Mix_Chunk* chunk, std::shared_ptr<MixerAudioBackend::State> backend)
        : m_url(std::move(url))
        , m_core(std::make_shared<PlayerCore>())
        , m_backend(std::move(backend))
    {
        m_core->owner = this;
        m_core->chunk = chunk;
        m_core->backend = m_backend;
    }
    ~MixerPlayer() override
    {
        halt(*m_core);
        m_core->owner = nullptr;
    }

    void setDelegate(AudioPlayerDelegate* delegate) override { m_core->delegate = delegate; }
    AudioPlayerDelegate* delegate() const override { return m_core->delegate; }
    bool prepareToPlay() override { return m_core->chunk != nullptr; }
    bool play() override
    {
        if (m_core->playing && m_core->stillSounding())
            return true;
        if (!wakeDevice(m_backend))
            return false;
        const int loops = m_core->loops < 0 ? -1 : m_core->loops;
        int channel = mix().Mix_PlayChannelTimed(-1, m_core->chunk, loops, -1);
        while (channel < 0 && m_backend->channelCount < kMaxChannels) {
            // Every channel is busy: make room rather than drop the sound.
            m_backend->channelCount = mix().Mix_AllocateChannels(std::max(1, m_backend->channelCount) * 2);
            channel = mix().Mix_PlayChannelTimed(-1, m_core->chunk, loops, -1);
        }
        if (channel < 0) {
            ConsoleLog::warning("audio: no channel to play " + m_url.string());
            return false;
        }
        mix().Mix_Volume(channel, mixVolume(m_core->volume));
        m_core->channel = channel;
        m_core->playing = true;
        // The end may already have been signalled; its check runs on this thread after us.
        endWatch().playing.push_back(m_core);
        std::lock_guard lock(endWatch().loopMutex);
        endWatch().loop = RunLoop::mainShared();
        return true;
    }
    void stop() override { halt(*m_core); }
    bool isPlaying() const override { return m_core->playing; }
    void setVolume(float volume) override
    {
        m_core->volume = volume;
        if (m_core->stillSounding())
            mix().Mix_Volume(m_core->channel, mixVolume(volume));
    }
    float volume() const override { return m_core->volume; }
    void setNumberOfLoops(int loops) override { m_core->loops = loops; }
    int numberOfLoops() const override { return m_core->loops; }
    const std::filesystem::path& url() const override { return m_url; }

private:
    std::filesystem::path m_url;
    std::shared_ptr<PlayerCore> m_core;
    std::shared_ptr<MixerAudioBackend::State> m_backend;
};

// A long track read from its file as it plays: the mixer's music stream instead of a channel.
class StreamingPlayer final : public AudioPlayer {
public:
    StreamingPlayer(std::filesystem::path url, Mix_Music* music, std::shared_ptr<MixerAudioBackend::State> backend)
        : m_url(std::move(url))
        , m_core(std::make_shared<MusicCore>())
        , m_backend(std::move(backend))
    {
        m_core->owner = this;
        m_core->music = music;
        m_core->backend = m_backend;
    }
    ~StreamingPlayer() override
    {
        stop();
        m_core->owner = nullptr;
    }

    void setDelegate(AudioPlayerDelegate* delegate) override { m_core->delegate = delegate; }
    AudioPlayerDelegate* delegate() const override { return m_core->delegate; }
    bool prepareToPlay() override { return m_core->music != nullptr; }
    bool play() override
    {
        if (m_core->playing && m_core->stillSounding())
            return true;
        if (!wakeDevice(m_backend))
            return false;
        // The track that held the stream before is stopped by this one, without an end.
        if (auto previous = musicHolder().lock(); previous && previous != m_core)
            previous->playing = false;
        musicHolder() = m_core;
        m_core->playing = false; // the halt inside the start is not this play's end
        mix().Mix_VolumeMusic(mixVolume(m_core->volume));
        // The mixer counts plays, not extra plays; -1 is without end.
        if (mix().Mix_PlayMusic(m_core->music, m_core->loops < 0 ? -1 : m_core->loops + 1) != 0) {
            ConsoleLog::warning("audio: cannot play " + m_url.string() + ": " + sdl().SDL_GetError());
            return false;
        }
        m_core->playing = true;
        std::lock_guard lock(endWatch().loopMutex);
        endWatch().loop = RunLoop::mainShared();
        return true;
    }
    void stop() override
    {
        const bool wasPlaying = m_core->playing;
        m_core->playing = false; // first, so the end this causes is not reported
        if (m_core->stillSounding())
            mix().Mix_HaltMusic();
        if (wasPlaying && !anySounding())
            scheduleRest(m_backend);
    }
    bool isPlaying() const override { return m_core->playing; }
    void setVolume(float volume) override
    {
        m_core->volume = volume;
        if (m_core->stillSounding())
            mix().Mix_VolumeMusic(mixVolume(volume));
    }
    float volume() const override { return m_core->volume; }
    void setNumberOfLoops(int loops) override { m_core->loops = loops; }
    int numberOfLoops() const override { return m_core->loops; }
    const std::filesystem::path& url() const override { return m_url; }

private:
    std::filesystem::path m_url;
    std::shared_ptr<MusicCore> m_core;
    std::shared_ptr<MixerAudioBackend::State> m_backend;
};

// The track's format as its name tells it, as the mixer's own file loader reads it; the content
// decides when the name says nothing.
Mix_MusicType musicTypeOf(const std::filesystem::path& file)
{
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".mp3")
        return MUS_MP3;
    if (extension == ".wav")
        return MUS_WAV;
    if (extension == ".ogg")
        return MUS_OGG;
    if (extension == ".flac")
        return MUS_FLAC;
    return MUS_NONE;
}

} // namespace

MixerAudioBackend::MixerAudioBackend(std::string mixerLibrary)
    : m_state(std::make_shared<State>())
{
    m_state->library = std::move(mixerLibrary);
}

MixerAudioBackend::~MixerAudioBackend()
{
    if (m_state->open) {
        mix().Mix_ChannelFinished(nullptr);
        mix().Mix_HookMusicFinished(nullptr);
        mix().Mix_HaltMusic();
        mix().Mix_HaltChannel(-1);
        closeDevice(*m_state);
    }
    cancelRest(*m_state);
    if (m_state->mixerInitialised)
        mix().Mix_Quit();
}

AudioSession& MixerAudioBackend::session()
{
    if (!m_session)
        m_session = std::make_unique<MixerSession>(*this);
    return *m_session;
}

bool MixerAudioBackend::soundDeviceAvailable()
{
    if (Status loaded = loadSdl(); !loaded) {
        ConsoleLog::info("audio: " + loaded.error() + "; playing silently");
        return false;
    }
    quietenAlsa();
    if (sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    const char* driver = sdl().SDL_GetCurrentAudioDriver();
    const std::string name = driver ? driver : "";
    // A count of -1 means the driver cannot list its devices: one may still open.
    const bool available = !name.empty() && name != "dummy" && name != "disk" && sdl().SDL_GetNumAudioDevices(0) != 0;
    sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return available;
}

Status MixerAudioBackend::open()
{
    return openDevice(m_state);
}

bool MixerAudioBackend::isOpen() const
{
    return m_state->open;
}

std::string MixerAudioBackend::driverName() const
{
    return m_state->open ? m_state->driver : std::string();
}

Result<std::unique_ptr<AudioPlayer>> MixerAudioBackend::createPlayer(const std::filesystem::path& file)
{
    using R = Result<std::unique_ptr<AudioPlayer>>;
    // Read through the bounded reader first: a FIFO or a link planted among the sounds is refused
    // without waiting, and an effect far larger than any of ours is never decoded whole.
    auto bytes = readFile(file, kEffectFileLimit);
    if (!bytes)
        return R::failure(bytes.error());
    if (Status s = open(); !s)
        return R::failure(s.error());
    SDL_RWops* source = sdl().SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    Mix_Chunk* chunk = source ? mix().Mix_LoadWAV_RW(source, 1) : nullptr;
    if (!chunk)
        return R::failure("cannot open " + file.string() + ": " + sdl().SDL_GetError());
    return R(std::make_unique<MixerPlayer>(file, chunk, m_state));
}

Result<std::unique_ptr<AudioPlayer>> MixerAudioBackend::createStreamingPlayer(const std::filesystem::path& file)
{
    using R = Result<std::unique_ptr<AudioPlayer>>;
    // A track is read as it plays, so its size is no matter; what it is must be: a regular file,
    // reached without a link, so that the mixer never waits on a FIFO nor reads a device.
    auto opened = openRegularFile(file, std::numeric_limits<std::uint64_t>::max());
    if (!opened)
        return R::failure(opened.error());
    std::FILE* stream = ::fdopen(*opened, "rb");
    if (!stream) {
        ::close(*opened);
        return R::failure("cannot open " + file.string());
    }
    if (Status s = open(); !s) {
        std::fclose(stream);
        return R::failure(s.error());
    }
    SDL_RWops* source = sdl().SDL_RWFromFP(stream, SDL_TRUE);
    if (!source) {
        std::fclose(stream);
        return R::failure("cannot open " + file.string() + ": " + sdl().SDL_GetError());
    }
    Mix_Music* music = mix().Mix_LoadMUSType_RW(source, musicTypeOf(file), 1);
    if (!music)
        return R::failure("cannot open " + file.string() + ": " + sdl().SDL_GetError());
    return R(std::make_unique<StreamingPlayer>(file, music, m_state));
}

} // namespace tessaly
