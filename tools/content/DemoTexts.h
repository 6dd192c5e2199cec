#pragma once

#include "ContentBuilder.h"
#include "LocalText.h"

#include <span>
#include <string_view>

namespace tessaly::content {

// One text of a text file: the file's category ("ui" for "text_manager_ui.xml"), the group
// element and the text's key, so the client finds it under "<group>.<key>".
struct DemoText {
    std::string_view category;
    std::string_view group;
    std::string_view key;
    LocalText text;
};

// The localised text files: the fifteen categories for both language folders as catalogued
// assets "xml/<language folder><file>", and the copies the application bundles under
// "catalog_xml_<language>_text_manager_<category>.xml".
class DemoTexts {
public:
    // In the order the client loads them.
    static std::span<const std::string_view> categories();
    static std::string fileName(std::string_view category); // "text_manager_<category>.xml"
    static std::string assetKey(Language language, std::string_view category);
    static std::string bundleName(Language language, std::string_view category);

    // The fixed texts; those of buildings, chapters, missions and scenes come from their tables.
    static std::span<const DemoText> fixedTexts();
    // Every text of one file, fixed and generated, in file order.
    static std::string fileXml(Language language, std::string_view category);

    static Status addTo(ContentBuilder& builder);
};

} // namespace tessaly::content
