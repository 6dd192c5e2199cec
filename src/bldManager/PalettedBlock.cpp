#include "bldManager/PalettedBlock.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace tessaly {

namespace {

constexpr std::uint32_t kPaletteBytes = 256 * 3;

template <class T> Status failed(const Result<T>& r, const char* what)
{
    return Status::failure(std::string(what) + ": " + r.error());
}

} // namespace

Result<int> PalettedBlock::readPackedInt(ByteArray& bytes)
{
    auto b0 = bytes.readUnsignedByte();
    if (!b0)
        return Result<int>::failure(b0.error());
    if (*b0 & 0x80)
        return int(*b0 & 0x7F);
    auto b1 = bytes.readUnsignedByte();
    if (!b1)
        return Result<int>::failure(b1.error());
    return int(*b0) + (int(*b1 & 0x7F) << 7);
}

namespace {

// The run walk's reader over the inflated block: every read checks the end once, and a packed
// integer or a span of pixels costs no result object of its own.
class RunCursor {
public:
    RunCursor(const ByteArray& block, std::uint32_t offset)
        : m_begin(block.data())
        , m_p(block.data() + std::min(offset, block.length()))
        , m_end(block.data() + block.length())
    {
    }

    std::uint32_t position() const { return static_cast<std::uint32_t>(m_p - m_begin); }

    bool packed(int& out)
    {
        if (m_p == m_end)
            return false;
        const std::uint8_t b0 = *m_p++;
        if (b0 & 0x80) {
            out = b0 & 0x7F;
            return true;
        }
        if (m_p == m_end)
            return false;
        out = int(b0) + (int(*m_p++ & 0x7F) << 7);
        return true;
    }
    // Takes `length` bytes, or nothing when fewer remain.
    const std::uint8_t* take(std::size_t length)
    {
        if (length > std::size_t(m_end - m_p))
            return nullptr;
        const std::uint8_t* at = m_p;
        m_p += length;
        return at;
    }

private:
    const std::uint8_t* m_begin;
    const std::uint8_t* m_p;
    const std::uint8_t* m_end;
};

// The failures are built out of line, so the walk's loop keeps its registers.
[[gnu::cold, gnu::noinline]] Status cutShort(const char* what)
{
    return Status::failure(std::string(what) + ": m_position < m_length");
}

[[gnu::cold, gnu::noinline]] Status pixelsCutShort()
{
    return Status::failure("run pixels: m_position + length <= m_length");
}

[[gnu::cold, gnu::noinline]] Status rowsPastHeight(int firstRow, int rowCount, int height)
{
    return Status::failure("run rows " + std::to_string(firstRow) + "+" + std::to_string(rowCount)
        + " pass the picture height " + std::to_string(height));
}

[[gnu::cold, gnu::noinline]] Status spanPastWidth(int x, int length, int width)
{
    return Status::failure("run span " + std::to_string(x) + "+" + std::to_string(length) + " passes the picture width "
        + std::to_string(width));
}

// Decodes run data at the cursor into `grid` (and, for alpha runs, `alpha`). With `alpha` given
// to colour runs, the pixels they write become opaque again. Without a grid it only walks the
// runs, checking them. The walk is made for every frame at load, so the cursor is worked on as a
// local copy (kept in registers) and each shape of the walk is compiled on its own.
template <bool kAlphaRuns>
Status readRunsAs(RunCursor& cursor, int width, int height, std::uint8_t* grid, std::uint8_t* alpha)
{
    RunCursor bytes = cursor;
    struct WriteBack {
        RunCursor& to;
        const RunCursor& from;
        ~WriteBack() { to = from; }
    } writeBack { cursor, bytes };

    int blockCount;
    if (!bytes.packed(blockCount))
        return cutShort("run block count");
    for (int b = 0; b < blockCount; ++b) {
        int firstRow, rowCount;
        if (!bytes.packed(firstRow) || !bytes.packed(rowCount))
            return cutShort("run rows");
        if (firstRow + rowCount > height)
            return rowsPastHeight(firstRow, rowCount, height);
        for (int row = firstRow; row < firstRow + rowCount; ++row) {
            int spanCount;
            if (!bytes.packed(spanCount))
                return cutShort("run span count");
            std::uint8_t* gridRow = grid ? grid + std::size_t(row) * width : nullptr;
            std::uint8_t* alphaRow = alpha ? alpha + std::size_t(row) * width : nullptr;
            for (int s = 0; s < spanCount; ++s) {
                int x, length;
                if (!bytes.packed(x) || !bytes.packed(length))
                    return cutShort("run span");
                if (x > width || length > width - x)
                    return spanPastWidth(x, length, width);
                if constexpr (!kAlphaRuns) {
                    const std::uint8_t* pixels = bytes.take(std::size_t(length));
                    if (!pixels)
                        return pixelsCutShort();
                    if (gridRow)
                        std::memcpy(gridRow + x, pixels, std::size_t(length));
                    if (alphaRow)
                        std::memset(alphaRow + x, 255, std::size_t(length));
                } else {
                    const std::uint8_t* pairs = bytes.take(2 * std::size_t(length));
                    if (!pairs)
                        return cutShort("alpha pixels");
                    if (!gridRow)
                        continue;
                    for (int i = 0; i < length; ++i) {
                        gridRow[x + i] = pairs[2 * i];
                        if (alphaRow)
                            alphaRow[x + i] = pairs[2 * i + 1];
                    }
                }
            }
        }
    }
    return {};
}

Status readRuns(RunCursor& bytes, int width, int height, std::uint8_t* grid, std::uint8_t* alpha, bool alphaRuns)
{
    return alphaRuns ? readRunsAs<true>(bytes, width, height, grid, alpha)
                     : readRunsAs<false>(bytes, width, height, grid, alpha);
}

} // namespace

