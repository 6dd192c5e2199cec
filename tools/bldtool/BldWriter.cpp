/*
 * Turns a building description into the bytes of an art file, in which fixed-width numbers are
 * big-endian. The write method drives the rest: it encodes a header and a picture part, compresses
 * the header and any paletted block with zlib, and puts the stored length in front of both. The
 * put helpers append to one growing buffer and cut a value down to its field, so range checks run
 * ahead of them. Offset fields start as zeros and are patched once the position they name is
 * known. A failed check ends the encoding, and the caller gets the error instead of partial bytes.
 */
#include "BldWriter.h"

#include <string>

#include <zlib.h>

namespace tessaly::bldtool {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Both bounds are inclusive. The value is taken as a long so that int fields and container sizes
// can share the check, and a default Status means success.
Status inRange(long value, long low, long high, const char* what)
{
    if (value < low || value > high)
        return Status::failure(std::string(what) + " " + std::to_string(value) + " does not fit its field");
    return {};
}

// Returns from the enclosing function on failure, so it only works where the return type is
// Result<Bytes>. The do/while wrapper makes it a single statement, which keeps it usable under an
// if without braces.
#define WRITER_TRY(expr)                                                                                               \
    do {                                                                                                               \
        if (Status s_ = (expr); !s_)                                                                                   \
            return Result<Bytes>::failure(s_.error());                                                                 \
    } while (0)

// The length prefix counts bytes, not characters, and no terminator follows the text.
void putString(Bytes& out, const std::string& text)
{
    BldWriter::putU16(out, int(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// One frame's runs: rows with something to draw are grouped into blocks of consecutive rows.
// `take(x, y)` says whether a pixel belongs to the frame; `emit` writes one pixel's bytes.
template <class Take, class Emit> void putRuns(Bytes& out, int width, int height, Take take, Emit emit)
{
    // Runs are collected before anything is written because the counts of blocks and runs precede
    // their contents. A row 10 pixels wide with pixels 2 to 4 and 7 taken gives the pairs (2, 3)
    // and (7, 1).
    std::vector<std::vector<std::pair<int, int>>> spans(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width;) {
            if (!take(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < width && take(end, y))
                ++end;
            spans[std::size_t(y)].push_back({ x, end - x });
            x = end;
        }
    }
    std::vector<std::pair<int, int>> blocks; // first row, row count
    for (int y = 0; y < height;) {
        if (spans[std::size_t(y)].empty()) {
            ++y;
            continue;
        }
        // The row at y is known to have runs, so the block holds at least one row and the loop
        // moves forward. Rows 3, 4 and 8 with content give the blocks (3, 2) and (8, 1).
        int end = y;
        while (end < height && !spans[std::size_t(end)].empty())
            ++end;
        blocks.push_back({ y, end - y });
        y = end;
    }
    // A frame with nothing to draw still writes its block count, which is the single byte 0x80.
    BldWriter::putPackedInt(out, int(blocks.size()));
    for (auto [first, count] : blocks) {
        BldWriter::putPackedInt(out, first);
        BldWriter::putPackedInt(out, count);
        for (int y = first; y < first + count; ++y) {
            BldWriter::putPackedInt(out, int(spans[std::size_t(y)].size()));
            for (auto [x, length] : spans[std::size_t(y)]) {
                BldWriter::putPackedInt(out, x);
                BldWriter::putPackedInt(out, length);
                for (int i = 0; i < length; ++i)
                    emit(out, x + i, y);
            }
        }
    }
}

} // namespace

// Writes one or two bytes, with the high bit of the first byte marking the one-byte form. The
// two-byte form has the low seven bits first: 5 becomes 0x85, and 300 becomes 0x2C 0x02. Two bytes
// hold 14 bits, so values must lie between 0 and 16383.
void BldWriter::putPackedInt(Bytes& out, int value)
{
    if (value < 128) {
        out.push_back(std::uint8_t(0x80 | value));
    } else {
        out.push_back(std::uint8_t(value & 0x7F));
        out.push_back(std::uint8_t((value >> 7) & 0x7F));
    }
}

// Keeps the low 16 bits, so signed fields come out in two's complement: -1 is written as 0xFF
// 0xFF.
void BldWriter::putU16(Bytes& out, int value)
{
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value));
}

void BldWriter::putU32(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(value >> shift));
}

// Overwrites four bytes that are already in the buffer and does not grow it, so the field must
// have been reserved with putU32 before.
void BldWriter::setU32(Bytes& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + std::size_t(i)] = std::uint8_t(value >> (24 - 8 * i));
}

