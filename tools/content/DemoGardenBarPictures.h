#pragma once

#include "ContentBuilder.h"
#include "foundation/Result.h"

namespace tessaly::content {

// The garden bars' pictures in the bundle, drawn by code: the top bar's backing and counter
// frames, the name ribbon, the bottom bar's strip, its seven button icons, the back button and
// the two message badges (one for one digit, a wider one for two).
class DemoGardenBarPictures {
public:
    static Status addTo(ContentBuilder& builder);
};

} // namespace tessaly::content
