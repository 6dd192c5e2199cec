/*
 * Builds the item lists of the scenes and writes them out twice: as reply files that tell which
 * items a mission's scene holds, and as text files that give the items' names in each language.
 * Both start from one list of item names with their titles, taken from a scene's layout or from
 * the fixture scenes. The item name is the link between them, so a reply and its text file must
 * come from the same list. addTo first writes the demo scenes' texts, then one record per mission
 * and command, and at the end the fixture scenes.
 */
#include "DemoSceneRecords.h"

#include "ContentLayout.h"
#include "DemoGameData.h"
#include "DemoStories.h"
#include "FixtureScenes.h"
#include "SceneLayouts.h"
#include "TextFileWriter.h"
#include "server/ServerCommands.h"
#include "server/WireKinds.h"

namespace tessaly::content {

namespace {

constexpr ServerCommand kLoad = ServerCommand::StartSceneLoad;
constexpr ServerCommand kCheatLoad = ServerCommand::StartSceneCheatLoad;
constexpr ServerCommand kBlitzLoad = ServerCommand::StartSceneLoadBlitz;
constexpr int kBlitzMode = wireNumber(SceneMode::Blitz);
// The key under which each item's title is filed; it must match the one the reader of the text
// files asks for.
constexpr const char* kItemTextKey = "beginner";

std::string objectOf(const std::string& itemName)
{
    // The part before the first underscore, so "lamp_5" gives "lamp". Without an underscore find
    // returns npos and substr keeps the whole name.
    return itemName.substr(0, itemName.find('_'));
}

DemoSceneRecords::Items demoItems(const SceneLayout& layout)
{
    DemoSceneRecords::Items items;
    for (const std::string& name : SceneLayouts::itemNames(layout)) {
        // An object that has no art entry comes back as null; its raw item name then stands in for
        // both titles, so the item still gets a text.
        const SceneThing* thing = SceneArt::thing(objectOf(name));
        const std::string zhCn = thing ? std::string(thing->title.zhCn) : name;
        const std::string zhTw = thing ? std::string(thing->title.zhTw) : name;
        items.push_back({ name, { zhCn, zhTw } });
    }
    return items;
}

DemoSceneRecords::Items fixtureItems(std::string_view scene)
{
    DemoSceneRecords::Items items;
    for (const std::string& name : FixtureScenes::itemNames(scene)) {
        // "anim_lamp_5" is named after its second part.
        const std::string object = name.starts_with("anim_") ? objectOf(name.substr(5)) : objectOf(name);
        items.push_back({ name, FixtureScenes::title(object) });
    }
    return items;
}

Status addReply(ContentBuilder& builder, ServerCommand known, int mid, const Value& record)
{
    const std::string command = commandName(known);
    auto json = DemoGameData::toFixtureJson(Value(Dictionary { { "dataVO", record } }));
    // The converter's error does not say which reply it came from, so the command and mission id
    // are put in front.
    if (!json)
        return Status::failure(command + " " + std::to_string(mid) + ": " + json.error());
    // The path is made of the command and the mission id alone, so two missions with the same mid
    // would claim the same file.
    const std::string path
        = std::string(kRepliesFolder) + "/" + command + ".mid=" + std::to_string(mid) + std::string(kReplySuffix);
    return builder.addFile(path, std::move(json).value());
}

Status addTexts(ContentBuilder& builder, std::string_view scene, const DemoSceneRecords::Items& items)
{
    for (Language language : kLanguages) {
        // The slash belongs to the folder here, because itemTextKey joins its parts without adding
        // one.
        const std::string folder = std::string(languageCode(language)) + "/";
        if (Status added = builder.addAsset(DemoSceneRecords::itemTextKey(folder, scene),
                DemoSceneRecords::itemTextXml(items, language == Language::Simplified));
            !added)
            return added;
    }
    return {};
}

} // namespace

Value DemoSceneRecords::sceneRecord(int sid, int mode, const Items& items)
{
    std::vector<Value> list;
    // Item ids are numbered within the scene, starting at 1: scene 28 gives siid "2801" with iid
    // "1", then "2802" with "2". This holds for up to 99 items; the hundredth would get iid "0"
    // and a siid from the next scene's range.
    int siid = sid * 100;
    for (const auto& [name, titles] : items) {
        (void)titles;
        ++siid;
        list.push_back(Value::object("ItemVO",
            Dictionary { { "siid", std::to_string(siid) }, { "iid", std::to_string(siid % 100) }, { "name", name },
                { "slot", "1" }, { "kind", 1 }, { "special_code", 0 }, { "difficulty", 1 }, { "tag", "" },
                { "hide_item", false }, { "hidden", false } }));
    }
    return Value::object("SceneItemsVO",
        Dictionary { { "sid", sid }, { "mode", mode }, { "items", Value::array(std::move(list)) },
            { "ff_items", Value::array() } });
}

std::string DemoSceneRecords::itemTextXml(const Items& items, bool simplified)
{
    TextFileWriter writer;
    // The items are written in list order, with one title each, chosen by the language.
    for (const auto& [name, titles] : items)
        writer.add(name, kItemTextKey, simplified ? titles.first : titles.second);
    return writer.toXml();
}

std::string DemoSceneRecords::itemTextKey(std::string_view languageFolder, std::string_view scene)
{
    return "xml/" + std::string(languageFolder) + "text_manager_items_" + std::string(scene) + ".xml";
}

Status DemoSceneRecords::addTo(ContentBuilder& builder)
{
    // The texts depend on the scene and not on the mission, so they are written once per scene,
    // even for a scene no mission uses.
    for (const DemoScene& scene : demoScenes()) {
        if (Status added = addTexts(builder, scene.name, demoItems(SceneLayouts::layoutOf(scene.name))); !added)
            return added;
    }
    for (const DemoStory& story : demoStories()) {
        for (const DemoMission& mission : story.missions) {
            const DemoScene* scene = findDemoScene(mission.sceneSid);
            // A mission whose scene is not among the demo scenes gets no reply and is not treated
            // as an error.
            if (!scene)
                continue;
            const SceneLayout layout = SceneLayouts::layoutOf(scene->name);
            const bool blitz = story.disposition == kBlitzStory;
            // A blitz story overrides the layout's own mode. The record is built once and shared
            // by both commands, so the cheat reply carries the blitz mode too.
            const Value record = sceneRecord(scene->sid, blitz ? kBlitzMode : layout.mode, demoItems(layout));
            // Each mission gets two files: the blitz or the normal load, depending on its story,
            // and the cheat load.
            for (ServerCommand command : { blitz ? kBlitzLoad : kLoad, kCheatLoad }) {
                if (Status added = addReply(builder, command, mission.mid, record); !added)
                    return added;
            }
        }
    }
    // Each scene name is paired with its mission id first and its scene id second; addReply takes
    // the first, sceneRecord the second.
    const std::pair<std::string_view, std::pair<int, int>> fixtures[] = {
        { FixtureScenes::kScene, { FixtureScenes::kSceneMission, FixtureScenes::kSceneSid } },
        { FixtureScenes::kParadox, { FixtureScenes::kParadoxMission, FixtureScenes::kParadoxSid } },
    };
    for (const auto& [scene, ids] : fixtures) {
        const Items items = fixtureItems(scene);
        // No layout is read for the fixture scenes, so their mode is chosen here.
        const int mode = scene == FixtureScenes::kParadox ? 4 : 1;
        for (ServerCommand command : { kLoad, kCheatLoad }) {
            if (Status added = addReply(builder, command, ids.first, sceneRecord(ids.second, mode, items)); !added)
                return added;
        }
        // These scenes need their texts written here, as the first loop goes through the demo
        // scenes.
        if (Status added = addTexts(builder, scene, items); !added)
            return added;
    }
    return {};
}

} // namespace tessaly::content