Result<PalettedBlock> PalettedBlock::parse(ByteArray block)
{
    using R = Result<PalettedBlock>;
    PalettedBlock p;
    p.m_block = std::move(block);
    ByteArray& bytes = p.m_block;
    if (bytes.length() == 0)
        return R::failure("paletted block is empty");

    std::uint8_t tag[4];
    auto tagRead = bytes.readBytes(tag, 0, 4);
    auto width = bytes.readShort();
    auto height = bytes.readShort();
    auto ibits = bytes.readShort();
    auto paletteOffset = bytes.readUnsignedInt();
    auto frameCount = bytes.readShort();
    if (!tagRead || !width || !height || !ibits || !paletteOffset || !frameCount)
        return R::failure("paletted block header is cut short");
    if (*width <= 0 || *height <= 0)
        return R::failure("paletted block picture of " + std::to_string(*width) + " x " + std::to_string(*height));
    if (std::uint64_t(*width) * std::uint64_t(*height) > BitmapData::kMaxPixels || *width > int(BitmapData::kMaxSide)
        || *height > int(BitmapData::kMaxSide))
        return R::failure("paletted block picture is too large");
    if (*frameCount <= 0)
        return R::failure("paletted block has no frames");
    p.m_width = *width;
    p.m_height = *height;
    p.m_ibits = *ibits;
    p.m_paletteOffset = *paletteOffset;
    for (int i = 0; i < *frameCount; ++i) {
        auto offset = bytes.readUnsignedInt();
        if (!offset)
            return R::failure("paletted frame offsets are cut short");
        p.m_frameOffsets.push_back(*offset);
    }
    if (auto s = bytes.setPosition(p.m_paletteOffset); !s)
        return R::failure("palette offset " + std::to_string(p.m_paletteOffset) + " is outside the block");
    if (bytes.bytesAvailable() < kPaletteBytes)
        return R::failure("palette passes the end of the block");

    // Every distinct frame is walked once now, so that decoding later never meets a bad run. Frames
    // that share an offset share the walk; distinct frames never overlap in a sound block, so all
    // the walks together read no more than the block holds.
    const std::uint64_t pixels = std::uint64_t(p.m_width) * std::uint64_t(p.m_height);
    const std::uint64_t maxFrameBytes = kMaxRunBytesPerPixel * pixels + kRunSlackBytes;
    // Offsets in order, each with a mark once its frame is walked.
    std::vector<std::uint32_t> sorted = p.m_frameOffsets;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<bool> walked(sorted.size());
    for (std::size_t i = 0; i < p.m_frameOffsets.size(); ++i) {
        // Frame 0's walk covers its alpha data as well, so a later frame at its offset is covered.
        const std::size_t rank
            = std::size_t(std::lower_bound(sorted.begin(), sorted.end(), p.m_frameOffsets[i]) - sorted.begin());
        if (walked[rank])
            continue;
        walked[rank] = true;
        const std::uint32_t start = p.m_frameOffsets[i];
        if (start >= bytes.length())
            return R::failure("frame " + std::to_string(i) + " offset is outside the block");
        RunCursor runs(bytes, start);
        if (auto s = readRuns(runs, p.m_width, p.m_height, nullptr, nullptr, false); !s)
            return R::failure("frame " + std::to_string(i) + ": " + s.error());
        if (i == 0 && (p.m_ibits & kAlphaBit)) {
            if (auto s = readRuns(runs, p.m_width, p.m_height, nullptr, nullptr, true); !s)
                return R::failure("alpha data: " + s.error());
        }
        const std::uint64_t frameBytes = runs.position() - start;
        p.m_walked += frameBytes;
        if (frameBytes > maxFrameBytes)
            return R::failure("frame " + std::to_string(i) + " has " + std::to_string(frameBytes)
                + " bytes of runs for a picture of " + std::to_string(pixels) + " pixels");
        if (p.m_walked > p.m_block.length())
            return R::failure("frame " + std::to_string(i) + " overlaps the runs of another frame");
    }
    return p;
}

