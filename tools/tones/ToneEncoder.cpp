/*
 * Turns tones and note phrases into 16-bit mono samples, wraps samples in a WAV header and has an
 * external lame process make the mp3. The two synthesis functions feed wavBytes(), and both mp3
 * paths write its result to a temporary file, run lame on it and delete it. Bad lengths or rates
 * give an empty sample list rather than an error, so the mp3 paths test for emptiness before they
 * encode. No state is kept between calls.
 */
#include "tones/ToneEncoder.h"

#include "foundation/FileUtils.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <system_error>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tessaly::tones {

namespace {

// Appends the low bytes of value, least significant first, as WAV numbers need on a host of either
// byte order: 22050 is 0x5622, so with four bytes it comes out as 22 56 00 00.
void putLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Reads exactly four characters and no terminator, so a shorter tag has to be padded, as "fmt " is
// with its space.
void putTag(std::vector<std::uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

Status runLame(const std::filesystem::path& lame, const std::filesystem::path& wav, const std::filesystem::path& mp3,
    int kbps = 32)
{
    std::vector<std::string> args { lame.string(), "--quiet", "-m", "m", "-b", std::to_string(kbps), wav.string(),
        mp3.string() };
    // These pointers reach into the strings of args, so args must stay alive and unchanged until
    // the spawn has returned.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The error is the return value, not errno. PATH is not searched here, so the first argument
    // must be a path to the program.
    if (int e = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ); e != 0)
        return Status::failure("cannot start lame: " + std::string(std::strerror(e)));
    int status = 0;
    // A signal can interrupt the wait while lame is still running; returning then would leave the
    // child unreaped and the mp3 unfinished.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return Status::failure("lost the lame process");
    }
    // A process killed by a signal has no exit code, so WIFEXITED is tested before WEXITSTATUS.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Status::failure("lame failed to encode " + wav.string());
    return {};
}

} // namespace

std::vector<std::int16_t> synthesize(const ToneShape& shape)
{
    std::vector<std::int16_t> samples;
    // Written as !(seconds > 0) so that NaN is refused as well; the 600-second cap bounds the
    // allocation.
    if (shape.sampleRate <= 0 || !(shape.seconds > 0) || shape.seconds > 600)
        return samples;
    const auto count = static_cast<std::size_t>(shape.seconds * shape.sampleRate);
    // The quarter limit keeps the two fades apart in a very short tone. For the default shape
    // count is 5512, count / 4 is 1378 and 22050 / 100 is 220, so each fade takes 220 samples,
    // about 10 ms.
    const std::size_t fade = std::min<std::size_t>(count / 4, static_cast<std::size_t>(shape.sampleRate / 100));
    const double amplitude = std::clamp(shape.amplitude, 0.0, 1.0) * 32767.0;
    samples.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        double envelope = 1.0;
        if (fade > 0 && i < fade)
            envelope = double(i) / double(fade);
        else if (fade > 0 && count - 1 - i < fade)
            envelope = double(count - 1 - i) / double(fade);
        const double t = double(i) / shape.sampleRate;
        const double v = std::sin(2 * std::numbers::pi * shape.frequency * t) * amplitude * envelope;
        samples.push_back(static_cast<std::int16_t>(std::lround(v)));
    }
    return samples;
}

std::vector<std::uint8_t> wavBytes(const ToneShape& shape)
{
    return wavBytes(synthesize(shape), shape.sampleRate);
}

std::vector<std::uint8_t> wavBytes(const std::vector<std::int16_t>& samples, int sampleRate)
{
    // With 5512 samples the data is 11024 bytes, the RIFF size is 36 + 11024 = 11060 because it
    // leaves out its own first 8 bytes, and the whole file is 11068 bytes.
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    const auto rate = static_cast<std::uint32_t>(std::max(sampleRate, 1));
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    putLe(out, 36 + dataBytes, 4);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putLe(out, 16, 4); // chunk size
    putLe(out, 1, 2); // PCM
    putLe(out, 1, 2); // mono
    putLe(out, rate, 4);
    putLe(out, rate * 2, 4); // bytes per second
    putLe(out, 2, 2); // block align
    putLe(out, 16, 2); // bits per sample
    putTag(out, "data");
    putLe(out, dataBytes, 4);
    for (std::int16_t s : samples)
        putLe(out, static_cast<std::uint16_t>(s), 2);
    return out;
}

Status writeWav(const ToneShape& shape, const std::filesystem::path& file)
{
    return writeFileAtomically(file, wavBytes(shape));
}

