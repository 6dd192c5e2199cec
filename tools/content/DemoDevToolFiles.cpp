/*
 * Builds three kinds of XML text in memory and hands each to the ContentBuilder as an asset: a
 * scene list, one item text file for each scene, and a fixed asset list. The scene list and the
 * item texts walk the same demoScenes() table and share kItemTextVersion, so the version named in
 * the list is also the folder the texts are stored under. addTo returns the first failure at once
 * and adds nothing after it.
 */
#include "DemoDevToolFiles.h"

#include "DemoStories.h"
#include "SceneLayouts.h"
#include "XmlEscape.h"

#include <string>

namespace tessaly::content {

namespace {

std::string sceneList()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<scenes>\n";
    for (const DemoScene& scene : demoScenes())
        xml += "  <scene name=\"" + escapeXmlText(scene.name) + "\" version=\"" + DemoDevToolFiles::kItemTextVersion
            + "\"/>\n";
    return xml + "</scenes>\n";
}

std::string itemTexts(std::string_view sceneName)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n";
    // The item's name serves as element name and as text, but only the text is escaped, so a name
    // must already be a valid XML element name: no spaces and no leading digit.
    for (const std::string& name : SceneLayouts::itemNames(SceneLayouts::layoutOf(sceneName)))
        xml += "<" + name + "><beginner>" + escapeXmlText(name) + "</beginner></" + name + ">\n";
    return xml + "</root>\n";
}

std::string assetList()
{
    struct Entry {
        const char* name;
        const char* id;
        const char* url;
        const char* created;
        const char* updated;
        int width, height;
    };
    // These values go into the XML without escaping, so a new row must not contain & or <.
    constexpr Entry entries[] = {
        { "pagoda", "101", "buildings/wonders/pagoda.bld", "2011-03-02", "2011-06-20", 4, 4 },
        { "stone_lantern", "102", "buildings/decorations/stone_lantern.bld", "2011-01-15", "2011-07-01", 1, 1 },
        { "lotus_pond", "103", "buildings/decorations/lotus_pond.bld", "2011-05-09", "2011-05-09", 3, 2 },
        { "moon_gate", "104", "buildings/gates/moon_gate.bld", "2010-12-24", "2011-02-11", 2, 1 },
    };
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<assets>\n";
    for (const Entry& e : entries) {
        xml += "  <image>\n    <imageName>" + std::string(e.name) + "</imageName>\n    <imageURL>" + e.url
            + "</imageURL>\n    <imageID>" + e.id + "</imageID>\n    <creationDate>" + e.created
            + "</creationDate>\n    <lastUpdate>" + e.updated + "</lastUpdate>\n    <width>" + std::to_string(e.width)
            + "</width>\n    <height>" + std::to_string(e.height) + "</height>\n  </image>\n";
    }
    return xml + "</assets>\n";
}

} // namespace

Status DemoDevToolFiles::addTo(ContentBuilder& builder)
{
    if (Status added = builder.addAsset(kSceneList, sceneList()); !added)
        return added;
    for (const DemoScene& scene : demoScenes()) {
        // The scene's name goes into the key as it stands, so scene names must be distinct for
        // each to get its own file.
        const std::string key = "qa/catalog/xml/en_us/" + std::string(kItemTextVersion) + "/text_manager_items_"
            + std::string(scene.name) + ".xml";
        if (Status added = builder.addAsset(key, itemTexts(scene.name)); !added)
            return added;
    }
    return builder.addAsset(kAssetList, assetList());
}

} // namespace tessaly::content
