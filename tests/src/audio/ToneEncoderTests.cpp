#include "AudioTestSupport.h"

#include "foundation/FileUtils.h"
#include "tones/ToneEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace tessaly {
namespace {

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

TEST(ToneEncoder, WavHeaderAndSamples)
{
    const tones::ToneShape shape { 441, 0.5, 22050, 0.5 };
    const auto bytes = tones::wavBytes(shape);
    ASSERT_EQ(bytes.size(), 44u + 11025u * 2);
    EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(std::memcmp(bytes.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(le32(bytes, 24), 22050u);
    EXPECT_EQ(le32(bytes, 40), 11025u * 2);
    const auto samples = tones::synthesize(shape);
    // Faded in and out, full amplitude between.
    EXPECT_EQ(samples.front(), 0);
    EXPECT_LE(std::abs(samples.back()), 400);
    const auto peak = *std::max_element(samples.begin(), samples.end());
    EXPECT_NEAR(peak, 16383, 100);
    EXPECT_EQ(tones::synthesize(shape), samples); // deterministic
    EXPECT_TRUE(tones::synthesize({ 440, 0, 22050, 0.3 }).empty());
    EXPECT_TRUE(tones::synthesize({ 440, 1, 0, 0.3 }).empty());
}

TEST(ToneEncoder, Mp3ThroughLame)
{
    if (!tones::findLame())
        GTEST_SKIP() << "the lame encoder is not installed";
    test::TempFolder folder;
    const auto file = folder.path() / "Music.mp3";
    ASSERT_TRUE(tones::writeMp3({ 523.25, 0.3, 22050, 0.3 }, file));
    const auto bytes = readFile(file);
    ASSERT_TRUE(bytes);
    ASSERT_GT(bytes->size(), 100u);
    // An ID3 tag or an MPEG frame sync at the start.
    const auto& b = bytes.value();
    EXPECT_TRUE((b[0] == 'I' && b[1] == 'D' && b[2] == '3') || (b[0] == 0xFF && (b[1] & 0xE0) == 0xE0));
    // The intermediate WAV does not stay behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
    EXPECT_FALSE(tones::writeMp3({ 440, 0, 22050, 0.3 }, folder.path() / "silent.mp3"));
}

// A phrase: its notes one after the other, rests silent, a glide ending where it is told, each
// note dying away to silence at its end; and encoded to mp3 bytes without leaving files behind.
TEST(ToneEncoder, PhrasesOfNotesRestsAndGlides)
{
    const std::vector<tones::Note> notes { { 440, 0.1 }, { 0, 0.05 }, { 300, 0.2, 1200 } };
    const auto samples = tones::synthesizePhrase(notes, 22050);
    ASSERT_EQ(samples.size(), 2205u + 1102u + 4410u);
    EXPECT_TRUE(std::all_of(samples.begin() + 2205, samples.begin() + 2205 + 1102, [](auto v) { return v == 0; }));
    EXPECT_LE(std::abs(samples[2204]), 50); // the first note has died away
    EXPECT_LE(std::abs(samples.back()), 50);
    // Zero crossings count the pitch: the glide's last quarter runs much faster than its first.
    const auto crossings = [&](std::size_t from, std::size_t to) {
        int n = 0;
        for (std::size_t i = from + 1; i < to; ++i)
            n += (samples[i - 1] < 0) != (samples[i] < 0);
        return n;
    };
    const std::size_t glide = 2205 + 1102;
    EXPECT_GT(crossings(glide + 3300, glide + 4400), 2 * crossings(glide, glide + 1100));
    EXPECT_EQ(tones::synthesizePhrase(notes, 22050), samples); // deterministic
    EXPECT_TRUE(tones::synthesizePhrase(notes, 0).empty());

    if (!tones::findLame())
        GTEST_SKIP() << "the lame encoder is not installed";
    test::TempFolder folder;
    const auto mp3 = tones::mp3Bytes(samples, 22050, folder.path());
    ASSERT_TRUE(mp3) << mp3.error();
    ASSERT_GT(mp3->size(), 100u);
    const auto& b = mp3.value();
    EXPECT_TRUE((b[0] == 'I' && b[1] == 'D' && b[2] == '3') || (b[0] == 0xFF && (b[1] & 0xE0) == 0xE0));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 0);
    EXPECT_FALSE(tones::mp3Bytes({}, 22050, folder.path()));
}

} // namespace
} // namespace tessaly
