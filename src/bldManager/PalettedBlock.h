#pragma once

#include "foundation/Result.h"
#include "imaging/BitmapData.h"
#include "imaging/ByteArray.h"

#include <cstdint>
#include <vector>

namespace tessaly {

// The inflated frame data of version-7 art: a 256-colour palette and run-coded frames, frame 0 the
// whole picture and every later frame only the pixels that differ from it. The whole block is
// checked when it is read, so decoding a frame later cannot step outside the block or the picture.
class PalettedBlock {
public:
    // The bit of `ibits` that announces alpha data after frame 0's runs.
    static constexpr int kAlphaBit = 4;
    // A frame's runs may take at most this many bytes per picture pixel (plus kRunSlackBytes): an
    // encoder never needs more, and it keeps decoding one frame proportional to its picture.
    static constexpr std::uint64_t kMaxRunBytesPerPixel = 32;
    static constexpr std::uint64_t kRunSlackBytes = 4096;

    static Result<PalettedBlock> parse(ByteArray block);

    // The picture of frame n (frame 0 with frame n's runs drawn over it), 2 bytes per pixel.
    Result<BitmapData> decodeFrame(int n, bool padToPowerOfTwo);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int ibits() const { return m_ibits; }
    int frameCount() const { return static_cast<int>(m_frameOffsets.size()); }
    std::uint32_t length() const { return m_block.length(); }
    // Run bytes read so far, by the checks at parse time and by every decoded frame.
    std::uint64_t walkedBytes() const { return m_walked; }

    // Packed integer: one byte with its top bit set holds 0-127, else two bytes hold 7 bits each.
    static Result<int> readPackedInt(ByteArray& bytes);

private:
    ByteArray m_block;
    int m_width = 0;
    int m_height = 0;
    int m_ibits = 0;
    std::uint32_t m_paletteOffset = 0;
    std::vector<std::uint32_t> m_frameOffsets;
    std::uint64_t m_walked = 0;
};

} // namespace tessaly
