#pragma once

#include "ContentBuilder.h"
#include "foundation/Result.h"

namespace tessaly::content {

// The scene hints' pictures drawn by code (tool icons in their three looks, the lens, the
// thermometer's gauges, the item slot bases, the hint shop's tile art) and the hint-used reply.
class DemoHintPictures {
public:
    static constexpr const char* kLensPicture = "goggle_circle.png";
    static constexpr int kLensWidth = 291, kLensHeight = 261;

    static Status addTo(ContentBuilder& builder);
};

} // namespace tessaly::content
