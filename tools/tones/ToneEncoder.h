#pragma once

#include "foundation/Result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace tessaly::tones {

// A sine tone with short fades at both ends (so it starts and stops without a click).
struct ToneShape {
    double frequency = 440.0; // Hz
    double seconds = 0.25;
    int sampleRate = 22050;
    double amplitude = 0.3; // of full scale
};

// 16-bit mono PCM samples of the tone; the same shape always gives the same samples.
std::vector<std::int16_t> synthesize(const ToneShape& shape);
// The tone as a complete RIFF/WAVE file.
std::vector<std::uint8_t> wavBytes(const ToneShape& shape);
Status writeWav(const ToneShape& shape, const std::filesystem::path& file);

// The lame encoder: /usr/bin/lame, or the first "lame" on PATH; nothing when neither exists.
std::optional<std::filesystem::path> findLame();
// Encodes the tone to an mp3 file with lame (mono, constant 32 kbit/s). The WAV goes through a
// temporary file beside the target, removed afterwards.
Status writeMp3(const ToneShape& shape, const std::filesystem::path& file);

// One note of a phrase: a pitch gliding from `frequency` to `endFrequency` (the same pitch when
// zero), a rest when the frequency is zero. Each note is shaped by a soft attack and a decay, and
// carries a little of its octave so it sounds less bare than a sine.
struct Note {
    double frequency = 440.0; // Hz, 0 for a rest
    double seconds = 0.125;
    double endFrequency = 0.0; // Hz, 0 to hold the pitch
    double amplitude = 0.3; // of full scale
};

// 16-bit mono PCM samples of the notes one after the other (deterministic, like synthesize()).
std::vector<std::int16_t> synthesizePhrase(const std::vector<Note>& notes, int sampleRate = 22050);
// Any samples as a complete RIFF/WAVE file.
std::vector<std::uint8_t> wavBytes(const std::vector<std::int16_t>& samples, int sampleRate);
// The samples encoded to mp3 bytes with lame (mono, constant `kbps`), through temporary files in
// `scratch`; a failure when lame is missing or the samples are empty.
Result<std::vector<std::uint8_t>> mp3Bytes(
    const std::vector<std::int16_t>& samples, int sampleRate, const std::filesystem::path& scratch, int kbps = 32);

} // namespace tessaly::tones
