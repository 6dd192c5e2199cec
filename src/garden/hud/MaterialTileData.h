#pragma once

#include "foundation/Value.h"

#include <memory>

namespace tessaly {

class DecorationVO;

// One material of the request popup's grid: its definition and whether it is picked. A locked
// record ignores taps.
class MaterialTileData : public Record {
public:
    static constexpr const char* kClassName = "MaterialTileData";

    MaterialTileData() = default;
    explicit MaterialTileData(std::shared_ptr<DecorationVO> material)
        : gift(std::move(material))
    {
    }

    bool selected = false;
    bool isLocked = false;
    std::shared_ptr<DecorationVO> gift;
};

} // namespace tessaly
