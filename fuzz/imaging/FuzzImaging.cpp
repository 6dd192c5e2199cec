// Feeds untrusted bytes to the byte reader, the PNG and GIF decoders and the building-art reader,
// and asks a loaded file for every kind of picture. Seeds: make-seeds.sh (made by tessaly-bldtool).

#include "bldManager/BuildingFile.h"
#include "imaging/BitmapData.h"
#include "imaging/ByteArray.h"

#include <cstddef>
#include <cstdint>

using namespace tessaly;

namespace {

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
    for (std::uint32_t bpp : { 2u, 4u }) {
        auto b = BitmapData::decode(bpp, data, size, (h & 1) != 0);
        if (b)
            exerciseBitmap(b.value(), h);
    }
}

void exerciseArt(const std::uint8_t* data, std::size_t size, std::uint32_t h)
{
    static const int kLimits[] = { -1, 3, 10 };
    BuildingFile::setMaxFramesPerAnimations(kLimits[h % 3]);
    (void)BuildingFile::setScale((h >> 4) % 4 == 0 ? 2 : 1);
    auto art = BuildingFile::load((h >> 8) % 5 == 0 ? "time_machine.bld" : "fuzz.bld", data, size);
    if (!art)
        return;
    BuildingFile& f = **art;
    const int states = std::min<int>(8, std::max<int>(1, int(f.states().size())) + 1);
    for (int s = -1; s < states; ++s) {
        for (std::int64_t t : { std::int64_t(0), std::int64_t(1), std::int64_t(70), std::int64_t(999), std::int64_t(-5),
                 std::int64_t(123457) }) {
            RenderInfo info;
            info.state = s;
            if (f.renderInfoFromCommonTime(info, t, s)) {
                std::uint32_t w = 0, hgt = 0;
                (void)f.compositeFrame(info, (t & 1) != 0, &w, &hgt);
            }
        }
        for (int n : { 0, 1, 2, 7, -1 }) {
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
    if (whole.uncompress() == 0 && whole.length() >= 4)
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
        case 9: (void)bytes.uncompress(); break;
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
