#pragma once

#include "ContentBuilder.h"
#include "Picture.h"
#include "foundation/Result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::content {

// Building-art files drawn by code and written with the art tool's writer: a few demo buildings,
// served where their definitions point ("img/buildings/<name>/<name>.bld"), and the five
// construction sites the world asks the bundle for ("bundle_Construction_WxH.bld").
class DemoBuildingArt {
public:
    static Status addTo(ContentBuilder& builder);

    // The resource names of the demo buildings that have art.
    static std::vector<std::string_view> names();
    // The art file of one of them, or of a construction site ("Construction_2x1").
    static Result<std::vector<std::uint8_t>> art(std::string_view name);
    // The picture of a demo building's art (its first frame), or a failure when it has none.
    static Result<bldtool::Picture> picture(std::string_view name);
    static std::string assetKey(std::string_view name);
};

} // namespace tessaly::content
