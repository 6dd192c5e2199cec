#pragma once

#include "bldManager/PalettedBlock.h"
#include "bldManager/RenderInfo.h"
#include "foundation/Result.h"
#include "imaging/BitmapData.h"
#include "imaging/ByteArray.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tessaly {

// One building-art file (".bld"): a picture made of rects cut from a sheet (versions 5, 6 and 8) or
// of palette-run frames (version 7), named states, and frame animations over the base picture.
// The whole file is read and checked up front; a file that breaks the format fails to load with
// the reason, so every later request stays inside the data.
class BuildingFile {
public:
    struct Rect {
        int x = 0; // x, y, w, h, oX, oY after division by the reduction factor
        int y = 0;
        int w = 0;
        int h = 0;
        int oX = 0;
        int oY = 0;
        bool alpha = false; // kept, not consulted when composing
        int sheet = 0;
    };
    struct State {
        std::string key;
        std::vector<int> animations;
        int baseFrame = 0;
    };
    struct Animation {
        std::string key;
        std::vector<int> frames;
        std::vector<int> durations; // milliseconds
        std::int64_t totalDuration = 0;
    };

    // State names of stateful files, by state index.
    static constexpr const char* kStatefulStateNames[5] = { "work", "rotten", "messy", "idle", "complete" };
    static constexpr int kMaxStatefulStates = 5;
    static constexpr int kMaxFrameRate = 5;
    static constexpr int kMinFrameDurationStart = 123456;
    // Precomposition walks at most this many time steps; longer files compose on demand.
    static constexpr std::int64_t kMaxPrecomposeSteps = 100000;

    // All the blocks of one file together may inflate to at most this many bytes.
    static constexpr std::uint64_t kMaxInflatedBytesPerFile = ByteArray::kMaxInflatedSize;
    // Precomposition gives up (frames compose on demand) once it has read this many times the
    // sources' size in run bytes.
    static constexpr std::uint64_t kMaxPrecomposeWalkFactor = 4;

    // What reading one file cost, refused or not: the bytes its blocks inflated to and the run
    // bytes read from paletted frames, by the checks and by precomposition.
    struct LoadCost {
        std::uint64_t inflatedBytes = 0;
        std::uint64_t runBytesWalked = 0;
    };

    // Reads a whole file from a memory block (copied).
    static Result<std::unique_ptr<BuildingFile>> load(
        std::string path, const std::uint8_t* data, std::size_t size, LoadCost* cost = nullptr);

    // Process-wide settings; they affect files read afterwards.
    // The inflate budget of one file and the precomposition's time steps, at most the constants
    // above: a fuzzing harness lowers them so that each input costs little.
    static void setLoadLimits(std::uint64_t inflatedBytes, std::int64_t precomposeSteps);
    static void setMaxFramesPerAnimations(int limit);
    static Status setScale(int factor);
    static int maxFramesPerAnimations();
    static int scale();
    static std::int64_t precomposeStepLimit();

    // Fill frames, rpX and rpY of a RenderInfo for a state at a time, or at a frame index.
    Status renderInfoFromCommonTime(RenderInfo& renderInfo, std::int64_t timeMs, int state) const;
    Status renderInfoForFrame(RenderInfo& renderInfo, int frame, int state) const;

    // The picture of a RenderInfo; fullWidth/fullHeight get the size at which it is shown.
    Result<BitmapData> compositeFrame(const RenderInfo& renderInfo, bool padToPowerOfTwo,
        std::uint32_t* fullWidth = nullptr, std::uint32_t* fullHeight = nullptr);
    // The still picture used for hit tests.
    Result<BitmapData> heroImage(std::int64_t timeMs);
    Result<BitmapData> base(bool padToPowerOfTwo);

    bool hasAnimations(int state) const;
    // Whether the state's picture changes with time: one of its animations has two frames or more.
    bool animates(int state) const;
    int frameCount(int state) const;
    int baseWidth() const { return m_rects.empty() ? 0 : m_rects.front().w; }
    int baseHeight() const { return m_rects.empty() ? 0 : m_rects.front().h; }
    int getBuildingHeight() const { return m_buildingHeight; }
    std::size_t getSize() const { return m_size; }

