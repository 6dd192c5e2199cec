#pragma once

#include "ContentBuilder.h"
#include "foundation/Result.h"

#include <string>
#include <string_view>

namespace tessaly::content {

// The sell confirmation's thumbnails, "Buildings/<image_path>/thumb.png" for every demo building,
// catalogued and served by the content server: the building's own art scaled onto a tile (a tile
// of the building's kind when it has none); and
// the look of a disabled button of the edit popovers, from the bundle.
class DemoGardenEditPictures {
public:
    static constexpr const char* kDisabledButton = "editmode_button_disabled.png";
    static std::string disabledButton();
    static std::string thumbKey(std::string_view imagePath);
    static std::string thumb(int did, int kind, std::string_view name = {});
    static Status addTo(ContentBuilder& builder);
};

} // namespace tessaly::content
