#pragma once

#include "foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessaly {

// What the engine needs of a building kind: art key, art address, footprint and art height.
class BaseBuildingStaticDataModel : public Record {
public:
    // Footprint sides; a flip flag of exactly 1 (mirrored) swaps them.
    std::int32_t getWidth(std::int32_t flipped) const { return flipped == 1 ? m_height : m_width; }
    std::int32_t getHeight(std::int32_t flipped) const { return flipped == 1 ? m_width : m_height; }
    void setWidth(std::int32_t width) { m_width = width; }
    void setHeight(std::int32_t height) { m_height = height; }
    std::int32_t getBuildingHeight() const { return m_buildingHeight; }
    void setBuildingHeight(std::int32_t height) { m_buildingHeight = height; }

    // The texts for the building-art manager; nil reads as empty.
    std::string getstd_m_key() const { return m_key.value_or(""); }
    std::string getstd_m_asset_url() const { return m_asset_url.value_or(""); }
    std::string getstd_m_title() const { return m_title.value_or(""); }

    std::optional<std::string> m_key = std::string(); // the art cache files the art under it
    std::optional<std::string> m_asset_url = std::string(); // building-art file, relative to the content server
    std::optional<std::string> m_title = std::string();
    std::int32_t m_id = -1;
    std::int32_t m_height = 1; // footprint, in grid tiles
    std::int32_t m_width = 1;
    std::int32_t m_buildingHeight = 30; // art height above the footprint; set when the art has loaded
};

} // namespace tessaly
