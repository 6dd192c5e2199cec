/*
 * Decodes a scene's picture files on demand and keeps the answer, good or bad, under the file
 * name. A request goes from picture() to the map and, on a first ask, on to decode(), which
 * fetches the bytes from the source, weighs the size in the header against the budget, and only
 * then decodes and adds the real size to the total. Beside the banks, two process-wide tallies
 * follow how many banks and decoded pictures are alive.
 */
#include "hog/scene/ScenePictureBank.h"

#include "hog/scene/ScenePictureSource.h"
#include "ui/Image.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace tessaly {

namespace {

std::uint32_t bigEndian32(const std::uint8_t* p)
{
    // Widened before the shift: a plain byte promotes to int, where 0x89 << 24 would reach the
    // sign bit. Bytes 00 00 04 00 give 1024.
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::uint32_t littleEndian16(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}

std::atomic<std::size_t> s_liveBanks = 0;

// Every picture a bank decoded, watched without being held.
std::vector<std::weak_ptr<Image>>& decodedPictures()
{
    static std::vector<std::weak_ptr<Image>> pictures;
    return pictures;
}

} // namespace

std::size_t ScenePictureBank::liveBanks()
{
    return s_liveBanks;
}

std::size_t ScenePictureBank::liveDecodedPictures()
{
    auto& pictures = decodedPictures();
    std::erase_if(pictures, [](const std::weak_ptr<Image>& picture) { return picture.expired(); });
    return pictures.size();
}

ScenePictureBank::~ScenePictureBank()
{
    --s_liveBanks;
}

ScenePictureBank::ScenePictureBank(
    std::string sceneName, std::shared_ptr<ScenePictureSource> source, std::uint64_t maxDecodedBytes)
    : m_sceneName(std::move(sceneName))
    , m_source(std::move(source))
    , m_maxDecodedBytes(maxDecodedBytes)
{
    ++s_liveBanks;
}

// Reads only fixed header fields: a PNG of 1024 by 768 gives 1024 * 768 * 4 = 3145728.
std::optional<std::uint64_t> ScenePictureBank::announcedPixelBytes(std::span<const std::uint8_t> bytes)
{
    static const std::uint8_t png[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    // The signature, then the IHDR chunk: length, "IHDR", width and height.
    if (bytes.size() >= 24 && std::memcmp(bytes.data(), png, 8) == 0 && std::memcmp(bytes.data() + 12, "IHDR", 4) == 0)
        return std::uint64_t(bigEndian32(bytes.data() + 16)) * bigEndian32(bytes.data() + 20) * 4;
    // "GIF87a" or "GIF89a", then the logical screen's width and height.
    if (bytes.size() >= 10 && std::memcmp(bytes.data(), "GIF8", 4) == 0)
        return std::uint64_t(littleEndian16(bytes.data() + 6)) * littleEndian16(bytes.data() + 8) * 4;
    return std::nullopt;
}

Result<std::shared_ptr<Image>> ScenePictureBank::picture(const std::string& fileName)
{
    // Failures are stored as well, so a missing file is asked of the source once.
    auto known = m_pictures.find(fileName);
    if (known == m_pictures.end())
        known = m_pictures.emplace(fileName, decode(fileName)).first;
    return known->second;
}

Result<std::shared_ptr<Image>> ScenePictureBank::decode(const std::string& fileName)
{
    using R = Result<std::shared_ptr<Image>>;
    auto bytes = m_source ? m_source->sceneFile(m_sceneName, fileName) : nullptr;
    if (!bytes || bytes->empty())
        return R::failure("is not in the scene");
    // Judged on the header, before a byte is decoded: a picture past the budget costs nothing.
    const auto announced = announcedPixelBytes(*bytes);
    if (announced && *announced > m_maxDecodedBytes - m_decodedBytes) {
        if (!m_overBudget)
            m_overBudget = "its pictures decode to more than " + std::to_string(m_maxDecodedBytes) + " bytes";
        return R::failure("would pass the scene's " + std::to_string(m_maxDecodedBytes) + " decoded bytes");
    }
    // Counts attempts, so data that then fails to decode is included.
    ++m_decodeCount;
    auto decoded = Image::fromData(std::span<const std::uint8_t>(*bytes));
    if (!decoded || !*decoded)
        return R::failure("does not decode");
    m_decodedBytes += std::uint64_t((*decoded)->pixelWidth()) * std::uint64_t((*decoded)->pixelHeight()) * 4;
    // A picture whose header announced no size is first measured here; if it goes over, it is
    // still returned and only m_overBudget tells.
    if (m_decodedBytes > m_maxDecodedBytes && !m_overBudget)
        m_overBudget = "its pictures decode to more than " + std::to_string(m_maxDecodedBytes) + " bytes";
    // Pruned here too, so that a process that never asks does not keep a list growing.
    static std::size_t pruneAt = 1024;
    // With 700 pictures alive at the first prune the next waits for 1400 entries, with 300 for
    // 1024, so the sweeps stay rare as the list grows.
    if (decodedPictures().size() >= pruneAt)
        pruneAt = std::max<std::size_t>(1024, 2 * liveDecodedPictures());
    decodedPictures().push_back(*decoded);
    return decoded;
}

} // namespace tessaly
