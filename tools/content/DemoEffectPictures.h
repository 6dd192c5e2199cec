#pragma once

#include "ContentBuilder.h"
#include "foundation/Result.h"

namespace tessaly::content {

// The pictures of the bars, award icons, loading screens and frame animations, drawn by code into
// the application's bundle.
class DemoEffectPictures {
public:
    static Status addTo(ContentBuilder& builder);
};

} // namespace tessaly::content
