// Pictures of a building-art file: frames by time or index, composition from sheets or palette
// frames, the still picture, and precomposition of every distinct frame when that saves memory.

#include "bldManager/BuildingFile.h"

#include <set>

namespace tessaly {

namespace {

// The frame an animation shows at a time. One that cannot be cycled (no frames, or durations
// that do not add up to a positive time) shows the state's base frame.
int frameAtTime(const BuildingFile::Animation& animation, std::int64_t t, int baseFrame)
{
    // Time is folded into one cycle, then each frame's duration is taken off until the remainder
    // falls inside a frame.
    const std::size_t n = animation.frames.size();
    if (n == 0 || animation.totalDuration <= 0)
        return baseFrame;
    std::int64_t r = t % animation.totalDuration;
    std::size_t j = 0;
    // The strict comparison keeps a frame through the last millisecond of its duration. With
    // durations 100 and 50, t = 100 still gives the first frame, t = 101 gives the second, and t =
    // 150 wraps to r = 0 and the first again.
    while (j + 1 < n && animation.durations[j] < r) {
        r -= animation.durations[j];
        ++j;
    }
    return animation.frames[j];
}

bool isOpaque(const BitmapData& bitmap, std::uint32_t x, std::uint32_t y)
{
    // Any nonzero alpha counts, so a faint edge pixel replaces what lies under it just as a solid
    // one does. Alpha is the fourth byte of a 32-bit pixel and the low four bits of a 16-bit one.
    return bitmap.bytesPerPixel == 4 ? bitmap.pixel32(x, y)[3] != 0 : (bitmap.pixel16(x, y) & 0xF) != 0;
}

} // namespace

bool BuildingFile::hasAnimations(int state) const
{
    if (state < 0 || std::size_t(state) >= m_states.size())
        return false;
    return !m_states[std::size_t(state)].animations.empty();
}

bool BuildingFile::animates(int state) const
{
    if (state < 0 || std::size_t(state) >= m_states.size())
        return false;
    // An index outside m_animations is passed over; a negative one becomes huge in the cast and
    // fails the same test. An animation of one frame does not count.
    for (int a : m_states[std::size_t(state)].animations)
        if (std::size_t(a) < m_animations.size() && m_animations[std::size_t(a)].frames.size() >= 2)
            return true;
    return false;
}

int BuildingFile::frameCount(int state) const
{
    if (m_animations.empty() || state < 0 || std::size_t(state) >= m_states.size())
        return 1;
    const State& s = m_states[std::size_t(state)];
    if (s.animations.empty())
        return 1;
    // The state's first animation alone decides the count, and one without frames gives 0, not 1.
    return static_cast<int>(m_animations[std::size_t(s.animations.front())].frames.size());
}

// Fills the frame list and the rp pair only. The caller has to set renderInfo.state, since
// composition and the frame table's key both read it. A state past the end leaves the frame list
// empty.
Status BuildingFile::renderInfoFromCommonTime(RenderInfo& renderInfo, std::int64_t timeMs, int state) const
{
    if (state < 0)
        return Status::failure("state >= 0");
    renderInfo.frames.clear();
    if (m_states.empty()) {
        renderInfo.frames.push_back(0);
    } else {
        if (std::size_t(state) >= m_states.size())
            return Status::failure("state " + std::to_string(state) + " of " + std::to_string(m_states.size()));
        const State& s = m_states[std::size_t(state)];
        // Time 0 means the base frame, not the first frame of an animation; those are reached from
        // time 1 on.
        if (m_animations.empty() || timeMs == 0 || s.animations.empty()) {
            renderInfo.frames.push_back(s.baseFrame);
        } else {
            for (int a : s.animations)
                renderInfo.frames.push_back(frameAtTime(m_animations[std::size_t(a)], timeMs, s.baseFrame));
        }
    }
    auto reg = m_registrations.find(state);
    if (std::size_t(state) < m_registrations.size() && reg != m_registrations.end()) {
        renderInfo.rpX = reg->second.first;
        renderInfo.rpY = reg->second.second;
    } else {
        renderInfo.rpX = m_rpX;
        renderInfo.rpY = m_rpY;
    }
    return {};
}

Status BuildingFile::renderInfoForFrame(RenderInfo& renderInfo, int frame, int state) const
{
    if (state < 0)
        return Status::failure("state >= 0");
    // Frame 0 stands for the base frame, as time 0 does.
    if (frame == 0 || m_states.empty() || m_animations.empty())
        return renderInfoFromCommonTime(renderInfo, 0, state);
    if (std::size_t(state) >= m_states.size())
        return Status::failure("state " + std::to_string(state) + " of " + std::to_string(m_states.size()));
    // Called for its state handling and the rp pair; the frame list it makes stays only when the
    // state has no animations.
    if (auto s = renderInfoFromCommonTime(renderInfo, 0, state); !s)
        return s;
    const State& s = m_states[std::size_t(state)];
    if (s.animations.empty())
        return {};
    renderInfo.frames.clear();
    for (int a : s.animations) {
        const Animation& animation = m_animations[std::size_t(a)];
        const std::size_t n = animation.frames.size();
        // Each animation wraps at its own length: frame 5 picks index 2 of three frames and index
        // 1 of two. The unsigned cast keeps a negative frame number from giving a negative index.
        renderInfo.frames.push_back(n == 0 ? s.baseFrame : animation.frames[std::uint32_t(frame) % n]);
    }
    return {};
}

Result<BitmapData> BuildingFile::base(bool padToPowerOfTwo)
{
    // The sources are gone once the frames are precomposed, so the kept still picture stands in
    // for the base.
    if (m_precomposed)
        return stillPictureFallback(padToPowerOfTwo, "base");
    return baseFromSources(padToPowerOfTwo);
}

// Returns the picture at source size; composeFromSources and OptimizeForMemory apply m_scale to it
// themselves.
Result<BitmapData> BuildingFile::baseFromSources(bool padToPowerOfTwo)
{
    using R = Result<BitmapData>;
    if (m_version == 7) {
        PalettedBlock* block = blockFor(0);
        if (!block)
            return R::failure("no paletted block");
        return block->decodeFrame(0, padToPowerOfTwo);
    }
    if (m_rects.empty() || m_rects.front().sheet != 0)
        return R::failure("rect->sheet == 0");
    if (m_sheets.empty())
        return R::failure("sheet->pixels");
    // The row copies below have no bounds checks of their own, so rect 0 has to pass this first.
    if (auto s = checkRect(0); !s)
        return R::failure(s.error());
    const Rect& rect = m_rects.front();
    const BitmapData& sheet = m_sheets.front();
    auto picture
        = BitmapData::blank(sheet.bytesPerPixel, std::uint32_t(rect.w), std::uint32_t(rect.h), padToPowerOfTwo);
    if (!picture)
        return R::failure("base->pixels: " + picture.error());
    const std::size_t rowBytes = std::size_t(rect.w) * sheet.bytesPerPixel;
    // Each side advances by its own stride while only the rect's bytes are copied, so row padding
    // in either bitmap does no harm.
    for (int e = 0; e < rect.h; ++e) {
        std::memcpy(picture->pixels.data() + std::size_t(e) * picture->stride(),
            sheet.pixels.data() + std::size_t(rect.y + e) * sheet.stride() + std::size_t(rect.x) * sheet.bytesPerPixel,
            rowBytes);
    }
    return picture;
}

Result<BitmapData> BuildingFile::composeFromSources(const RenderInfo& renderInfo, bool padToPowerOfTwo)
{
    using R = Result<BitmapData>;
    Result<BitmapData> result = R::failure("no picture");
    if (m_version == 7) {
        if (m_ibits != 3 && m_ibits != 11)
            return R::failure("Unsupported ibits");
        PalettedBlock* block = blockFor(renderInfo.state);
        if (!block)
            return R::failure("state " + std::to_string(renderInfo.state) + " has no paletted block");
        if (renderInfo.frames.empty())
            return R::failure("no frame to draw");
        // Paletted art draws only the first listed frame; decodeFrame itself lays that frame's
        // runs over frame 0.
        result = block->decodeFrame(renderInfo.frames.front(), padToPowerOfTwo);
    } else {
        result = baseFromSources(padToPowerOfTwo);
        if (!result)
            return result;
        BitmapData& picture = result.value();
        // Rects are laid down in list order, so a later animation covers an earlier one where they
        // overlap.
        for (int v : renderInfo.frames) {
            if (v <= 0)
                continue; // 0 is the base alone
            if (auto s = checkRect(v); !s)
                return R::failure(s.error());
            const Rect& rect = m_rects[std::size_t(v)];
            const BitmapData& sheet = m_sheets[std::size_t(rect.sheet)];
            // Pixels are copied as raw bytes with no conversion, so both bitmaps must share one
            // pixel size.
            if (sheet.bytesPerPixel != picture.bytesPerPixel)
                return R::failure("sheet->bytesPerPixel == bmd->bytesPerPixel");
            // Opaque sheet pixels replace the picture's; nothing is blended.
            for (int r = 0; r < rect.h; ++r) {
                for (int c = 0; c < rect.w; ++c) {
                    const std::uint32_t sx = std::uint32_t(rect.x + c);
                    const std::uint32_t sy = std::uint32_t(rect.y + r);
                    if (!isOpaque(sheet, sx, sy))
                        continue;
                    std::memcpy(picture.pixels.data() + std::size_t(rect.oY + r) * picture.stride()
                            + std::size_t(rect.oX + c) * picture.bytesPerPixel,
                        sheet.pixels.data() + std::size_t(sy) * sheet.stride() + std::size_t(sx) * sheet.bytesPerPixel,
                        picture.bytesPerPixel);
                }
            }
        }
    }
    // Scaling comes last because oX and oY are positions in the unscaled picture.
    if (result && m_scale >= 2)
        result->downscale(m_scale);
    return result;
}

Result<BitmapData> BuildingFile::stillPictureFallback(bool padToPowerOfTwo, const char* what)
{
    // Key -1 is free for the still picture because frameKey clears the sign bit and so never
    // yields a negative key.
    auto still = m_frameTable.find(-1);
    if (still == m_frameTable.end())
        return Result<BitmapData>::failure(
            std::string(what) + ": the sources were released and no still picture is kept");
    return still->second.clone(padToPowerOfTwo);
}

Result<BitmapData> BuildingFile::compositeFrame(
    const RenderInfo& renderInfo, bool padToPowerOfTwo, std::uint32_t* fullWidth, std::uint32_t* fullHeight)
{
    if (fullWidth)
        *fullWidth = std::uint32_t(m_scale) * std::uint32_t(baseWidth());
    if (fullHeight)
        *fullHeight = std::uint32_t(m_scale) * std::uint32_t(baseHeight());
    if (!m_frameTable.empty()) {
        // The key is worked out from the state and frame list on each call; renderInfo.hashCode is
        // not consulted.
        auto it = m_frameTable.find(frameKey(renderInfo.state, frameListHash(renderInfo.frames)));
        if (it != m_frameTable.end())
            return it->second.clone(padToPowerOfTwo);
    }
    // Once the sources are gone a frame the table lacks cannot be composed: show the still picture.
    if (m_precomposed)
        return stillPictureFallback(padToPowerOfTwo, "frame");
    return composeFromSources(renderInfo, padToPowerOfTwo);
}

Result<BitmapData> BuildingFile::heroImage(std::int64_t timeMs)
{
    // A kept still picture wins whatever timeMs is. Without one, the choice falls to the idle
    // state, then rrxx, then the plain base when there are no states, then state 0.
    auto still = m_frameTable.find(-1);
    if (still != m_frameTable.end())
        return still->second.clone(false);
    RenderInfo info;
    const int idle = stateIndex("idle");
    if (idle >= 0) {
        info.state = idle;
        if (auto s = renderInfoFromCommonTime(info, timeMs, idle); !s)
            return Result<BitmapData>::failure(s.error());
        return compositeFrame(info, false);
    }
    const int rrxx = stateIndex("rrxx");
    if (rrxx >= 0) {
        info.state = rrxx;
        // This state is shown by its base frame alone, so timeMs has no effect here.
        info.frames = { m_states[std::size_t(rrxx)].baseFrame };
        return compositeFrame(info, false);
    }
    if (m_states.empty())
        return base(false);
    info.state = 0;
    if (auto s = renderInfoFromCommonTime(info, timeMs, 0); !s)
        return Result<BitmapData>::failure(s.error());
    return compositeFrame(info, false);
}

// Works in local containers until every frame is composed, so an early return before then leaves
// the sources in place and frames still composed on demand.
void BuildingFile::OptimizeForMemory()
{
    // Distinct frames, keyed as the frame table keys them, each with the RenderInfo that draws it.
    // Most steps land on a frame already met: one RenderInfo is reused and only a new one is kept.
    std::map<std::int32_t, RenderInfo> distinct;
    RenderInfo info;
    auto collect = [&](int state, std::int64_t t) {
        info.state = state;
        if (!renderInfoFromCommonTime(info, t, state))
            return;
        const std::int32_t key = frameKey(state, frameListHash(info.frames));
        if (distinct.find(key) == distinct.end())
            distinct.emplace(key, info);
    };
    if (m_states.empty()) {
        collect(0, 0);
    } else {
        // Durations of 0 or less cannot step time through the frames: compose on demand instead.
        const std::int64_t m = _minFrameDurationInMS;
        if (m <= 0)
            return;
        std::int64_t steps = 0;
        for (std::size_t s = 0; s < m_states.size(); ++s) {
            std::int64_t longest = 0;
            for (int a : m_states[s].animations)
                longest = std::max(longest, m_animations[std::size_t(a)].totalDuration);
            // One step for time 0 plus one for each t = 1, 1 + m, and so on up to longest. With
            // longest 250 and m 100, t is 1, 101 and 201, so (249 / 100) + 1 = 3, and 4 with time
            // 0. The limit is tested before the state is stepped through, which bounds the work.
            steps += 1 + (longest > 0 ? (longest - 1) / m + 1 : 0);
            if (steps > precomposeStepLimit())
                return;
            collect(static_cast<int>(s), 0);
            for (std::int64_t t = 1; t <= longest; t += m)
                collect(static_cast<int>(s), t);
        }
    }

    // Unscaled palette art knows its picture size from its block: a file too large to precompose
    // is told so without decoding a frame only to measure it.
    if (m_version == 7 && m_scale < 2) {
        if (const PalettedBlock* block = blockFor(0)) {
            const std::uint64_t perFrame = std::uint64_t(block->width()) * std::uint64_t(block->height()) * 2;
            // A 100 x 50 block takes 10000 bytes per frame at 2 bytes per pixel; nine distinct
            // frames and the still picture need 100000, and a smaller m_size ends the attempt.
            if (perFrame * (distinct.size() + 1) > m_size)
                return;
        }
    }
    auto basePicture = baseFromSources(false);
    if (!basePicture)
        return;
    // Matches the scaling in composeFromSources, so the measured size is that of the frames to be
    // stored.
    if (m_scale >= 2)
        basePicture->downscale(m_scale);
    const std::uint64_t perFrame = std::uint64_t(basePicture->width) * basePicture->height * basePicture->bytesPerPixel;
    const std::uint64_t totalFrameSize = perFrame * (distinct.size() + 1); // + 1: the still picture
    if (totalFrameSize > m_size)
        return;

    // Frames whose runs are costly for their pictures are composed on demand, not all at load.
    const std::uint64_t walkBudget = runBytesWalked() + kMaxPrecomposeWalkFactor * m_size;
    std::map<std::int32_t, BitmapData> table;
    for (const auto& [key, info] : distinct) {
        if (runBytesWalked() > walkBudget)
            return;
        auto frame = composeFromSources(info, false);
        if (!frame)
            return; // keep composing on demand from the sources
        table.emplace(key, std::move(frame.value()));
    }
    // The table goes in before heroImage, which can then clone a finished frame. Key -1 is added
    // only afterwards, as heroImage would return that entry at once.
    m_frameTable = std::move(table);
    auto still = heroImage(m_flags == 2 ? 70 : 0);
    if (!still) {
        m_frameTable.clear();
        return;
    }
    m_frameTable.emplace(-1, std::move(still.value()));
    // Release must wait until the still picture exists, since until then heroImage may still
    // compose from the sources.
    FreeExpandedBLDImageData();
    m_precomposed = true;
    m_size = 0;
    for (const auto& [key, bitmap] : m_frameTable)
        m_size += std::size_t(bitmap.width) * bitmap.height * bitmap.bytesPerPixel;
}

void BuildingFile::FreeExpandedBLDImageData()
{
    // The count is saved first because the blocks, which hold their own walk counters, are about
    // to be destroyed.
    m_walkedBeforeRelease = runBytesWalked();
    m_sheets.clear();
    // Clearing a vector keeps its capacity, so the shrink asks for that memory back as well.
    m_sheets.shrink_to_fit();
    m_blocks.clear();
    m_blocks.shrink_to_fit();
}

} // namespace tessaly
