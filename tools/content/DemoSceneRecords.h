#pragma once

#include "ContentBuilder.h"
#include "foundation/Value.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaly::content {

// What the server and the content server answer for the demo scenes: a scene record per mission
// ("start_scene.load.mid=<mid>.json", the same for the developer's cheat command, and
// "start_scene.loadblitz.mid=<mid>.json" for blitz missions) and an item-text file per scene and
// language folder ("xml/<folder>text_manager_items_<scene>.xml", the Chinese name of each item
// under "<item name>.beginner").
class DemoSceneRecords {
public:
    // Item names and their (simplified, traditional) names.
    using Items = std::vector<std::pair<std::string, std::pair<std::string, std::string>>>;

    static Value sceneRecord(int sid, int mode, const Items& items);
    static std::string itemTextXml(const Items& items, bool simplified);
    static std::string itemTextKey(std::string_view languageFolder, std::string_view scene);
    static Status addTo(ContentBuilder& builder);
};

} // namespace tessaly::content