// Alpha data (ibits bit 4) follows frame 0's runs as runs of (palette index, alpha) pairs. It gives
// frame 0's edge pixels partial coverage: the index is drawn like any run, and the alpha byte
// becomes the pixel's alpha with its colour premultiplied by it, as the renderer blends
// premultiplied colour. A pixel that a later frame draws over is that frame's own and is opaque
// again; index 0 stays fully transparent whatever its alpha.
Result<BitmapData> PalettedBlock::decodeFrame(int n, bool padToPowerOfTwo)
{
    using R = Result<BitmapData>;
    if (n < 0 || n >= frameCount())
        return R::failure("paletted frame " + std::to_string(n) + " of " + std::to_string(frameCount()));
    auto blank = BitmapData::blank(2, std::uint32_t(m_width), std::uint32_t(m_height), padToPowerOfTwo);
    if (!blank)
        return R::failure(blank.error());
    BitmapData picture = std::move(blank.value());

    std::uint8_t rgb[256][3] = {};
    if (auto s = m_block.setPosition(m_paletteOffset); !s)
        return R::failure(s.error());
    if (auto read = m_block.readBytes(&rgb[0][0], 0, kPaletteBytes); !read)
        return R::failure(read.error());
    std::uint16_t colours[256];
    colours[0] = 0;
    for (int i = 1; i < 256; ++i)
        colours[i] = BitmapData::pack4444(rgb[i][0], rgb[i][1], rgb[i][2], 255);

    const std::size_t cells = std::size_t(m_width) * m_height;
    std::vector<std::uint8_t> grid(cells, 0);
    std::vector<std::uint8_t> alpha;
    const bool hasAlpha = (m_ibits & kAlphaBit) != 0;
    if (hasAlpha)
        alpha.assign(cells, 255);

    // Offsets were checked inside the block when it was parsed.
    RunCursor base(m_block, m_frameOffsets[0]);
    if (auto s = readRuns(base, m_width, m_height, grid.data(), nullptr, false); !s)
        return R::failure(s.error());
    if (hasAlpha) {
        if (auto s = readRuns(base, m_width, m_height, grid.data(), alpha.data(), true); !s)
            return R::failure(s.error());
    }
    m_walked += base.position() - m_frameOffsets[0];
    if (n > 0) {
        RunCursor frame(m_block, m_frameOffsets[std::size_t(n)]);
        if (auto s = readRuns(frame, m_width, m_height, grid.data(), hasAlpha ? alpha.data() : nullptr, false); !s)
            return R::failure(s.error());
        m_walked += frame.position() - m_frameOffsets[std::size_t(n)];
    }

    // Whole rows through the palette; only partly covered pixels need their own arithmetic.
    for (int y = 0; y < m_height; ++y) {
        const std::uint8_t* row = grid.data() + std::size_t(y) * m_width;
        std::uint8_t* out = picture.pixels.data() + std::size_t(y) * picture.stride();
        for (int x = 0; x < m_width; ++x) {
            const std::uint16_t pixel = colours[row[x]];
            std::memcpy(out + 2 * std::size_t(x), &pixel, 2);
        }
        if (!hasAlpha)
            continue;
        const std::uint8_t* alphaRow = alpha.data() + std::size_t(y) * m_width;
        for (int x = 0; x < m_width; ++x) {
            const std::uint8_t index = row[x];
            const std::uint8_t a = alphaRow[x];
            if (a == 255 || index == 0)
                continue;
            std::uint16_t pixel = 0;
            if (a != 0) {
                const float f = a / 255.0f;
                pixel = BitmapData::pack4444(static_cast<std::uint8_t>(rgb[index][0] * f),
                    static_cast<std::uint8_t>(rgb[index][1] * f), static_cast<std::uint8_t>(rgb[index][2] * f), a);
            }
            std::memcpy(out + 2 * std::size_t(x), &pixel, 2);
        }
    }
    return picture;
}

} // namespace tessaly
