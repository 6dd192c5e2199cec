#pragma once

#include "ContentBuilder.h"
#include "foundation/Result.h"

namespace tessaly::content {

// What the developer tools read from the content server: the scene viewer's list of the demo
// scenes ("scenes/scene_list.xml", base address <content>/scenes) with each scene's item texts
// (item names as their text, so a picked row finds its clip), and the asset browser's list.
class DemoDevToolFiles {
public:
    static constexpr const char* kSceneList = "scenes/scene_list.xml";
    static constexpr const char* kItemTextVersion = "1";
    static constexpr const char* kAssetList = "dv/catalog/xml/76320/assets.xml";

    static Status addTo(ContentBuilder& builder);
};

} // namespace tessaly::content
