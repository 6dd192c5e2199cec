/*
 * Synthesizes the game's sound effects and three music loops and adds them to the content. Effects
 * are short note lists; the loops are a melody and a bass rendered separately and mixed by
 * musicLoop. The samples then pass through encode, which yields MP3 data when lame is found and
 * WAV data otherwise. addTo drives this in order, sharing one scratch folder among the encodings,
 * and returns at the first failure. The scene music becomes an asset, the rest bundle files.
 */
#include "DemoSounds.h"

#include "ContentLayout.h"
#include "tones/ToneEncoder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace tessaly::content {

namespace {

using tones::Note;

// Synthesis and encoding must use the same rate: if they differed, pitch and length would shift by
// the ratio of the two.
constexpr int kSampleRate = 22050;

// Pitches of the garden's pentatonic scale and its neighbours (Hz).
constexpr double C4 = 261.63, D4 = 293.66, E4 = 329.63, G4 = 392.00, A4 = 440.00, B4 = 493.88;
constexpr double C5 = 523.25, D5 = 587.33, E5 = 659.25, Fs5 = 739.99, G5 = 783.99, A5 = 880.00, B5 = 987.77;
constexpr double C6 = 1046.50, E6 = 1318.51, G6 = 1567.98, A6 = 1760.00, C7 = 2093.00;
constexpr double D3 = 146.83, A2 = 110.00, B2 = 123.47, G2 = 98.00, Fs3 = 185.00, D2 = 73.42;

// The file is the bundle name without its extension. It is a view, so it must refer to text that
// outlives the table, as the literals in effects do.
struct Effect {
    std::string_view file;
    std::vector<Note> notes;
};

// Every effect the game names, each a phrase of its own: clicks are short blips, openings rise,
// closings fall, rewards climb an arpeggio.
const std::vector<Effect>& effects()
{
    // Built once, on the first call, so the returned reference stays valid for later callers. A
    // note gives a pitch in Hz and a length in seconds; a third value is a second pitch, as in
    // window_open, which goes from A4 up to E5.
    static const std::vector<Effect> all {
        { "button_click_play", { { E5, 0.06, A5 } } },
        { "button_click_yes", { { G5, 0.05 }, { C6, 0.07 } } },
        { "click_time_machine", { { 300, 0.25, 1200 } } },
        { "energy_bolt", { { 1200, 0.2, 400 } } },
        { "item_storage", { { C5, 0.08 }, { G4, 0.1 } } },
        { "level_complete", { { C5, 0.12 }, { E5, 0.12 }, { G5, 0.12 }, { C6, 0.3 } } },
        { "new_scene_unlocked", { { G4, 0.1 }, { C5, 0.1 }, { E5, 0.1 }, { G5, 0.25 } } },
        { "object_found", { { C6, 0.07 }, { G6, 0.12 } } },
        { "tab_flip_1", { { 900, 0.04, 700 } } },
        { "window_close", { { E5, 0.12, A4 } } },
        { "RororevuDedizuvozar", { { C5, 0.15 }, { G5, 0.15 }, { C6, 0.3 } } },
        { "Cancel", { { A4, 0.1, E4 } } },
        { "collect", { { E6, 0.06 }, { A6, 0.1 } } },
        { "BuySell", { { B5, 0.08 }, { E6, 0.12 } } },
        { "window_open", { { A4, 0.12, E5 } } },
        { "level_up", { { C5, 0.1 }, { E5, 0.1 }, { G5, 0.1 }, { C6, 0.1 }, { E6, 0.35 } } },
        { "buy_gold_coin", { { G6, 0.07 }, { C7, 0.15 } } },
        { "speech_bubble_open", { { 600, 0.1, 900 } } },
        { "adjacency-bonus1", { { C5, 0.15 } } },
        { "adjacency-bonus2", { { C5, 0.08 }, { E5, 0.15 } } },
        { "adjacency-bonus3", { { C5, 0.08 }, { E5, 0.08 }, { G5, 0.15 } } },
        { "adjacency-bonus4", { { C5, 0.08 }, { E5, 0.08 }, { G5, 0.08 }, { C6, 0.2 } } },
        { "panel_flip", { { 500, 0.05, 800 } } },
        { "score_tally_count", { { A6, 0.03 } } },
        { "build", { { 200, 0.08, 150 }, { 260, 0.1, 200 } } },
        { "tab_flip_2", { { 700, 0.04, 900 } } },
        { "place_object", { { E4, 0.08, 220 } } },
        { "finish_building", { { G5, 0.1 }, { C6, 0.1 }, { E6, 0.25 } } },
    };
    return all;
}

// A loop of eight seconds in D pentatonic: a melody of eighth notes over a bass of half notes,
// both ending where they began so the repeat is seamless.
std::vector<std::int16_t> musicLoop(const std::vector<double>& melody, const std::vector<double>& bass, double eighth)
{
    // An eighth is given in seconds, and a bass note lasts four of them. The parts come out
    // equally long when the melody has four entries for each bass entry: 32 * 0.25 and 8 * 1.0 are
    // both 8 seconds.
    std::vector<Note> top;
    for (double f : melody)
        top.push_back({ f, eighth, 0, 0.22 });
    std::vector<Note> bottom;
    for (double f : bass)
        bottom.push_back({ f, eighth * 4, 0, 0.25 });
    std::vector<std::int16_t> a = tones::synthesizePhrase(top, kSampleRate);
    const std::vector<std::int16_t> b = tones::synthesizePhrase(bottom, kSampleRate);
    // Pads the melody with silence if the bass is longer, so that the loop below can index it by
    // every position of the bass.
    a.resize(std::max(a.size(), b.size()), 0);
    // The sum is formed as int and then limited, since two loud samples may not fit 16 bits: 30000
    // + 10000 becomes 32767 instead of wrapping to a negative value.
    for (std::size_t i = 0; i < b.size(); ++i)
        a[i] = static_cast<std::int16_t>(std::clamp(int(a[i]) + int(b[i]), -32767, 32767));
    return a;
}

std::vector<std::int16_t> gardenMusic()
{
    // A 0 still takes up its eighth, which keeps the later notes in step with the bass.
    const std::vector<double> melody { D5, E5, Fs5, A5, Fs5, E5, D5, B4, //
        A4, B4, D5, E5, Fs5, E5, D5, 0, //
        Fs5, A5, B5, A5, Fs5, E5, Fs5, A5, //
        E5, D5, B4, A4, B4, D5, D5, 0 };
    const std::vector<double> bass { D3, B2, G2, A2, D3, Fs3, G2, A2 };
    return musicLoop(melody, bass, 0.25);
}

// The scene's loading loop ("timetravel"): a rising and falling arpeggio over a held bass, four
// seconds long.
std::vector<std::int16_t> timeTravelMusic()
{
    // Sixteen entries of 0.25 seconds against four bass notes of one second: both parts last 4
    // seconds.
    const std::vector<double> melody { D4, A4, D5, E5, A5, E5, D5, A4, //
        B4, E5, G5, B5, G5, E5, B4, 0 };
    const std::vector<double> bass { D3, D3, B2, B2 };
    return musicLoop(melody, bass, 0.25);
}

std::vector<std::int16_t> sceneMusic()
{
    const std::vector<double> melody { A4, 0, D5, E5, D5, B4, A4, 0, //
        G4, A4, B4, D5, B4, A4, G4, 0, //
        E4, G4, A4, B4, A4, G4, E4, D4, //
        E4, G4, A4, G4, E4, D4, D4, 0 };
    // Doubling D2 raises it an octave, to 146.84 Hz. With an eighth of 0.3 seconds the eight bass
    // notes last 1.2 seconds each, 9.6 in all, the same as the 32 melody entries.
    const std::vector<double> bass { D2 * 2, G2, D2 * 2, A2, G2, D2 * 2, A2, D2 * 2 };
    return musicLoop(melody, bass, 0.3);
}

// A scratch folder for the encoder's files, removed with the object.
class Scratch {
public:
    Scratch()
    {
        // The process id separates runs going on at the same time, and the counter separates
        // objects within one run, so no destructor removes a folder that another is using.
        m_path = std::filesystem::temp_directory_path()
            / ("tessaly-content-sounds-" + std::to_string(getpid()) + "-" + std::to_string(++s_count));
        std::error_code ec;
        std::filesystem::create_directories(m_path, ec);
    }
    ~Scratch()
    {
        // With an error code, a failed removal is ignored instead of throwing from the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    static inline int s_count = 0;
    std::filesystem::path m_path;
};

// Turns samples into the bytes of one sound file. The scratch folder is taken by reference because
// a copy would delete it when destroyed. kbps applies to MP3 only; the WAV branch ignores it and
// cannot report a failure.
Result<std::string> encode(const std::vector<std::int16_t>& samples, const Scratch& scratch, int kbps)
{
    std::vector<std::uint8_t> bytes;
    if (tones::findLame()) {
        auto mp3 = tones::mp3Bytes(samples, kSampleRate, scratch.path(), kbps);
        if (!mp3)
            return Result<std::string>::failure(mp3.error());
        bytes = std::move(mp3).value();
    } else {
        bytes = tones::wavBytes(samples, kSampleRate);
    }
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

Status DemoSounds::addTo(ContentBuilder& builder)
{
    // Checked here as well as in encode so that the message appears once per call and not once per
    // sound. The build goes on, and the files keep their .mp3 names.
    if (!tones::findLame())
        std::fputs("tessaly-content: lame is not installed; the sounds are written as WAV data\n", stderr);
    // Lives until addTo returns, so the folder outlasts every encoding and is also removed on the
    // early returns.
    Scratch scratch;
    const std::string bundle = std::string(kBundleFolder) + "/";
    for (const Effect& effect : effects()) {
        auto bytes = encode(tones::synthesizePhrase(effect.notes, kSampleRate), scratch, 32);
        if (!bytes)
            return Status::failure("sound " + std::string(effect.file) + ": " + bytes.error());
        if (Status added = builder.addFile(bundle + std::string(effect.file) + ".mp3", std::move(bytes).value());
            !added)
            return added;
    }
    auto music = encode(gardenMusic(), scratch, 48);
    if (!music)
        return Status::failure("the music: " + music.error());
    if (Status added = builder.addFile(bundle + "Music.mp3", std::move(music).value()); !added)
        return added;
    auto loading = encode(timeTravelMusic(), scratch, 48);
    if (!loading)
        return Status::failure("the loading music: " + loading.error());
    if (Status added = builder.addFile(bundle + "timetravel.mp3", std::move(loading).value()); !added)
        return added;
    auto scene = encode(sceneMusic(), scratch, 48);
    if (!scene)
        return Status::failure("the scene music: " + scene.error());
    return builder.addAsset(kSceneMusicKey, std::move(scene).value());
}

} // namespace tessaly::content
