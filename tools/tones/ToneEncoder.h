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

} // namespace tessaly::tones
