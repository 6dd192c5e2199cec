// Feeds untrusted bytes to the byte reader, the PNG and GIF decoders and the building-art reader,
// and asks a loaded file for every kind of picture. Seeds: make-seeds.sh (made by tessaly-bldtool).

#include "bldManager/BuildingFile.h"
#include "imaging/BitmapData.h"
#include "imaging/ByteArray.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace tessaly;

namespace {

// Limits of this harness, far below the game's: an input that inflates, decodes or composes a
// large picture costs a thousand small ones, and the fuzzer learns nothing more from its size.
// The game's own refusals past its limits stay reachable (they cost nothing).
constexpr std::size_t kInflateLimit = std::size_t(1) << 20;
constexpr std::int64_t kPrecomposeSteps = 64;
constexpr std::uint64_t kLargestPicture = std::uint64_t(1) << 18; // pixels
constexpr int kStatesTried = 4;

std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// A PNG's or GIF's declared size is read before decoding: pictures the decoder would take but
// that are large are left out; larger ones than it takes go in, to be refused.
bool costlyPicture(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t pixels = 0;
    if (data[0] == 0x89 && size >= 24)
        pixels = std::uint64_t(bigEndian32(data + 16)) * bigEndian32(data + 20);
    else if (data[0] == 'G' && size >= 10)
        pixels = std::uint64_t(data[6] | data[7] << 8) * std::uint64_t(data[8] | data[9] << 8);
    return pixels > kLargestPicture && pixels <= BitmapData::kMaxPixels;
}

// Settings come from the input's length and ends, so a seed stays a valid file as it is.
std::uint32_t mix(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t h = static_cast<std::uint32_t>(size) * 2654435761u;
    if (size > 0)
        h ^= data[size - 1] * 40503u;
    return h ^ (h >> 13);
}

void exerciseBitmap(BitmapData& b, std::uint32_t h)
{
    if (std::uint64_t(b.width) * b.height > (1u << 20))
        return; // big pictures are decoded; the pixel operations are exercised on smaller ones
    (void)b.clone(true);
    b.addOutline(int(h % 4), 255, 255, 0, 255);
    b.downscale(int(h % 9));
    (void)b.clone(false);
}

void exercisePictures(const std::uint8_t* data, std::size_t size, std::uint32_t h)
{
    if (costlyPicture(data, size))
        return;
    for (std::uint32_t bpp : { 2u, 4u }) {
        auto b = BitmapData::decode(bpp, data, size, (h & 1) != 0);
        if (b)
            exerciseBitmap(b.value(), h);
    }
}

void exerciseArt(const std::uint8_t* data, std::size_t size, std::uint32_t h)
{
    static const int kLimits[] = { 1, 3, 10 };
    BuildingFile::setMaxFramesPerAnimations(kLimits[h % 3]);
    BuildingFile::setLoadLimits(kInflateLimit, kPrecomposeSteps);
    (void)BuildingFile::setScale((h >> 4) % 4 == 0 ? 2 : 1);
    auto art = BuildingFile::load((h >> 8) % 5 == 0 ? "time_machine.bld" : "fuzz.bld", data, size);
    if (!art)
        return;
    BuildingFile& f = **art;
    for (const auto& rect : f.rects())
        if (std::uint64_t(std::max(rect.w, 0)) * std::uint64_t(std::max(rect.h, 0)) > kLargestPicture)
            return;
    const int states = std::min<int>(kStatesTried, std::max<int>(1, int(f.states().size())) + 1);
    for (int s = -1; s < states; ++s) {
        for (std::int64_t t : { std::int64_t(0), std::int64_t(70), std::int64_t(-5), std::int64_t(123457) }) {
            RenderInfo info;
            info.state = s;
            if (f.renderInfoFromCommonTime(info, t, s)) {
                std::uint32_t w = 0, hgt = 0;
                (void)f.compositeFrame(info, (t & 1) != 0, &w, &hgt);
            }
        }
        for (int n : { 0, 7, -1 }) {
            RenderInfo info;
            info.state = s;
            if (f.renderInfoForFrame(info, n, s))
                (void)f.compositeFrame(info, true);
        }
        (void)f.hasAnimations(s);
        (void)f.frameCount(s);
    }
    // Frames the file never lists.
    RenderInfo odd;
    odd.state = int(h % 6);
    odd.frames = { int(h % 40), -3, 70000 };
    (void)f.compositeFrame(odd, false);
    if (auto hero = f.heroImage(h % 200))
        exerciseBitmap(hero.value(), h);
    (void)f.base(true);
}

void exerciseByteArray(const std::uint8_t* data, std::size_t size)
{
    ByteArray whole(data, size);
    if (whole.uncompress(kInflateLimit) == 0 && whole.length() >= 4)
        (void)whole.readUnsignedInt();

    ByteArray bytes(data, size);
    std::uint8_t sink[64];
    for (std::size_t i = 0; i < size && i < 256; ++i) {
        switch (data[i] % 10) {
        case 0: (void)bytes.readByte(); break;
        case 1: (void)bytes.readUnsignedByte(); break;
        case 2: (void)bytes.readBoolean(); break;
        case 3: (void)bytes.readShort(); break;
        case 4: (void)bytes.readUnsignedShort(); break;
        case 5: (void)bytes.readUnsignedInt(); break;
        case 6: (void)bytes.readBytes(sink, data[i] % 8, std::uint32_t(data[i] % 57)); break;
        case 7: (void)bytes.readBytes(std::uint32_t(0xFFFFFFFFu - data[i])); break;
        case 8: (void)bytes.setPosition(data[i]); break;
        case 9: (void)bytes.uncompress(kInflateLimit); break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::uint32_t h = mix(data, size);
    if (size >= 2 && data[0] == 's' && data[1] == 'c')
        exerciseArt(data, size, h);
    else if (size >= 3 && ((data[0] == 0x89 && data[1] == 'P') || (data[0] == 'G' && data[1] == 'I')))
        exercisePictures(data, size, h);
    else
        exerciseByteArray(data, size);
    return 0;
}
