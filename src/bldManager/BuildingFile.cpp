// Reading a building-art file: the two bodies, the headers of versions 5 to 8, and the checks that
// make every index and extent the file carries safe to use.

#include "bldManager/BuildingFile.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cmath>

namespace tessaly {

namespace {

// These settings are shared by the whole process and are atomics, so they can be changed while
// another thread loads a file. read() copies the frame limit and the scale into the object once,
// so one file uses the same values from its first header to its last, and a later change leaves
// loaded files alone. A frame limit of zero or less means no limit.
std::atomic<int> g_maxFramesPerAnimations { -1 };
std::atomic<int> g_scale { 1 };
std::atomic<std::uint64_t> g_inflateBudget { BuildingFile::kMaxInflatedBytesPerFile };
std::atomic<std::int64_t> g_precomposeSteps { BuildingFile::kMaxPrecomposeSteps };

constexpr const char* kExemptFile = "time_machine.bld";
constexpr int kStatelessIbits = 3;
constexpr int kStatefulIbits = 11;

// Header layouts: version 5; versions 6 and 7; version 8.
enum Layout { kLayout5 = 5, kLayout6 = 6, kLayout8 = 8 };

// Only a forward slash separates components. "art/town/a.bld" gives "a.bld", and a path without a
// slash comes back whole.
std::string lastPathComponent(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first because this form of std::equal takes no end for b and would
    // read past a shorter one. The casts to unsigned char are needed because std::tolower is
    // undefined for negative values other than EOF, which a plain char may hold.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Reads one field; on failure names the field and the bound it broke.
template <class T, class F> Status field(F&& read, T& out, const char* name)
{
    auto r = read();
    if (!r)
        return Status::failure(std::string(name) + ": " + r.error());
    // The output is written only after a successful read, so a failed read leaves the caller's
    // variable as it was.
    out = static_cast<T>(*r);
    return {};
}

// A string is stored as a two-byte length followed by that many raw bytes, with no terminator and
// no check of the encoding.
Result<std::string> readString(ByteArray& bytes)
{
    auto length = bytes.readUnsignedShort();
    if (!length)
        return Result<std::string>::failure(length.error());
    auto text = bytes.readBytes(*length);
    if (!text)
        return Result<std::string>::failure(text.error());
    return std::string(text->begin(), text->end());
}

// Converting a double that does not fit an int is undefined behaviour, so the value is pinned to
// the int range first. Values inside the range lose their fraction toward zero.
int clampToInt(double v)
{
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

} // namespace

// Returns the failed Status of a step, so each step of the reader reads as one line.
#define BLD_TRY(expr)                                                                                                  \
    do {                                                                                                               \
        if (Status s_ = (expr); !s_)                                                                                   \
            return s_;                                                                                                 \
    } while (0)

void BuildingFile::setLoadLimits(std::uint64_t inflatedBytes, std::int64_t precomposeSteps)
{
    // Callers can lower the limits but not raise them past the constants. The budget is unsigned
    // and needs only an upper bound, while a negative step count becomes 0.
    g_inflateBudget = std::min(inflatedBytes, kMaxInflatedBytesPerFile);
    g_precomposeSteps = std::clamp<std::int64_t>(precomposeSteps, 0, kMaxPrecomposeSteps);
}

std::int64_t BuildingFile::precomposeStepLimit()
{
    return g_precomposeSteps;
}

void BuildingFile::setMaxFramesPerAnimations(int limit)
{
    g_maxFramesPerAnimations = limit;
}

Status BuildingFile::setScale(int factor)
{
    // Every rect coordinate is divided by this factor, so zero must never be stored. A refused
    // value leaves the previous scale in force.
    if (factor < 1)
        return Status::failure("scale >= 1");
    g_scale = factor;
    return {};
}

int BuildingFile::maxFramesPerAnimations()
{
    return g_maxFramesPerAnimations;
}
int BuildingFile::scale()
{
    return g_scale;
}

Result<std::unique_ptr<BuildingFile>> BuildingFile::load(
    std::string path, const std::uint8_t* data, std::size_t size, LoadCost* cost)
{
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<BuildingFile> file(new BuildingFile());
    file->m_path = std::move(path);
    const Status status = file->read(data, size);
    // The cost is filled in before the status is looked at, so a refused file still reports what
    // it consumed up to the point of failure.
    if (cost) {
        cost->inflatedBytes = file->m_inflated;
        cost->runBytesWalked = file->runBytesWalked();
    }
    if (!status)
        return Result<std::unique_ptr<BuildingFile>>::failure(file->m_path + ": " + status.error());
    return file;
}

std::uint64_t BuildingFile::runBytesWalked() const
{
    // Blocks that have been released can no longer be asked, so their share is carried in
    // m_walkedBeforeRelease and added to that of the blocks still held.
    std::uint64_t walked = m_walkedBeforeRelease;
    for (const PalettedBlock& block : m_blocks)
        walked += block.walkedBytes();
    return walked;
}

// Every block of the file draws on one budget, so many blocks cannot together hold more than one may.
Status BuildingFile::inflate(ByteArray& block, const std::string& what)
{
    // The budget is read once, so the remainder, the comparison and the message agree even if the
    // setting changes meanwhile. Taking the minimum keeps the unsigned subtraction from wrapping
    // when the budget was lowered below what the file has already used. With a budget of 1000 and
    // 700 bytes used, this block may inflate to 300.
    const std::uint64_t budget = g_inflateBudget;
    const std::uint64_t left = budget - std::min(m_inflated, budget);
    const int result = block.uncompress(static_cast<std::size_t>(left));
    if (result == ByteArray::kInflatedPastLimit) {
        // The whole budget counts as spent, which is the figure load() then reports as the cost of
        // this file.
        m_inflated = budget;
        return Status::failure(what + " inflates past the file's limit of " + std::to_string(budget) + " bytes");
    }
    if (result != 0)
        return Status::failure(what + " does not inflate");
    m_inflated += block.length();
    return {};
}

// The prefix in `which` names the state in error messages and is empty for stateless files. The
// bytes are moved in and inflated in place, and the parsed block then takes them over without
// another copy.
Result<PalettedBlock> BuildingFile::readPalettedBlock(std::vector<std::uint8_t> compressed, const std::string& which)
{
    ByteArray blockBytes(std::move(compressed));
    if (Status s = inflate(blockBytes, which + "paletted block"); !s)
        return Result<PalettedBlock>::failure(s.error());
    if (blockBytes.length() == 0)
        return Result<PalettedBlock>::failure(which + "paletted block is empty");
    auto block = PalettedBlock::parse(std::move(blockBytes));
    if (!block)
        return Result<PalettedBlock>::failure(which + block.error());
    return block;
}

// What the headers alone can show wrong, checked before any picture block is inflated.
Status BuildingFile::checkHeader(std::size_t blockCount) const
{
    if (m_rects.empty())
        return Status::failure("file has no base rect");
    // One stateful header may list several states, so the states can outnumber the blocks. With
    // two offsets whose headers add up to three states, states 0 and 1 have blocks and the file is
    // refused over state 2.
    if (m_stateful && m_states.size() > blockCount)
        return Status::failure("state " + std::to_string(blockCount) + " has no paletted block");
    return {};
}

// The steps depend on each other: limits and scale are set before any header is parsed, the
// preamble picks the stateless or stateful reader, and validate() runs once rects, states,
// animations and pictures are all in place. The first failure ends the load.
Status BuildingFile::read(const std::uint8_t* data, std::size_t size)
{
    m_size = 0;
    _maxFramesPerAnimation = g_maxFramesPerAnimations;
    _maxFrameRatePerAnimation = kMaxFrameRate;
    m_scale = g_scale;
    // This one file is matched by name, in any letter case, and loads with neither a frame limit
    // nor a frame-rate cap.
    if (equalsIgnoringCase(lastPathComponent(m_path), kExemptFile)) {
        _maxFramesPerAnimation = -1;
        _maxFrameRatePerAnimation = -1;
    }
    // At least five bytes are present after this test, which is why the four preamble bytes below
    // can be dereferenced without checking each result.
    if (!data || size <= 4)
        return Status::failure("file is too short");
    // Offsets and lengths inside the file are 32-bit, so every position has to fit in that range.
    if (size > UINT32_MAX)
        return Status::failure("file is too large");

    ByteArray file(data, size);
    if (*file.readUnsignedByte() != 's')
        return Status::failure("byte == 115");
    if (*file.readUnsignedByte() != 'c')
        return Status::failure("byte == 99");
    m_version = *file.readUnsignedByte();
    m_stateful = *file.readUnsignedByte() == 1;
    if (m_version < 5 || m_version > 8)
        return Status::failure("unsupported version " + std::to_string(m_version));
    // Stateful art is always palette frames; another version could never be drawn.
    if (m_stateful && m_version != 7)
        return Status::failure("stateful file of version " + std::to_string(m_version));

    BLD_TRY(m_stateful ? prepareStatefulBLD(file) : prepareStatelessBLD(file));

    // The size is counted while the sheets and blocks are still held, because OptimizeForMemory()
    // may replace them with composed pictures. The first factor is widened so that the product is
    // computed in size_t.
    for (const BitmapData& sheet : m_sheets)
        m_size += std::size_t(sheet.width) * sheet.height * sheet.bytesPerPixel;
    for (const PalettedBlock& block : m_blocks)
        m_size += block.length();

    BLD_TRY(validate());
    // This comes last so that only a file whose indices and extents passed validate() is ever
    // composed.
    OptimizeForMemory();
    return {};
}

// After the preamble come a header length, the compressed header, a marker byte that must be 1, a
// sheet length and the sheet. In version 7 the sheet bytes hold a compressed paletted block, in
// the others an encoded bitmap.
Status BuildingFile::prepareStatelessBLD(ByteArray& file)
{
    std::uint32_t headerLength = 0;
    BLD_TRY(field([&] { return file.readUnsignedInt(); }, headerLength, "headerLength"));
    auto headerBytes = file.readBytes(headerLength);
    if (!headerBytes)
        return Status::failure("header block: " + headerBytes.error());
    ByteArray header(std::move(headerBytes.value()));
    const int layout = m_version == 8 ? kLayout8 : m_version == 5 ? kLayout5 : kLayout6;
    BLD_TRY(unpackHeader(header, layout, false));

    int marker = 0;
    BLD_TRY(field([&] { return file.readUnsignedByte(); }, marker, "marker"));
    if (marker != 1)
        return Status::failure("byte == 1");
    std::uint32_t sheetLength = 0;
    BLD_TRY(field([&] { return file.readUnsignedInt(); }, sheetLength, "sheetLength"));
    auto sheet = file.readBytes(sheetLength);
    if (!sheet)
        return Status::failure("sheet: " + sheet.error());

    BLD_TRY(checkHeader(1));
    if (m_version != 7) {
        auto bitmap = BitmapData::decode(2, sheet->data(), sheet->size(), false);
        if (!bitmap)
            return Status::failure("sheet: " + bitmap.error());
        // The sheet shrinks by the same factor that readRect() already applied to the rects. Both
        // must use m_scale, or the rects would cut the wrong pixels.
        if (m_scale >= 2)
            bitmap->downscale(m_scale);
        m_sheets.push_back(std::move(bitmap.value()));
        return {};
    }

    auto block = readPalettedBlock(std::move(sheet.value()), "");
    if (!block)
        return Status::failure(block.error());
    // This is set even if the block is then dropped. blockFor() answers null for the empty list,
    // and validate() accepts a version 7 file without blocks.
    m_ibits = kStatelessIbits;
    // Only a block marked 3 belongs to a stateless file; another is dropped and the file has no picture.
    if (block->ibits() != kStatelessIbits)
        return {};
    m_blocks.push_back(std::move(block.value()));
    return {};
}

// A table of offsets, counted from the start of the file, leads to one record per state. Each
// record has four bytes that are skipped, a header length, the compressed header, one more byte, a
// block length and the compressed block. The first pass reads the headers and notes where each one
// ends, and the second returns there for the blocks.
Status BuildingFile::prepareStatefulBLD(ByteArray& file)
{
    BLD_TRY(file.setPosition(4));
    int stateCount = 0;
    BLD_TRY(field([&] { return file.readUnsignedShort(); }, stateCount, "stateCount"));
    m_ibits = kStatefulIbits;
    // A file of no states is well formed: it simply has nothing to draw.
    if (stateCount == 0)
        return {};
    if (stateCount > kMaxStatefulStates)
        return Status::failure("stateful file has " + std::to_string(stateCount) + " states, at most 5");
    std::vector<std::uint32_t> offsets(static_cast<std::size_t>(stateCount));
    for (auto& offset : offsets)
        BLD_TRY(field([&] { return file.readUnsignedInt(); }, offset, "stateOffset"));

    // Every header first: a file whose headers fail inflates none of its picture blocks.
    std::vector<std::uint32_t> blockAt(offsets.size());
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const std::string which = "state " + std::to_string(i) + ": ";
        const std::uint32_t offset = offsets[i];
        // The first comparison keeps the subtraction from wrapping. The second guarantees bytes
        // beyond the four skipped ones, so offset + 4 still lies inside the file and cannot
        // overflow.
        if (offset >= file.length() || file.length() - offset <= 4)
            return Status::failure(which + "offset " + std::to_string(offset) + " is outside the file");
        BLD_TRY(file.setPosition(offset + 4));
        std::uint32_t headerLength = 0;
        BLD_TRY(field([&] { return file.readUnsignedInt(); }, headerLength, "headerLength"));
        auto headerBytes = file.readBytes(headerLength);
        if (!headerBytes)
            return Status::failure(which + "header block: " + headerBytes.error());
        ByteArray header(std::move(headerBytes.value()));
        if (auto s = unpackHeader(header, kLayout6, true); !s)
            return Status::failure(which + s.error());
        blockAt[i] = file.position();
        // Each header overwrites m_rpX and m_rpY, so the pair is saved per state here, before the
        // next header replaces it.
        m_registrations[static_cast<int>(i)] = { m_rpX, m_rpY };
    }
    BLD_TRY(checkHeader(offsets.size()));

    // Then each distinct block once: states whose offsets repeat share it.
    std::map<std::uint32_t, std::size_t> blockByOffset;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const std::string which = "state " + std::to_string(i) + ": ";
        // Offsets 40, 900 and 40 give two blocks and m_blockOfState { 0, 1, 0 }. The shared block
        // is inflated and charged to the budget once, although the header at a repeated offset was
        // unpacked for each state.
        if (auto known = blockByOffset.find(offsets[i]); known != blockByOffset.end()) {
            m_blockOfState.push_back(known->second);
            continue;
        }
        // The negation tests whether the byte could be read, not its value, so any byte is
        // accepted here.
        if (!file.setPosition(blockAt[i]) || !file.readUnsignedByte())
            return Status::failure(which + "block is missing");
        std::uint32_t blockLength = 0;
        BLD_TRY(field([&] { return file.readUnsignedInt(); }, blockLength, "blockLength"));
        if (blockLength == 0)
            return Status::failure(which + "block is empty");
        auto compressed = file.readBytes(blockLength);
        if (!compressed)
            return Status::failure(which + "block: " + compressed.error());
        auto block = readPalettedBlock(std::move(compressed.value()), which);
        if (!block)
            return Status::failure(block.error());
        blockByOffset.emplace(offsets[i], m_blocks.size());
        // The index is the size before the push below, so the block must be appended after both
        // tables are updated.
        m_blockOfState.push_back(m_blocks.size());
        m_blocks.push_back(std::move(block.value()));
    }
    return {};
}

// The fields follow one another without tags, so every read must happen in this order, even for
// values nobody uses. Rects come before animations because readAnimation() clamps frames to the
// rect count, and the flags come before both because they can lift the frame limit.
Status BuildingFile::unpackHeader(ByteArray& block, int layout, bool stateful)
{
    _minFrameDurationInMS = kMinFrameDurationStart;
    BLD_TRY(inflate(block, "header block"));

    BLD_TRY(field([&] { return block.readUnsignedShort(); }, m_buildingHeight, "buildingHeight"));
    BLD_TRY(field([&] { return block.readUnsignedByte(); }, m_tileWidth, "tileWidth"));
    BLD_TRY(field([&] { return block.readUnsignedByte(); }, m_tileHeight, "tileHeight"));
    BLD_TRY(field([&] { return block.readShort(); }, m_rpX, "rpX"));
    BLD_TRY(field([&] { return block.readShort(); }, m_rpY, "rpY"));
    BLD_TRY(field([&] { return block.readUnsignedByte(); }, m_flags, "flags"));
    if (layout == kLayout8) {
        int reserved = 0;
        BLD_TRY(field([&] { return block.readUnsignedByte(); }, reserved, "reserved"));
    }
    // Flags 2 lift the frame limit for the whole file (versions 6 and 7 only).
    if (layout == kLayout6 && m_flags == 2)
        _maxFramesPerAnimation = -1;

    int rectCount = 0;
    if (layout == kLayout5)
        BLD_TRY(field([&] { return block.readUnsignedByte(); }, rectCount, "rectCount"));
    else
        BLD_TRY(field([&] { return block.readUnsignedShort(); }, rectCount, "rectCount"));
    // Each state's header brings its own rects, and its frames are clamped against those alone, so
    // the previous state's are dropped. States and animations, in contrast, accumulate over all
    // headers.
    if (stateful)
        m_rects.clear();
    for (int i = 0; i < rectCount; ++i)
        BLD_TRY(readRect(block, layout));

    int stateCount = 0;
    BLD_TRY(field([&] { return block.readUnsignedByte(); }, stateCount, "stateCount"));
    if (!stateful)
        m_animationBase = 0;
    int lastStateAnimations = 0;
    for (int i = 0; i < stateCount; ++i) {
        BLD_TRY(readState(block, layout, stateful));
        lastStateAnimations = static_cast<int>(m_states.back().animations.size());
    }

    int animationCount = 0;
    BLD_TRY(field([&] { return block.readUnsignedByte(); }, animationCount, "animationCount"));
    for (int i = 0; i < animationCount; ++i)
        BLD_TRY(readAnimation(block, layout));

    // Animation indices in a stateful header start again at 0, while m_animations is one list for
    // the file. If the last state read here lists 2 animations, index 0 in the next header becomes
    // 2.
    if (stateful)
        m_animationBase += lastStateAnimations;
    return {};
}

Status BuildingFile::readRect(ByteArray& header, int layout)
{
    int x = 0, y = 0, w = 0, h = 0, oX = 0, oY = 0, alpha = 0, last = 0;
    BLD_TRY(field([&] { return header.readShort(); }, x, "rect x"));
    BLD_TRY(field([&] { return header.readShort(); }, y, "rect y"));
    BLD_TRY(field([&] { return header.readUnsignedShort(); }, w, "rect w"));
    BLD_TRY(field([&] { return header.readUnsignedShort(); }, h, "rect h"));
    BLD_TRY(field([&] { return header.readShort(); }, oX, "rect oX"));
    BLD_TRY(field([&] { return header.readShort(); }, oY, "rect oY"));
    BLD_TRY(field([&] { return header.readUnsignedByte(); }, alpha, "rect alpha"));
    BLD_TRY(field([&] { return header.readUnsignedByte(); }, last, "rect sheet"));
    Rect rect;
    // Integer division drops the fraction toward zero. At scale 2 a rect with x 5 and w 7 becomes
    // x 2 and w 3, ending at 5, and an offset of -3 becomes -1. The reduced values are the ones
    // checkRect() tests.
    rect.x = x / m_scale;
    rect.y = y / m_scale;
    rect.w = w / m_scale;
    rect.h = h / m_scale;
    rect.oX = oX / m_scale;
    rect.oY = oY / m_scale;
    rect.alpha = alpha != 0;
    // Version 5 files have the byte too, and it has to be consumed, but their rects always use
    // sheet 0.
    rect.sheet = layout == kLayout5 ? 0 : last;
    m_rects.push_back(rect);
    return {};
}

Status BuildingFile::readState(ByteArray& header, int layout, bool stateful)
{
    State state;
    auto key = readString(header);
    if (!key)
        return Status::failure("state key: " + key.error());
    state.key = std::move(key.value());
    if (layout == kLayout5) {
        int base = 0;
        BLD_TRY(field([&] { return header.readUnsignedByte(); }, base, "baseFrame"));
        // In version 5 the byte 255 stands for no base frame and becomes 0, which draws the base
        // picture alone.
        state.baseFrame = base == 255 ? 0 : base;
    } else {
        int base = 0;
        BLD_TRY(field([&] { return header.readShort(); }, base, "baseFrame"));
        // Versions 6 and 7 store the frame one lower than the index used in memory, so -1 becomes
        // 0 and 2 becomes 3. Version 8 stores the index itself.
        state.baseFrame = layout == kLayout8 ? base : base + 1;
    }
    int count = 0;
    BLD_TRY(field([&] { return header.readUnsignedByte(); }, count, "state animation count"));
    for (int i = 0; i < count; ++i) {
        int index = 0;
        BLD_TRY(field([&] { return header.readUnsignedByte(); }, index, "state animation index"));
        state.animations.push_back(stateful ? index + m_animationBase : index);
    }
    if (stateful) {
        // The name of a stateful state comes from its position over all headers, and the key in
        // the file is read only to move past it. The bound protects the name table, since a single
        // header can list more states than there are names.
        const std::size_t index = m_states.size();
        if (index >= std::size(kStatefulStateNames))
            return Status::failure("stateful file has more than 5 states");
        state.key = kStatefulStateNames[index];
    }
    // When a key repeats, the later state takes over the lookup, while the earlier one remains in
    // m_states and can still be reached by index.
    m_stateIndexByKey[state.key] = static_cast<int>(m_states.size());
    m_states.push_back(std::move(state));
    return {};
}

Status BuildingFile::readAnimation(ByteArray& header, int layout)
{
    Animation animation;
    auto key = readString(header);
    if (!key)
        return Status::failure("animation key: " + key.error());
    animation.key = std::move(key.value());
    const int rectCount = static_cast<int>(m_rects.size());
    int count = 0;
    if (layout == kLayout5)
        BLD_TRY(field([&] { return header.readUnsignedByte(); }, count, "frame count"));
    else
        BLD_TRY(field([&] { return header.readUnsignedShort(); }, count, "frame count"));

    // With a frame limit, keep one frame and drop the next `skip`, over and over.
    const int limit = _maxFramesPerAnimation;
    // With a limit of 4 and 10 stored frames, skip is 10 / 4 = 2, so frames 0, 3, 6 and 9 are
    // kept. Rounding the step up this way never keeps more than the limit. Without a limit, or
    // with few enough frames, skip is 0 and every frame stays.
    const int skip = limit > 0 && limit < count ? count / limit : 0;
    for (int i = 0; i < count; ++i) {
        int frame = 0;
        int duration = 0;
        if (layout == kLayout5)
            BLD_TRY(field([&] { return header.readUnsignedByte(); }, frame, "frame"));
        else
            BLD_TRY(field([&] { return header.readUnsignedShort(); }, frame, "frame"));
        BLD_TRY(field([&] { return header.readShort(); }, duration, "duration"));
        if (layout == kLayout6) {
            // Stored frames count from the first rect after the base, hence the shift by one. Too
            // large a number falls back to the last rect instead of failing: with 4 rects, a
            // stored 2 becomes 3 and a stored 9 also becomes 3. With no rects the result is -1,
            // but checkHeader() then refuses the file.
            frame += 1;
            if (frame >= rectCount)
                frame = rectCount - 1;
        }
        // Dropped frames are skipped only after both of their fields have been read, or the reader
        // would lose its place. Their durations are not added to the total, so a thinned animation
        // also runs shorter.
        if (i % (skip + 1) != 0)
            continue;
        animation.frames.push_back(frame);
        animation.durations.push_back(duration);
        animation.totalDuration += duration;
    }

    // Cap the frame rate by stretching every duration alike.
    const int retained = static_cast<int>(animation.frames.size());
    // The rate is capped only while a frame limit is in force, so lifting that limit lifts the cap
    // too. The test for a non-zero total also guards the division below.
    if (animation.totalDuration != 0 && retained > 0 && _maxFramesPerAnimation > 0 && _maxFrameRatePerAnimation > 0) {
        const float currentFPS = retained / (static_cast<float>(animation.totalDuration) / 1000.0f);
        // The cap takes effect from one frame per second above the limit, so with a limit of 5 a
        // rate of 5.9 is left alone. Ten frames of 50 ms run at 20 per second, so the factor is 4,
        // each frame lasts 200 ms and the total grows from 500 to 2000 ms.
        if (std::isfinite(currentFPS) && currentFPS >= float(_maxFrameRatePerAnimation + 1)) {
            const float factor = currentFPS / static_cast<float>(_maxFrameRatePerAnimation);
            animation.totalDuration = 0;
            for (int& d : animation.durations) {
                d = clampToInt(double(d) * double(factor));
                // The total is summed again from the truncated durations, not scaled itself, so it
                // stays equal to their sum.
                animation.totalDuration += d;
            }
        }
    }
    // This runs after thinning and stretching, so the minimum reflects the durations actually
    // kept.
    for (int d : animation.durations)
        _minFrameDurationInMS = std::min(_minFrameDurationInMS, d);
    m_animations.push_back(std::move(animation));
    return {};
}

int BuildingFile::stateIndex(const std::string& key) const
{
    auto it = m_stateIndexByKey.find(key);
    return it == m_stateIndexByKey.end() ? -1 : it->second;
}

PalettedBlock* BuildingFile::blockFor(int state)
{
    // The cast is sound because this overload is called on a non-const object, whose blocks are
    // not const either.
    return const_cast<PalettedBlock*>(static_cast<const BuildingFile*>(this)->blockFor(state));
}

const PalettedBlock* BuildingFile::blockFor(int state) const
{
    // A stateless file has one block for all states, so the state number is not looked at. A
    // stateful file goes through m_blockOfState, and a state outside that table yields null, which
    // callers must handle.
    if (m_ibits == kStatelessIbits)
        return m_blocks.empty() ? nullptr : &m_blocks.front();
    if (m_ibits == kStatefulIbits && state >= 0 && std::size_t(state) < m_blockOfState.size()
        && m_blockOfState[std::size_t(state)] < m_blocks.size())
        return &m_blocks[m_blockOfState[std::size_t(state)]];
    return nullptr;
}

Status BuildingFile::checkRect(int index) const
{
    if (index < 0 || std::size_t(index) >= m_rects.size())
        return Status::failure("rect " + std::to_string(index) + " of " + std::to_string(m_rects.size()));
    const Rect& r = m_rects[std::size_t(index)];
    if (r.sheet < 0 || std::size_t(r.sheet) >= m_sheets.size())
        return Status::failure("rect " + std::to_string(index) + " uses missing sheet " + std::to_string(r.sheet));
    const BitmapData& sheet = m_sheets[std::size_t(r.sheet)];
    // The right and bottom edges are exclusive, so a rect may end exactly at the sheet's width or
    // height.
    if (r.x < 0 || r.y < 0 || std::int64_t(r.x) + r.w > sheet.width || std::int64_t(r.y) + r.h > sheet.height)
        return Status::failure("rect " + std::to_string(index) + " lies outside its sheet");
    // Every other rect is laid over rect 0 at oX, oY and must fit within it. On a base 100 wide,
    // oX 60 with w 40 ends at 100 and passes, while w 41 is refused.
    if (index > 0) {
        const Rect& base = m_rects.front();
        if (r.oX < 0 || r.oY < 0 || std::int64_t(r.oX) + r.w > base.w || std::int64_t(r.oY) + r.h > base.h)
            return Status::failure("rect " + std::to_string(index) + " is drawn outside the base picture");
    }
    return {};
}

Status BuildingFile::checkFrame(int state, int frame, const char* what) const
{
    // In version 7 a frame number indexes the paletted frames of the state's block, so 0 is an
    // ordinary frame and a negative one is an error. In the other versions it indexes m_rects.
    if (m_version == 7) {
        const PalettedBlock* block = blockFor(state);
        if (!block)
            return Status::failure("state " + std::to_string(state) + " has no paletted block");
        if (frame < 0 || frame >= block->frameCount())
            return Status::failure(std::string(what) + " " + std::to_string(frame) + " of "
                + std::to_string(block->frameCount()) + " paletted frames");
        return {};
    }
    if (frame <= 0)
        return {}; // the base alone, as composition draws it
    if (auto s = checkRect(frame); !s)
        return Status::failure(std::string(what) + ": " + s.error());
    return {};
}

Status BuildingFile::validate() const
{
    // Palette art whose blocks were all dropped, or that has no states, holds no picture to check.
    if (m_version == 7 && m_blocks.empty())
        return {};
    if (m_rects.empty())
        return Status::failure("file has no base rect");
    if (m_version != 7) {
        // The base is checked before any frame, because checkRect() measures all other rects
        // against it.
        if (m_rects.front().sheet != 0)
            return Status::failure("rect->sheet == 0");
        if (m_sheets.empty())
            return Status::failure("sheet->pixels");
        if (auto s = checkRect(0); !s)
            return Status::failure("base " + s.error());
    }
    // Without states only frame 0 can be tested. For palette art this makes sure the block has at
    // least one frame, and for sheet art the base has already been checked above.
    if (m_states.empty())
        return checkFrame(0, 0, "frame");
    for (std::size_t si = 0; si < m_states.size(); ++si) {
        const State& state = m_states[si];
        const int s = static_cast<int>(si);
        BLD_TRY(checkFrame(s, state.baseFrame, "baseFrame"));
        // Animations are checked through the states that list them, because the number of paletted
        // frames depends on the state's block. An animation listed by two states is therefore
        // tested against each one's block.
        for (int a : state.animations) {
            if (a < 0 || std::size_t(a) >= m_animations.size())
                return Status::failure("state " + state.key + " lists animation " + std::to_string(a) + " of "
                    + std::to_string(m_animations.size()));
            for (int frame : m_animations[std::size_t(a)].frames)
                BLD_TRY(checkFrame(s, frame, "frame"));
        }
    }
    return {};
}

} // namespace tessaly
