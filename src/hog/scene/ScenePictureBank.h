#pragma once

#include "foundation/Result.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace tessaly {

class Image;
class ScenePictureSource;

// The decoded pictures of one scene, shared by its clips: a picture that many clips or frames
// show is decoded once and held for as long as the scene is. What the scene decodes in all has a
// budget; a picture that would pass it is not decoded, and the bank remembers that the scene went
// over. Main thread only.
class ScenePictureBank {
public:
    // Far above a scene's background and items at the largest device's size (a full-screen
    // picture is 12 MB), far below what would starve the process.
    static constexpr std::uint64_t kDefaultMaxDecodedBytes = std::uint64_t { 256 } << 20;

    ScenePictureBank(std::string sceneName, std::shared_ptr<ScenePictureSource> source,
        std::uint64_t maxDecodedBytes = kDefaultMaxDecodedBytes);
    ~ScenePictureBank();
    ScenePictureBank(const ScenePictureBank&) = delete;
    ScenePictureBank& operator=(const ScenePictureBank&) = delete;

    // A picture at the top of the scene by file name; the reason when there is none (the file is
    // missing, does not decode, or its pixels would pass the budget). Asked again, a file answers
    // the same without being read or decoded again.
    Result<std::shared_ptr<Image>> picture(const std::string& fileName);

    const std::string& sceneName() const { return m_sceneName; }
    std::uint64_t decodedBytes() const { return m_decodedBytes; }
    std::uint64_t maxDecodedBytes() const { return m_maxDecodedBytes; }
    std::size_t decodeCount() const { return m_decodeCount; }
    // Why the scene's pictures went over the budget; none while they have not.
    const std::optional<std::string>& overBudget() const { return m_overBudget; }

    // The decoded size (4 bytes a pixel) a PNG or GIF header announces; none for anything else.
    static std::optional<std::uint64_t> announcedPixelBytes(std::span<const std::uint8_t> bytes);

    // What the scenes left behind: banks alive, and pictures any bank decoded that something still
    // holds (a bank, a clip, a cache). A player's hundredth play finds them where its first left them.
    static std::size_t liveBanks();
    static std::size_t liveDecodedPictures();

private:
    Result<std::shared_ptr<Image>> decode(const std::string& fileName);

    std::string m_sceneName;
    std::shared_ptr<ScenePictureSource> m_source;
    std::uint64_t m_maxDecodedBytes;
    std::uint64_t m_decodedBytes = 0;
    std::size_t m_decodeCount = 0;
    std::optional<std::string> m_overBudget;
    std::map<std::string, Result<std::shared_ptr<Image>>> m_pictures;
};

} // namespace tessaly
