#pragma once

#include "ContentBuilder.h"
#include "foundation/Result.h"

#include <string>

namespace tessaly::content {

// The tap-to-finish button's picture, in the bundle, drawn by code: a green rounded badge with a
// pointer under it, the size of the popover's button.
class DemoConstructionPictures {
public:
    static constexpr const char* kTapToFinish = "tooltip_buildCompleteInitial_tw.png";
    static std::string tapToFinish();
    static Status addTo(ContentBuilder& builder);
};

} // namespace tessaly::content