Bytes BldWriter::deflate(const Bytes& bytes)
{
    // compressBound gives the largest size the compressed data can reach. compress2 then replaces
    // size with the length really used, and the buffer is cut to it.
    uLongf size = compressBound(uLong(bytes.size()));
    Bytes out(size);
    compress2(out.data(), &size, bytes.data(), uLong(bytes.size()), 9);
    out.resize(size);
    return out;
}

// The version selects the layout: version 5 has one-byte counts and frame numbers, the others
// two-byte ones, and version 8 has one extra zero byte after the flags. Each value is checked
// before it is written, and a failure drops all bytes gathered so far.
Result<Bytes> BldWriter::encodeHeader(const BldHeaderDesc& header, int version, bool storedIndices)
{
    const bool v5 = version == 5;
    const bool v8 = version == 8;
    Bytes out;
    WRITER_TRY(inRange(header.buildingHeight, 0, 65535, "buildingHeight"));
    WRITER_TRY(inRange(header.tileWidth, 0, 255, "tileWidth"));
    WRITER_TRY(inRange(header.tileHeight, 0, 255, "tileHeight"));
    WRITER_TRY(inRange(header.rpX, -32768, 32767, "rpX"));
    WRITER_TRY(inRange(header.rpY, -32768, 32767, "rpY"));
    WRITER_TRY(inRange(header.flags, 0, 255, "flags"));
    putU16(out, header.buildingHeight);
    putU8(out, header.tileWidth);
    putU8(out, header.tileHeight);
    putU16(out, header.rpX);
    putU16(out, header.rpY);
    putU8(out, header.flags);
    if (v8)
        putU8(out, 0);
    WRITER_TRY(inRange(long(header.rects.size()), 0, v5 ? 255 : 65535, "rect count"));
    if (v5)
        putU8(out, int(header.rects.size()));
    else
        putU16(out, int(header.rects.size()));
    for (const BldRectDesc& r : header.rects) {
        WRITER_TRY(inRange(r.x, -32768, 32767, "rect x"));
        WRITER_TRY(inRange(r.y, -32768, 32767, "rect y"));
        WRITER_TRY(inRange(r.w, 0, 65535, "rect w"));
        WRITER_TRY(inRange(r.h, 0, 65535, "rect h"));
        WRITER_TRY(inRange(r.oX, -32768, 32767, "rect oX"));
        WRITER_TRY(inRange(r.oY, -32768, 32767, "rect oY"));
        WRITER_TRY(inRange(r.sheet, 0, 255, "rect sheet"));
        putU16(out, r.x);
        putU16(out, r.y);
        putU16(out, r.w);
        putU16(out, r.h);
        putU16(out, r.oX);
        putU16(out, r.oY);
        putU8(out, r.alpha ? 1 : 0);
        // Version 5 gets a zero here whatever the description says, though the sheet number has
        // still passed the range check above.
        putU8(out, v5 ? 0 : r.sheet);
    }

    WRITER_TRY(inRange(long(header.states.size()), 0, 255, "state count"));
    putU8(out, int(header.states.size()));
    for (const BldStateDesc& s : header.states) {
        putString(out, s.key);
        if (v5) {
            WRITER_TRY(inRange(s.baseFrame, 0, 255, "baseFrame"));
            putU8(out, s.baseFrame);
        } else {
            // Outside version 5, frame numbers are stored one lower unless the description already
            // holds stored values or the version is 8. A baseFrame of 1 is therefore stored as 0,
            // and 0 as -1.
            const int stored = storedIndices || v8 ? s.baseFrame : s.baseFrame - 1;
            WRITER_TRY(inRange(stored, -32768, 32767, "baseFrame"));
            putU16(out, stored);
        }
        WRITER_TRY(inRange(long(s.animations.size()), 0, 255, "state animation count"));
        putU8(out, int(s.animations.size()));
        for (int a : s.animations) {
            WRITER_TRY(inRange(a, 0, 255, "state animation index"));
            putU8(out, a);
        }
    }

    WRITER_TRY(inRange(long(header.animations.size()), 0, 255, "animation count"));
    putU8(out, int(header.animations.size()));
    for (const BldAnimationDesc& a : header.animations) {
        putString(out, a.key);
        WRITER_TRY(inRange(long(a.frames.size()), 0, v5 ? 255 : 65535, "frame count"));
        if (v5)
            putU8(out, int(a.frames.size()));
        else
            putU16(out, int(a.frames.size()));
        for (const BldFrameDesc& f : a.frames) {
            if (v5) {
                WRITER_TRY(inRange(f.frame, 0, 255, "frame"));
                putU8(out, f.frame);
            } else {
                const int stored = storedIndices || v8 ? f.frame : f.frame - 1;
                // The range admits -1 as well as the full unsigned range, because frame 0 becomes
                // -1 after the shift. The mask below turns it into 0xFFFF, the same bytes as a
                // stored 65535.
                WRITER_TRY(inRange(stored, -1, 65535, "frame"));
                putU16(out, stored & 0xFFFF);
            }
            WRITER_TRY(inRange(f.durationMs, -32768, 32767, "duration"));
            putU16(out, f.durationMs);
        }
    }
    return out;
}

