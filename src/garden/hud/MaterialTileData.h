#pragma once

#include "shell/basegrid/SelectableTileView.h"

#include <memory>

namespace tessaly {

class DecorationVO;

// One material of the request popup's grid: its definition and whether it is picked. A locked
// record ignores taps.
class MaterialTileData : public SelectableTileData {
public:
    static constexpr const char* kClassName = "MaterialTileData";

    MaterialTileData() = default;
    explicit MaterialTileData(std::shared_ptr<DecorationVO> material)
        : gift(std::move(material))
    {
    }

    std::shared_ptr<DecorationVO> gift;
};

} // namespace tessaly
