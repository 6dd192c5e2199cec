#pragma once

#include <cstdint>
#include <string>

namespace tessaly {

// What the art cache needs of a building's description record: the key its listeners are filed
// under, the art file's address, a title for the logs, and where to put the art's height once the
// file has been read. The cache tells descriptions apart by identity, not by their texts.
class IBuildingArtDescription {
public:
    virtual ~IBuildingArtDescription() = default;

    virtual std::string getstd_m_key() const = 0;
    virtual std::string getstd_m_asset_url() const = 0;
    virtual std::string getstd_m_title() const = 0;
    virtual void setBuildingHeight(std::int32_t height) = 0;
};

} // namespace tessaly
