#pragma once

#include "ContentBuilder.h"
#include "foundation/Result.h"

namespace tessaly::content {

// The building drawer's pictures, drawn by code: the panel's wallpaper, the tab buttons and their
// bases, the tiles' backgrounds, icons, special badge and star, the energy can, the expansion
// pictures (the green buy button is the scene tiles' one); and, in the asset catalogue, a shop
// thumbnail and its "_upgraded" form for every demo definition that has none yet.
class DemoDrawerPictures {
public:
    static Status addTo(ContentBuilder& builder);
};

} // namespace tessaly::content