    // What the tools and the cache's diagnostics show.
    const std::string& path() const { return m_path; }
    int version() const { return m_version; }
    bool isStateful() const { return m_stateful; }
    int tileWidth() const { return m_tileWidth; }
    int tileHeight() const { return m_tileHeight; }
    int rpX() const { return m_rpX; }
    int rpY() const { return m_rpY; }
    int flags() const { return m_flags; }
    int ibits() const { return m_ibits; }
    const std::vector<Rect>& rects() const { return m_rects; }
    const std::vector<State>& states() const { return m_states; }
    const std::vector<Animation>& animations() const { return m_animations; }
    int stateIndex(const std::string& key) const;
    const std::map<int, std::pair<int, int>>& registrations() const { return m_registrations; }
    const std::vector<BitmapData>& sheets() const { return m_sheets; }
    const std::vector<PalettedBlock>& palettedBlocks() const { return m_blocks; }
    bool isPrecomposed() const { return m_precomposed; }
    std::size_t frameTableCount() const { return m_frameTable.size(); }
    int maxFramesPerAnimation() const { return _maxFramesPerAnimation; }
    int maxFrameRatePerAnimation() const { return _maxFrameRatePerAnimation; }
    int minFrameDurationInMS() const { return _minFrameDurationInMS; }
    int reductionFactor() const { return m_scale; }

private:
    BuildingFile() = default;

    Status read(const std::uint8_t* data, std::size_t size);
    Status prepareStatelessBLD(ByteArray& file);
    Status prepareStatefulBLD(ByteArray& file);
    Status unpackHeader(ByteArray& block, int layout, bool stateful);
    Status inflate(ByteArray& block, const std::string& what);
    Status checkHeader(std::size_t blockCount) const;
    Result<PalettedBlock> readPalettedBlock(std::vector<std::uint8_t> compressed, const std::string& which);
    std::uint64_t runBytesWalked() const;
    Status readRect(ByteArray& header, int layout);
    Status readState(ByteArray& header, int layout, bool stateful);
    Status readAnimation(ByteArray& header, int layout);
    Status validate() const;
    Status checkFrame(int state, int frame, const char* what) const;
    Status checkRect(int index) const;
    PalettedBlock* blockFor(int state);
    const PalettedBlock* blockFor(int state) const;

    Result<BitmapData> baseFromSources(bool padToPowerOfTwo);
    Result<BitmapData> composeFromSources(const RenderInfo& renderInfo, bool padToPowerOfTwo);
    Result<BitmapData> stillPictureFallback(bool padToPowerOfTwo, const char* what);
    void OptimizeForMemory();
    void FreeExpandedBLDImageData();

    std::string m_path;
    std::size_t m_size = 0;
    int _maxFramesPerAnimation = -1;
    int _maxFrameRatePerAnimation = kMaxFrameRate;
    int _minFrameDurationInMS = kMinFrameDurationStart;
    int m_scale = 1;

    int m_version = 0;
    bool m_stateful = false;
    int m_buildingHeight = 0;
    int m_tileWidth = 0;
    int m_tileHeight = 0;
    int m_rpX = 0;
    int m_rpY = 0;
    int m_flags = 0;

    std::vector<Rect> m_rects;
    std::vector<State> m_states;
    std::map<std::string, int> m_stateIndexByKey;
    std::vector<Animation> m_animations;
    std::map<int, std::pair<int, int>> m_registrations;
    int m_animationBase = 0;

    std::vector<BitmapData> m_sheets;
    std::vector<PalettedBlock> m_blocks;
    std::vector<std::size_t> m_blockOfState; // stateful files: states whose offsets repeat share a block
    int m_ibits = 0; // 3: one block for the file; 11: one block per state
    std::uint64_t m_inflated = 0;
    std::uint64_t m_walkedBeforeRelease = 0; // run bytes read by blocks already released

    std::map<std::int32_t, BitmapData> m_frameTable; // key -1 holds the still picture
    bool m_precomposed = false; // the sources are gone; pictures come from the frame table
};

} // namespace tessaly