std::optional<std::filesystem::path> findLame()
{
    std::error_code ec;
    const std::filesystem::path standard = "/usr/bin/lame";
    if (std::filesystem::is_regular_file(standard, ec) && access(standard.c_str(), X_OK) == 0)
        return standard;
    const char* path = std::getenv("PATH");
    if (!path)
        return std::nullopt;
    std::string_view all(path);
    std::size_t pos = 0;
    while (pos <= all.size()) {
        std::size_t end = all.find(':', pos);
        if (end == std::string_view::npos)
            end = all.size();
        // An empty entry, as in "/a::/b" or after a trailing colon, is skipped.
        if (end > pos) {
            const std::filesystem::path candidate = std::filesystem::path(all.substr(pos, end - pos)) / "lame";
            if (std::filesystem::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        pos = end + 1;
    }
    return std::nullopt;
}

Status writeMp3(const ToneShape& shape, const std::filesystem::path& file)
{
    const auto lame = findLame();
    if (!lame)
        return Status::failure("the lame encoder is not installed");
    // Without this check an invalid shape would reach lame as a WAV header with no samples behind
    // it.
    if (synthesize(shape).empty())
        return Status::failure("a tone needs a positive length and sample rate");
    std::filesystem::path wav = file;
    wav += ".tone.wav";
    if (Status s = writeWav(shape, wav); !s)
        return s;
    Status encoded = runLame(*lame, wav, file);
    std::error_code ec;
    std::filesystem::remove(wav, ec);
    return encoded;
}

std::vector<std::int16_t> synthesizePhrase(const std::vector<Note>& notes, int sampleRate)
{
    std::vector<std::int16_t> samples;
    if (sampleRate <= 0)
        return samples;
    for (const Note& note : notes) {
        // A note of invalid length adds nothing, not even silence, so the notes after it start
        // earlier.
        if (!(note.seconds > 0) || note.seconds > 600)
            continue;
        const auto count = static_cast<std::size_t>(note.seconds * sampleRate);
        const std::size_t attack = std::min<std::size_t>(count / 4, static_cast<std::size_t>(sampleRate / 200));
        const double amplitude = std::clamp(note.amplitude, 0.0, 1.0) * 32767.0;
        const double end = note.endFrequency > 0 ? note.endFrequency : note.frequency;
        double phase = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (note.frequency <= 0) {
                samples.push_back(0);
                continue;
            }
            const double at = count > 1 ? double(i) / double(count - 1) : 0.0;
            // Soft attack, then an exponential decay that reaches silence at the note's end.
            double envelope = attack > 0 && i < attack ? double(i) / double(attack) : 1.0;
            // Halfway through a note this leaves exp(-1.5) * 0.5, about 0.11 of the peak.
            envelope *= std::exp(-3.0 * at) * (1.0 - at);
            const double frequency = note.frequency + (end - note.frequency) * at;
            // The phase is summed sample by sample because the pitch may move; multiplying a
            // changing frequency by the elapsed time would bend the glide off its pitch. From 440
            // to 880 Hz the midpoint is 660 Hz.
            phase += 2 * std::numbers::pi * frequency / sampleRate;
            const double v = (0.8 * std::sin(phase) + 0.2 * std::sin(2 * phase)) * amplitude * envelope;
            samples.push_back(static_cast<std::int16_t>(std::lround(std::clamp(v, -32767.0, 32767.0))));
        }
    }
    return samples;
}

Result<std::vector<std::uint8_t>> mp3Bytes(
    const std::vector<std::int16_t>& samples, int sampleRate, const std::filesystem::path& scratch, int kbps)
{
    const auto lame = findLame();
    if (!lame)
        return Result<std::vector<std::uint8_t>>::failure("the lame encoder is not installed");
    if (samples.empty() || sampleRate <= 0)
        return Result<std::vector<std::uint8_t>>::failure("a sound needs samples and a sample rate");
    // The names are fixed, so calls that run at the same time need a scratch folder each.
    const std::filesystem::path wav = scratch / "phrase.wav";
    const std::filesystem::path mp3 = scratch / "phrase.mp3";
    if (Status s = writeFileAtomically(wav, wavBytes(samples, sampleRate)); !s)
        return Result<std::vector<std::uint8_t>>::failure(s.error());
    Status encoded = runLame(*lame, wav, mp3, kbps);
    std::error_code ec;
    std::filesystem::remove(wav, ec);
    if (!encoded)
        return Result<std::vector<std::uint8_t>>::failure(encoded.error());
    auto bytes = readFile(mp3);
    std::filesystem::remove(mp3, ec);
    if (!bytes)
        return Result<std::vector<std::uint8_t>>::failure(bytes.error());
    return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

} // namespace tessaly::tones