// Lays out a fixed part, the frame offset table, 256 RGB palette entries and then the runs of each
// frame. Offsets count from the first byte of the uncompressed block. With two frames the palette
// starts at 16 + 2 * 4 = 24 and frame 0 at 24 + 768 = 792.
Result<Bytes> BldWriter::encodePalettedBlock(const BldPalettedDesc& paletted, int ibits)
{
    if (paletted.frames.empty())
        return Result<Bytes>::failure("paletted art needs at least one frame");
    const Picture& first = paletted.frames.front();
    const int width = int(first.width);
    const int height = int(first.height);
    // 16383 is the largest number putPackedInt can write, and run positions, run lengths and row
    // numbers all go through it.
    WRITER_TRY(inRange(width, 1, 16383, "frame width"));
    WRITER_TRY(inRange(height, 1, 16383, "frame height"));
    WRITER_TRY(inRange(long(paletted.frames.size()), 1, 32767, "frame count"));
    for (const Picture& p : paletted.frames)
        if (p.width != first.width || p.height != first.height)
            return Result<Bytes>::failure("every paletted frame must have the size of frame 0");

    std::vector<const Picture*> pictures;
    for (const Picture& p : paletted.frames)
        pictures.push_back(&p);
    // One palette is built from all frames together, so an index means the same colour in each of
    // them.
    const Palette palette(pictures);
    // This bit decides whether frame 0 gets a second list of runs: 15 has it set, 11 and 3 do not.
    const bool alphaData = (ibits & 4) != 0;

    // Index grids; with alpha data, frame 0's partly transparent pixels go to the alpha runs.
    auto indexAt = [&](const Picture& p, int x, int y, bool partialIsOpaque) -> std::uint8_t {
        // Index 0 means transparent. When partial pixels count as opaque, alpha 128 and above gets
        // a colour index and anything lower becomes 0, so alpha 200 is kept and 100 is dropped.
        // Otherwise only alpha 255 gets a colour index.
        const Colour c = p.at(std::uint32_t(x), std::uint32_t(y));
        if (c[3] == 0 || (!partialIsOpaque && c[3] < 255))
            return 0;
        return partialIsOpaque && c[3] < 128 ? 0 : palette.indexOf(c);
    };
    std::vector<std::vector<std::uint8_t>> grids;
    for (std::size_t f = 0; f < paletted.frames.size(); ++f) {
        std::vector<std::uint8_t> grid(std::size_t(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                grid[std::size_t(y) * width + x] = indexAt(paletted.frames[f], x, y, !(alphaData && f == 0));
        grids.push_back(std::move(grid));
    }

    Bytes out = { 'P', 'A', 'L', '7' };
    putU16(out, width);
    putU16(out, height);
    putU16(out, ibits);
    const std::size_t paletteOffsetAt = out.size();
    putU32(out, 0);
    putU16(out, int(paletted.frames.size()));
    const std::size_t offsetsAt = out.size();
    for (std::size_t f = 0; f < paletted.frames.size(); ++f)
        putU32(out, 0);
    setU32(out, paletteOffsetAt, std::uint32_t(out.size()));
    for (const Colour& c : palette.entries()) {
        out.push_back(c[0]);
        out.push_back(c[1]);
        out.push_back(c[2]);
    }

    for (std::size_t f = 0; f < grids.size(); ++f) {
        setU32(out, offsetsAt + 4 * f, std::uint32_t(out.size()));
        const auto& grid = grids[f];
        auto cell = [&](int x, int y) { return std::size_t(y) * width + x; };
        if (f == 0) {
            putRuns(
                out, width, height, [&](int x, int y) { return grid[cell(x, y)] != 0; },
                [&](Bytes& o, int x, int y) { o.push_back(grid[cell(x, y)]); });
            // The second list follows the solid runs directly and has no offset of its own. It
            // carries two bytes per pixel, index and alpha, and is written even when no pixel is
            // partly transparent, as a zero block count.
            if (alphaData) {
                const Picture& p = paletted.frames.front();
                auto partial = [&](int x, int y) {
                    const std::uint8_t a = p.at(std::uint32_t(x), std::uint32_t(y))[3];
                    return a > 0 && a < 255;
                };
                putRuns(out, width, height, partial, [&](Bytes& o, int x, int y) {
                    const Colour c = p.at(std::uint32_t(x), std::uint32_t(y));
                    o.push_back(palette.indexOf(c));
                    o.push_back(c[3]);
                });
            }
        } else {
            // A later frame holds the pixels whose colour differs from frame 0's picture.
            const Picture& picture = paletted.frames[f];
            const Picture& first = paletted.frames.front();
            putRuns(
                out, width, height,
                [&](int x, int y) {
                    // The comparison covers all four channels, so a change in alpha alone counts
                    // as a difference. Unlike the solid runs of frame 0, these runs can carry
                    // index 0, where a pixel has become transparent. A frame equal to frame 0
                    // writes only a zero block count.
                    return picture.at(std::uint32_t(x), std::uint32_t(y))
                        != first.at(std::uint32_t(x), std::uint32_t(y));
                },
                [&](Bytes& o, int x, int y) { o.push_back(grid[cell(x, y)]); });
        }
    }
    // The zeros come after the last frame's runs, and no offset points at them.
    out.insert(out.end(), paletted.padding, 0);
    return out;
}

// The formats differ in what survives: PNG keeps all colours and the full alpha, while GIF is
// limited to a palette and to pixels that are either opaque or transparent.
Result<Bytes> BldWriter::encodeSheet(const BldDescription& description)
{
    if (description.sheetFormat == SheetFormat::Png)
        return description.sheet.encodePNG();
    return description.sheet.encodeGIF();
}

// A stateless file holds one header and one picture part in sequence. A stateful file holds a
// table of offsets and then one record per state, each with its own header and paletted block.
Result<Bytes> BldWriter::write(const BldDescription& d)
{
    WRITER_TRY(inRange(d.version, 0, 255, "version"));
    Bytes out = { 's', 'c', std::uint8_t(d.version), std::uint8_t(d.stateful ? 1 : 0) };
    if (!d.stateful) {
        auto header = encodeHeader(d.header, d.version, d.storedIndices);
        if (!header)
            return header;
        const Bytes packedHeader = deflate(*header);
        putU32(out, std::uint32_t(packedHeader.size()));
        out.insert(out.end(), packedHeader.begin(), packedHeader.end());
        putU8(out, 1);
        Bytes sheet;
        if (d.version == 7) {
            // A negative ibits means that the description gave none. The default 3 leaves out the
            // alpha runs.
            auto block = encodePalettedBlock(d.paletted, d.paletted.ibits >= 0 ? d.paletted.ibits : 3);
            if (!block)
                return block;
            sheet = deflate(*block);
        } else {
            auto encoded = encodeSheet(d);
            if (!encoded)
                return encoded;
            sheet = std::move(encoded.value());
        }
        putU32(out, std::uint32_t(sheet.size()));
        out.insert(out.end(), sheet.begin(), sheet.end());
        return out;
    }

    WRITER_TRY(inRange(long(d.stateArt.size()), 0, 65535, "state count"));
    putU16(out, int(d.stateArt.size()));
    // Record positions depend on the compressed sizes of the records before them, so the table is
    // reserved now and filled in the loop. Offsets count from the start of the file: with two
    // states the first record is at 4 + 2 + 8 = 14.
    const std::size_t offsetsAt = out.size();
    for (std::size_t i = 0; i < d.stateArt.size(); ++i)
        putU32(out, 0);
    for (std::size_t i = 0; i < d.stateArt.size(); ++i) {
        const BldStateArtDesc& art = d.stateArt[i];
        setU32(out, offsetsAt + 4 * i, std::uint32_t(out.size()));
        out.insert(out.end(), { 'S', 'T', 'A', 'T' });
        // State records use the version 7 header layout whatever version the description names, so
        // their counts are two bytes wide and frame numbers are shifted unless storedIndices is
        // set.
        auto header = encodeHeader(art.header, 7, d.storedIndices);
        if (!header)
            return header;
        const Bytes packedHeader = deflate(*header);
        putU32(out, std::uint32_t(packedHeader.size()));
        out.insert(out.end(), packedHeader.begin(), packedHeader.end());
        putU8(out, 0);
        // An explicit ibits wins over the alpha setting. Without one, alpha picks 15, which makes
        // encodePalettedBlock add the alpha runs, and no alpha picks 11, which does not.
        const int ibits = art.paletted.ibits >= 0 ? art.paletted.ibits : art.paletted.alpha ? 15 : 11;
        auto block = encodePalettedBlock(art.paletted, ibits);
        if (!block)
            return block;
        const Bytes packedBlock = deflate(*block);
        putU32(out, std::uint32_t(packedBlock.size()));
        out.insert(out.end(), packedBlock.begin(), packedBlock.end());
    }
    return out;
}

} // namespace tessaly::bldtool
