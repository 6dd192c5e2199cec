#pragma once

#include "amf/EncodableRecord.h"

#include <cstdint>

namespace tessaly {

// What the engine needs of one placed building: its anchor tile on the grid.
class BaseBuildingSimulationDataModel : public EncodableRecord {
public:
    std::int32_t m_x = 0; // grid column
    std::int32_t m_z = 0; // grid row
};

} // namespace tessaly
