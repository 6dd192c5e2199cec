#pragma once

#include "ContentBuilder.h"
#include "DemoTexts.h"
#include "foundation/Result.h"

#include <span>

namespace tessaly::content {

// Scene selection and the result panel: a thumbnail per demo scene (streamed from the content
// server under "Scenes/thumbnails/<scene>.jpg"), the tile ribbons, medals, stars, the check and
// button pictures and the panel background, drawn by code; and the tutorial-stage reply.
class DemoSceneSelectPictures {
public:
    static constexpr const char* kThumbnailFolder = "Scenes/thumbnails/";

    static Status addTo(ContentBuilder& builder);
    // The texts of the selection, its tiles and popups and the result panel (joined to the
    // text files by DemoTexts).
    static std::span<const DemoText> texts();
};

} // namespace tessaly::content
