#pragma once

#include "ContentBuilder.h"
#include "foundation/Result.h"

#include <string>

namespace tessaly::content {

// The bundle pictures of a scene play, drawn by code: the curtains beside a wide scene, the dark
// mask with its clear centre, the loading screen's background, rings, gears and hands, the item
// picture frame with its close button and the item slots' backgrounds.
class DemoScenePlayPictures {
public:
    static constexpr const char* kCurtains = "_img_curtains.png";
    static constexpr const char* kDarkScene = "darkscene.png";
    static constexpr int kDarkWidth = 2505;
    static constexpr int kDarkHeight = 1500;
    static constexpr int kClearRadius = 200;

    static std::string curtains();
    static std::string darkScene();
    static Status addTo(ContentBuilder& builder);
};

// The replies of the scene play's calls: the start acknowledgement, two friends' scores and the
// abort's acknowledgement.
class DemoScenePlayReplies {
public:
    static Status addTo(ContentBuilder& builder);
};

} // namespace tessaly::content
