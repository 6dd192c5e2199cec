/*
 * Checks that the generated demo content is complete and agrees with itself: sounds, texts in two
 * scripts, the asset catalogue, the reply fixtures, missions, art, scene layouts and upgrades.
 * Most tests read from one builder that demo() fills once and then shares as const, through
 * served() for texts and fixture() for replies. They compare these files with the tables of demo
 * buildings, stories and scenes, so a change to one side has to be matched on the other. The tests
 * of ContentBuilder's own path and folder rules use builders of their own, since they change them.
 */
#include "AmfJson.h"
#include "ContentBuilder.h"
#include "ContentLayout.h"
#include "DemoBuildingArt.h"
#include "DemoBuildings.h"
#include "DemoContent.h"
#include "DemoGardenEditPictures.h"
#include "DemoSounds.h"
#include "DemoStories.h"
#include "DemoTexts.h"
#include "SceneLayouts.h"
#include "TempFolder.h"
#include "audio/AudioManager.h"
#include "audio/FakeAudioBackend.h"
#include "foundation/FileUtils.h"
#include "foundation/StringUtils.h"
#include "foundation/XmlDocument.h"
#include "server/ServerCommands.h"
#include "support/DevServerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tessaly::content {
namespace {

// The builder is filled on the first call only, so a failed step is reported in whichever test
// happens to call first. addAll() runs before finish(), and later callers get the same object
// without a rebuild.
const ContentBuilder& demo()
{
    static const ContentBuilder builder = [] {
        ContentBuilder b;
        EXPECT_TRUE(DemoContent::addAll(b).ok());
        EXPECT_TRUE(DemoContent::finish(b).ok());
        return b;
    }();
    return builder;
}

// A missing file reads as the empty string, so callers need no null check and fail where they look
// into the text.
std::string served(Language language, std::string_view category)
{
    const std::string* file = demo().file("cdn/" + DemoTexts::assetKey(language, category));
    return file ? *file : std::string();
}

// A missing file or a failed conversion gives a default Value. Tests therefore check a class name,
// a size or a member before they trust a loop over the reply, which would otherwise pass without
// running.
Value fixture(std::string_view command)
{
    const std::string* text = demo().file("replies/" + std::string(command) + ".json");
    if (!text)
        return Value();
    auto value = AmfJson::toValue(AmfJson::Json::parse(*text));
    return value ? *value : Value();
}

// Texts of a file by "group.key", as the client's text store reads them.
std::map<std::string, std::string> textsOf(const std::string& xml)
{
    // Unreadable XML gives an empty map, so each later count() reports its own missing key. Only
    // two levels are read, and if a key occurs twice the later text stays.
    std::map<std::string, std::string> texts;
    auto document = XmlDocument::fromBytes(xml);
    if (!document)
        return texts;
    for (const XmlElement& group : document->rootElement().childElements())
        for (const XmlElement& text : group.childElements())
            texts[group.localName() + "." + text.localName()] = text.stringValue();
    return texts;
}

// The build's run of the generator (tessaly-content, another process: the content the local
// server serves) and this process's run give the same files, byte for byte.
TEST(DemoContentTests, IsTheSameOnEveryRun)
{
    // The folder must have been generated before this test runs; the assertion stops here with the
    // target to build instead of listing every file as different.
    const std::filesystem::path folder = test::DevServerProcess::demoContentFolder();
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder << " (build tessaly_demo_content)";
    std::set<std::string> written;
    std::vector<std::string> differing;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).generic_string();
        // The marker is put there when a folder is written and is not one of the builder's files,
        // so it would otherwise count as a difference.
        if (!entry.is_regular_file() || name == kMarkerFile)
            continue;
        written.insert(name);
        const std::string* made = demo().file(name);
        auto bytes = readTextFile(entry.path(), std::uint64_t(1) << 30);
        ASSERT_TRUE(bytes.ok()) << name << ": " << bytes.error();
        // A null pointer means that the file is in the folder but this process did not make it.
        if (!made || *made != *bytes)
            differing.push_back(name);
    }
    // The walk above can't see files that only this process made, so the comparison is repeated
    // from the other side.
    for (const auto& [name, bytes] : demo().files())
        if (!written.contains(name))
            differing.push_back(name);
    // All names are gathered into one message, so a single run shows the whole extent of a
    // difference.
    std::string names;
    for (const std::string& name : differing)
        names += " " + name;
    EXPECT_TRUE(differing.empty()) << "made differently or only once:" << names;
}

// Every sound the game plays by key, and its music loop, is in the bundle as an mp3 (or, without
// the encoder, WAV) file; a scene's music is served where the scene streams it from.
TEST(DemoContentTests, EveryReplyFixtureAnswersACommandOfTheTable)
{
    // "replies/<service>.<method>.json", or "replies/<service>.<method>.<key>=<word>.json" for
    // the calls whose argument names it.
    const std::string folder = std::string(kRepliesFolder) + "/";
    std::size_t fixtures = 0;
    for (const auto& [path, bytes] : demo().files()) {
        if (!path.starts_with(folder))
            continue;
        ++fixtures;
        const std::string name = path.substr(folder.size());
        // The command ends at the second dot. In "start_scene.load.mid=28.json" the dots are at 11
        // and 16, so the first 16 characters, "start_scene.load", are looked up. In
        // "bootstrap.load.json" the second dot is the one before "json". Without a dot the whole
        // name is taken and fails the lookup.
        const auto dot = name.find('.');
        const auto end = dot == std::string::npos ? dot : name.find('.', dot + 1);
        const std::string command = name.substr(0, end);
        EXPECT_TRUE(commandNamed(command).has_value()) << path << ": " << command << " is no row of the table";
    }
    // Without this the test would pass if the folder's name changed and the loop skipped every
    // file.
    EXPECT_GT(fixtures, 0u);
}

TEST(DemoContentTests, EverySoundTheGamePlaysIsBundled)
{
    // The fake backend lets the real AudioManager be built without a sound device; only its table
    // of keys and files is needed.
    AudioManager::Services services;
    services.backend = std::make_shared<FakeAudioBackend>();
    const AudioManager audio(services);
    // The music tracks: the garden's and the one a scene plays while it loads.
    std::vector<std::string> files { std::string(AudioManager::kDefaultMusic), "timetravel" };
    for (const auto& [key, file] : audio.soundMap())
        files.push_back(file);
    // Guards against a sound table that has shrunk, for which the loop below would have little to
    // check.
    ASSERT_GE(files.size(), 30u);
    const auto isSound = [](const std::string& bytes) {
        // An MPEG audio frame starts with eleven set bits: 0xff, then a byte whose top three bits
        // are set, as in 0xfb & 0xe0 == 0xe0. The casts are needed because char may be signed, and
        // 0xff would then compare as -1. A file may also start with an ID3 tag, or with RIFF if it
        // is WAV.
        const bool frame
            = bytes.size() > 2 && std::uint8_t(bytes[0]) == 0xff && (std::uint8_t(bytes[1]) & 0xe0) == 0xe0;
        return frame || bytes.starts_with("ID3") || bytes.starts_with("RIFF");
    };
    for (const std::string& file : files) {
        // The extension is the same whatever the encoding, which is why the first bytes are looked
        // at rather than the name.
        const std::string* bytes = demo().file("bundle/" + file + "." + std::string(AudioManager::kSoundType));
        ASSERT_NE(bytes, nullptr) << file;
        EXPECT_TRUE(isSound(*bytes)) << file;
        EXPECT_GT(bytes->size(), 300u) << file;
    }
    const std::string* music = demo().file("bundle/Music.mp3");
    ASSERT_NE(music, nullptr);
    EXPECT_GT(music->size(), 20000u); // seconds of music, not a blip
    EXPECT_TRUE(demo().containsAsset(DemoSounds::kSceneMusicKey));
}

TEST(DemoContentTests, TheCatalogueListsEveryServedAssetAndNothingElse)
{
    const std::string* catalog = demo().file("cdn/" + std::string(kCatalogFileName));
    ASSERT_NE(catalog, nullptr);
    // Asserted first because the next line dereferences the same lookup.
    ASSERT_NE(demo().file("bundle/" + std::string(kCatalogFileName)), nullptr);
    EXPECT_EQ(*demo().file("bundle/" + std::string(kCatalogFileName)), *catalog);

    auto document = XmlDocument::fromBytes(*catalog);
    ASSERT_TRUE(document.ok()) << document.error();
    auto entries = document->select("//allAssets/a");
    ASSERT_TRUE(entries.ok());
    std::set<std::string> listed;
    for (const XmlElement& entry : *entries) {
        const auto keys = entry.elementsForName("k");
        const auto revisions = entry.elementsForName("r");
        ASSERT_EQ(keys.size(), 1u);
        ASSERT_EQ(revisions.size(), 1u);
        // Each entry must carry exactly one key and one revision, and the revision must be a
        // positive number.
        EXPECT_GT(intValue(revisions[0].stringValue()), 0);
        listed.insert(keys[0].stringValue());
    }
    std::set<std::string> servedKeys;
    // The catalogue does not list itself, so it is left out. Dropping the four characters of
    // "cdn/" turns a path such as "cdn/xml/a.xml" into the key "xml/a.xml".
    for (const auto& [path, bytes] : demo().files())
        if (hasPrefix(path, "cdn/") && path != "cdn/" + std::string(kCatalogFileName))
            servedKeys.insert(path.substr(4));
    std::vector<std::string> unlisted, unserved;
    // set_difference needs both ranges sorted, which std::set guarantees. It is run once each way,
    // so the failure message names the keys that are missing on either side.
    std::set_difference(
        servedKeys.begin(), servedKeys.end(), listed.begin(), listed.end(), std::back_inserter(unlisted));
    std::set_difference(
        listed.begin(), listed.end(), servedKeys.begin(), servedKeys.end(), std::back_inserter(unserved));
    EXPECT_EQ(unlisted, std::vector<std::string> {}) << "served but not in the catalogue";
    EXPECT_EQ(unserved, std::vector<std::string> {}) << "in the catalogue but not served";
    EXPECT_GE(listed.size(), 30u); // the 15 text files in both language folders, plus art and scenes
}

TEST(DemoContentTests, TextFilesAreGroupsOfTextsTheClientCanRead)
{
    for (Language language : kLanguages) {
        for (std::string_view category : DemoTexts::categories()) {
            const std::string xml = served(language, category);
            auto document = XmlDocument::fromBytes(xml);
            ASSERT_TRUE(document.ok()) << DemoTexts::assetKey(language, category) << ": " << document.error();
            EXPECT_EQ(document->rootElement().localName(), "root");
            // A file with a root but no groups would pass the loop below untouched, hence the
            // check that follows.
            const auto groups = document->rootElement().childElements();
            EXPECT_FALSE(groups.empty()) << category;
            for (const XmlElement& group : groups) {
                // A group is read as a group only when its first child node is an element.
                ASSERT_TRUE(group.firstChild().isElement()) << category << " " << group.localName();
                for (const XmlElement& text : group.childElements()) {
                    // A quest without an introduction or conclusion has the empty text there,
                    // written so that the client reads it as a text (a character-data section).
                    const bool emptyDialogue = category == "quests" && text.localName().ends_with("_description")
                        && !text.firstChild().isNull();
                    EXPECT_TRUE(!text.stringValue().empty() || emptyDialogue)
                        << group.localName() << "." << text.localName();
                }
            }
            EXPECT_TRUE(isValidUtf8(xml));
            // The application's copy is the same file.
            const std::string* bundled = demo().file("bundle/" + DemoTexts::bundleName(language, category));
            ASSERT_NE(bundled, nullptr) << DemoTexts::bundleName(language, category);
            EXPECT_EQ(*bundled, xml);
        }
    }
    // The name is spelled out here because the loop builds its names with bundleName(), and would
    // follow a change there without noticing that the file names had changed.
    EXPECT_NE(demo().file("bundle/catalog_xml_zh_tw_text_manager_cross_promotions.xml"), nullptr);
}

TEST(DemoContentTests, SimplifiedAndTraditionalFoldersKeepTheirOwnScript)
{
    // Characters that exist in one script only ("里" is no such: the traditional "萬里" keeps it).
    const std::string_view simplifiedOnly[]
        = { "这", "体", "时", "后", "请", "们", "为", "发", "经", "会", "个", "来", "门", "书", "灯", "园", "级", "钟",
              "楼", "网", "载", "启", "务", "币", "获", "奖", "宝", "凉", "丝", "铜", "戏", "线", "赞", "册" };
    // Both lists are strings and not single chars, because each of these characters takes several
    // bytes in UTF-8. This list has one entry more, "裡", whose simplified form is left out of the
    // other list.
    const std::string_view traditionalOnly[]
        = { "這", "體", "時", "後", "請", "們", "為", "發", "經", "會", "個", "來", "門", "書", "燈", "園", "級", "鐘",
              "樓", "網", "載", "啟", "務", "幣", "獲", "獎", "寶", "涼", "絲", "銅", "戲", "線", "讚", "冊", "裡" };
    // Every category is searched for every character of the other script, so one stray character
    // in any text names both itself and its file.
    for (std::string_view category : DemoTexts::categories()) {
        const std::string cn = served(Language::Simplified, category);
        const std::string tw = served(Language::Traditional, category);
        for (std::string_view c : traditionalOnly)
            EXPECT_FALSE(contains(cn, c)) << "zh_cn/" << DemoTexts::fileName(category) << " has " << c;
        for (std::string_view c : simplifiedOnly)
            EXPECT_FALSE(contains(tw, c)) << "zh_tw/" << DemoTexts::fileName(category) << " has " << c;
    }
    // Equal texts would mean that one language is served for both, or that neither file exists,
    // since both would then read as empty.
    EXPECT_NE(served(Language::Simplified, "panel"), served(Language::Traditional, "panel"));
}

TEST(DemoContentTests, TheKeysTheClientLooksUpAreThere)
{
    for (Language language : kLanguages) {
        const auto panel = textsOf(served(language, "panel"));
        std::vector<std::string> keys = { "DataManager.a1", "DataManager.a2", "DataManager.a3", "Constants.a1",
            "Constants.a2", "GenericPopUp.a4", "NotEnoughGoldSilverPopUp.a6", "SentToInventory.a3", "PopUpSell.a4" };
        // Adds the forty keys from GenericPopUp.a8 to GenericPopUp.a47.
        for (int n = 8; n <= 47; ++n)
            keys.push_back("GenericPopUp.a" + std::to_string(n));
        for (const std::string& key : keys)
            EXPECT_TRUE(panel.count(key)) << languageCode(language) << " panel " << key;

        const auto ui = textsOf(served(language, "ui"));
        for (const char* key :
            { "GameRulesTexts.emailSubject", "GameRulesTexts.likeText", "GameRulesTexts.LinkTitleFacebook",
                "GameRulesTexts.LinkBodyFBLoginViral", "GameRulesTexts.LinkTitleFBLoginViral", "SkipScenePopup.body",
                "SkipScenePopup.exit", "SkipScenePopup.continue" })
            EXPECT_TRUE(ui.count(key)) << languageCode(language) << " ui " << key;

        const auto decorations = textsOf(served(language, "decorations"));
        for (const DemoBuilding& building : demoBuildings()) {
            // at() throws when the title is missing, which ends this test, while the count()
            // checks record a failure and go on. The title must also equal the one in the building
            // table, not just exist.
            EXPECT_EQ(decorations.at(std::string(building.name) + ".title"), building.title.in(language));
            EXPECT_TRUE(decorations.count(std::string(building.name) + ".description"));
        }
        const auto missions = textsOf(served(language, "missions"));
        const auto stories = textsOf(served(language, "stories"));
        // Missions and stories have their texts in different files, so both maps are needed while
        // walking one story.
        for (const DemoStory& story : demoStories()) {
            EXPECT_TRUE(stories.count(std::string(story.name) + ".title"));
            for (const DemoMission& mission : story.missions)
                EXPECT_TRUE(missions.count(std::string(mission.name) + ".title"));
        }
        const auto scenes = textsOf(served(language, "scenes"));
        for (const DemoScene& scene : demoScenes())
            EXPECT_TRUE(scenes.count(std::string(scene.name) + ".description"));
    }
    // The exact words pin each script to its language; key checks alone would still pass if the
    // two folders were swapped.
    EXPECT_EQ(textsOf(served(Language::Simplified, "panel")).at("DataManager.a2"), "确定");
    EXPECT_EQ(textsOf(served(Language::Traditional, "panel")).at("DataManager.a2"), "確定");
}

TEST(DemoContentTests, TheBootstrapRecordHoldsAConsistentGarden)
{
    const Value reply = fixture("bootstrap.load");
    const Value record = reply["dataVO"];
    ASSERT_EQ(record.className(), "BootstrapVO");

    // The definitions are read before the placed and stored pieces, because those are checked
    // against the ids gathered here.
    const Value& definitions = record["decoration_definitions"];
    EXPECT_GE(definitions.size(), 30u);
    std::set<std::int64_t> dids;
    for (const Value& d : definitions.items()) {
        EXPECT_EQ(d.className(), "DecorationVO");
        // insert() reports false for an id that is already in the set, so the message names the
        // repeated one.
        EXPECT_TRUE(dids.insert(longLongValueOf(d["did"])).second) << "did twice: " << d["did"].describe();
        // Without art the client drops a definition, except a garden expansion.
        if (d["kind"].asString() != "4") {
            EXPECT_FALSE(d["resource_path"].asString().empty()) << d["name"].asString();
        }
        EXPECT_TRUE(d.contains("unlock_level"));
    }

    // One set serves both lists, so a piece's mdid must be unique across the garden and the
    // inventory together, not just within either.
    std::set<std::int64_t> mdids;
    for (const char* list : { "museum_decorations", "user_inventory" }) {
        EXPECT_GT(record[list].size(), 0u) << list;
        for (const Value& piece : record[list].items()) {
            EXPECT_EQ(piece.className(), "MuseumDecorationVO");
            EXPECT_TRUE(piece["mdid"].isInteger()) << "the client reads mdid as a number";
            EXPECT_TRUE(mdids.insert(piece["mdid"].asInt()).second);
            EXPECT_TRUE(dids.count(longLongValueOf(piece["did"]))) << "no definition for " << piece["did"].describe();
        }
    }

    // Starting at -1 lets the first level require 0 points. After that each level must need
    // strictly more than the one before it.
    std::int64_t previous = -1;
    for (const Value& level : record["levels"].items()) {
        EXPECT_EQ(level.className(), "LevelDefinitionVO");
        EXPECT_GT(longLongValueOf(level["required_xp"]), previous);
        previous = longLongValueOf(level["required_xp"]);
    }
    EXPECT_EQ(record["user"].className(), "UserVO");
    EXPECT_GT(longLongValueOf(record["user"]["ingame_cash"]), 0);
    EXPECT_EQ(record["game_rules"].className(), "GameRulesVO");
    EXPECT_TRUE(record["game_rules"].contains("xml_version"));
}

// The first-run tutorial's content: its scene with the biplane comes with the application (never
// from the catalogue) with its thumbnail, its mission is on offer with a record, and one statue
// from the artifacts tab, built in 30 s, lifts the player's reputation to the next locked scene.
TEST(DemoContentTests, TheTutorialsSceneIsBundledAndItsStatueOpensTheNextScene)
{
    const std::string scene(SceneLayouts::kTutorialScene);
    const std::string* zipped = demo().file(std::string(kBundleFolder) + "/" + scene + ".zip");
    ASSERT_NE(zipped, nullptr);
    EXPECT_TRUE(zipped->starts_with("PK"));
    // The scene must not be served as well as bundled; both the file and its catalogue entry are
    // checked for absence.
    EXPECT_EQ(demo().file("cdn/scenes/" + scene + ".zip"), nullptr);
    EXPECT_EQ(demo().file("cdn/" + std::string(kCatalogFileName))->find(scene + ".zip"), std::string::npos);
    // The tile's key "bundle_NAME.jpg" is read from the resources without its prefix.
    EXPECT_NE(demo().file(std::string(kBundleFolder) + "/" + scene + ".jpg"), nullptr);

    const Value items = fixture("start_scene.load.mid=28")["dataVO"]["items"];
    ASSERT_TRUE(items.isArray());
    bool biplane = false;
    for (std::size_t i = 0; i < items.size(); ++i)
        biplane = biplane || items.at(i)["name"].asString().starts_with("biplane_");
    EXPECT_TRUE(biplane);
    const DemoMission* tutorialMission = nullptr;
    // Zero means that no locked mission has been found yet. The loop ends with the lowest
    // main-story reputation above the player's: for a player at 40 and missions at 30, 60 and 50,
    // it skips 30, takes 60 and then replaces it with 50.
    int lockedAbove = 0;
    // Taken from the bootstrap reply, so the result depends on the player that the demo garden
    // starts with.
    const int reputation = intValueOf(fixture("bootstrap.load")["dataVO"]["user"]["reputation"]);
    for (const DemoStory& story : demoStories()) {
        for (const DemoMission& mission : story.missions) {
            if (mission.mid == 28)
                tutorialMission = &mission;
            if (story.disposition == kMainStory && mission.reputation > reputation
                && (lockedAbove == 0 || mission.reputation < lockedAbove))
                lockedAbove = mission.reputation;
        }
    }
    ASSERT_NE(tutorialMission, nullptr);
    EXPECT_EQ(tutorialMission->name, "egypt_giza_riverfront");
    // The next line dereferences this lookup, so a missing scene has to stop the test here.
    ASSERT_NE(findDemoScene(tutorialMission->sceneSid), nullptr);
    EXPECT_EQ(findDemoScene(tutorialMission->sceneSid)->name, scene);
    EXPECT_EQ(tutorialMission->reputation, 0) << "open from the start";

    const auto statue = std::find_if(demoBuildings().begin(), demoBuildings().end(),
        [](const DemoBuilding& b) { return b.name == "egyptian_standing_anubis"; });
    ASSERT_NE(statue, demoBuildings().end());
    EXPECT_EQ(statue->kind, kArtifact);
    EXPECT_EQ(statue->buildSeconds, 30);
    EXPECT_EQ(statue->unlockLevel, 1);
    // If no mission were locked, lockedAbove would stay 0 and the comparison below would hold for
    // nearly any statue.
    ASSERT_GT(lockedAbove, 0);
    EXPECT_GE(reputation + statue->reputation, lockedAbove);
}

// Chapter one is played in a sitting, about half an hour of scenes of a few minutes each: the
// tutorial's scene lifts a new player to level 2, the first scene's energy runs short before level
// 3 comes (so the player meets the shortage), level 3 comes within a handful of plays after it, the
// chapter's last scene opens with a building or an upgrade beyond what the tutorial leaves, and the
// demo garden's level-3 player rises within five plays.
TEST(DemoContentTests, ChapterOneIsPlayedInAboutHalfAnHour)
{
    const Value bootstrap = fixture("bootstrap.load")["dataVO"];
    // The points for one play come from the stored-progress reply. They must be above zero, as
    // playsFrom() divides by them.
    const std::int64_t perPlay = longLongValueOf(fixture("scene_progress.store")["dataVO"]["xp"]);
    ASSERT_GT(perPlay, 0);
    // The maps are keyed by level, and levelOf() relies on their ascending order.
    std::map<std::int64_t, std::int64_t> required, maxEnergy;
    for (const Value& level : bootstrap["levels"].items()) {
        required[longLongValueOf(level["level"])] = longLongValueOf(level["required_xp"]);
        maxEnergy[longLongValueOf(level["level"])] = longLongValueOf(level["max_energy"]);
    }
    // Keeps the last level whose points are covered. With thresholds of 0, 100 and 250, a player
    // with 120 points passes the first two and is at level 2.
    const auto levelOf = [&](std::int64_t xp) {
        std::int64_t reached = 1;
        for (const auto& [level, needed] : required)
            reached = needed <= xp ? level : reached;
        return reached;
    };
    // Rounds up, because a part of a play still takes a whole one: with 250 points missing and 100
    // per play, (250 + 99) / 100 gives 3. The level must be one of those in the reply and lie
    // above xp.
    const auto playsFrom
        = [&](std::int64_t xp, std::int64_t level) { return (required[level] - xp + perPlay - 1) / perPlay; };
    const std::string* tutorialPlayer = demo().file("players/tutorial.json");
    ASSERT_NE(tutorialPlayer, nullptr);
    // The new player comes from a file of its own, not from the bootstrap reply, whose player is
    // already further on.
    const std::int64_t newPlayerXp = AmfJson::Json::parse(*tutorialPlayer)["user"]["xp"].get<std::int64_t>();
    EXPECT_EQ(levelOf(newPlayerXp), 1);
    const std::int64_t afterTutorial = newPlayerXp + perPlay;
    ASSERT_EQ(levelOf(afterTutorial), 2) << "the tutorial's scene ends at level 2";

    const DemoStory& chapterOne = demoStories().front();
    ASSERT_EQ(chapterOne.disposition, kMainStory);
    const DemoMission& first = chapterOne.missions.front();
    const std::int64_t playsToLevel3 = playsFrom(afterTutorial, 3);
    // Integer division counts whole plays only: an energy of 30 at a cost of 8 pays for 3. That
    // number must be smaller than the plays needed for level 3.
    EXPECT_LT(maxEnergy[2] / first.energyCost, playsToLevel3) << "the energy runs short before level 3";
    EXPECT_GE(playsToLevel3, 4);
    EXPECT_LE(playsToLevel3, 6);
    // The tutorial's play, those up to level 3, and one of each other scene of the chapter: about
    // ten plays of three minutes.
    const std::size_t plays = 1 + playsToLevel3 + (chapterOne.missions.size() - 1);
    // With five plays up to level 3 and five missions in the chapter, the sum is 1 + 5 + 4 = 10,
    // the middle of the allowed range. A change to points, thresholds or the number of missions
    // can move it out.
    EXPECT_GE(plays, 8u);
    EXPECT_LE(plays, 12u);

    const std::int64_t reputation = longLongValueOf(bootstrap["user"]["reputation"]);
    const auto statue = std::find_if(demoBuildings().begin(), demoBuildings().end(),
        [](const DemoBuilding& b) { return b.name == "egyptian_standing_anubis"; });
    ASSERT_NE(statue, demoBuildings().end());
    const int last = chapterOne.missions.back().reputation;
    // Together with the next check this leaves a window of ten: if the player and the statue come
    // to 45, the last scene may ask for 46 to 55.
    EXPECT_GT(last, reputation + statue->reputation) << "the last scene is a goal after the tutorial";
    EXPECT_LE(last, reputation + statue->reputation + 10) << "a building or an upgrade opens it";

    const std::int64_t demoXp = longLongValueOf(bootstrap["user"]["xp"]);
    // The target is the level after the demo player's present one, whatever that is, so the reply
    // must define one more level above it.
    EXPECT_LE(playsFrom(demoXp, levelOf(demoXp) + 1), 5) << "the demo player rises within five plays";
}

// What a player meets in the demo garden: every building on offer has art the garden can draw,
// its sell thumbnail is that art, and the time machine stands in the garden without being sold.
TEST(DemoContentTests, EveryBuildingOnOfferHasArtAndAThumbnailOfItsOwn)
{
    for (const DemoBuilding& b : demoBuildings()) {
        // Materials and time crystals are held, never placed: they have thumbnails, no garden art.
        if (b.kind == kExpansion || b.kind == kMaterial || b.kind == kTimeCrystal)
            continue;
        SCOPED_TRACE(std::string(b.name));
        EXPECT_NE(demo().file("cdn/" + DemoBuildingArt::assetKey(b.name)), nullptr);
        auto art = DemoBuildingArt::picture(b.name);
        ASSERT_TRUE(art.ok());
        const std::string* thumb = demo().file("cdn/" + DemoGardenEditPictures::thumbKey(b.name));
        ASSERT_NE(thumb, nullptr);
        // The builder holds files as strings, while the decoder takes bytes, so the thumbnail is
        // copied into a byte vector.
        auto shown = bldtool::Picture::decodePNG(std::vector<std::uint8_t>(thumb->begin(), thumb->end()));
        ASSERT_TRUE(shown.ok());
        // The thumbnail carries the art's own colours: its most frequent opaque colour is there.
        std::map<bldtool::Colour, int> counts;
        // Only fully opaque pixels are counted, so soft edges and the empty background can't
        // become the main colour.
        for (std::uint32_t y = 0; y < art->height; ++y)
            for (std::uint32_t x = 0; x < art->width; ++x)
                if (art->at(x, y)[3] == 255)
                    ++counts[art->at(x, y)];
        // max_element() on an empty map would return its end, which must not be dereferenced on
        // the next line.
        ASSERT_FALSE(counts.empty());
        const bldtool::Colour main = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& c) {
            return a.second < c.second;
        })->first;
        bool found = false;
        // The match is exact, alpha included, so at least one pixel of the thumbnail must keep the
        // colour unblended. Both loops stop at the first hit.
        for (std::uint32_t y = 0; y < shown->height && !found; ++y)
            for (std::uint32_t x = 0; x < shown->width && !found; ++x)
                found = shown->at(x, y) == main;
        EXPECT_TRUE(found);
    }
    const Value record = fixture("bootstrap.load")["dataVO"];
    // The time machine must be among the placed pieces, and its definition must be marked as not
    // for sale, or the player could buy a second one.
    bool placed = false;
    for (const Value& piece : record["museum_decorations"].items())
        placed = placed || longLongValueOf(piece["did"]) == kTimeMachineDid;
    EXPECT_TRUE(placed) << "the garden's way to the scenes";
    for (const Value& d : record["decoration_definitions"].items()) {
        if (d["name"].asString() == kTimeMachineName) {
            EXPECT_EQ(d["available_in_shop"].asString(), "0");
        }
    }
}

// Every findable thing of a scene lies whole between the top bar and the bottom bar.
TEST(DemoContentTests, SceneThingsLieBetweenTheBars)
{
    for (const DemoScene& scene : demoScenes()) {
        const SceneLayout layout = SceneLayouts::layoutOf(scene.name);
        for (const Placement& p : layout.placements) {
            const SceneThing* thing = SceneArt::thing(p.object);
            ASSERT_NE(thing, nullptr);
            // A placement's y is the middle of the thing, so half its height is taken off for the
            // top edge and added for the bottom. A thing 40 high at y 100 covers 80 to 120, and
            // both ends must lie within the playable band.
            EXPECT_GE(p.y - thing->height / 2, SceneLayouts::kPlayableTop) << scene.name << " " << p.object;
            EXPECT_LE(p.y + thing->height / 2, SceneLayouts::kPlayableBottom) << scene.name << " " << p.object;
        }
    }
}

TEST(DemoContentTests, StoriesAndMetaDataAreComplete)
{
    const Value stories = fixture("stories.get_stories")["dataVO"];
    ASSERT_EQ(stories.className(), "StoriesVO");
    std::set<int> dispositions;
    std::set<std::string> mids;
    for (const Value& story : stories["stories"].items()) {
        dispositions.insert(static_cast<int>(story["disposition"].asInt()));
        for (const Value& mission : story["missions"].items()) {
            // The set spans all stories, so a mission may not appear in two of them.
            EXPECT_TRUE(mids.insert(mission["mid"].asString()).second);
            // Each mission points back to the story that holds it; the two ids must agree although
            // they are read in different ways.
            EXPECT_EQ(longLongValueOf(mission["parent_stid"]), story["stid"].asInt());
            EXPECT_EQ(mission["scene"].className(), "SceneVO");
            EXPECT_FALSE(mission["scene"]["name"].asString().empty());
        }
    }
    // The whole set is compared, so a kind of story that goes missing and a new one that turns up
    // both fail.
    EXPECT_EQ(dispositions, (std::set<int> { 1, 3, 4, 6 }));
    EXPECT_EQ(stories["featured_stories"].size(), 1u);
    EXPECT_EQ(stories["crystal_stories"].size(), 1u);

    // This reply is wrapped in "payload", unlike the ones above that use "dataVO".
    const Value meta = fixture("service_meta.get_meta_data")["payload"]["serviceMetaCollectionVo"];
    EXPECT_TRUE(meta["catalogAssetsVersion"].isInteger());
    EXPECT_TRUE(meta["cdnInAppPurchaseVersion"].isString());
}

TEST(ContentBuilderTests, RefusesUnsafeOrRepeatedPaths)
{
    ContentBuilder builder;
    // Covers empty and absolute paths, climbing out, empty or dot segments, backslashes and a
    // trailing slash, each of which must be refused before anything is stored.
    for (const char* bad : { "", "/abs", "../up", "a/../b", "a//b", "a\\b", "./a", "a/" })
        EXPECT_FALSE(builder.addFile(bad, "x").ok()) << bad;
    EXPECT_FALSE(builder.addAsset("../x.xml", "x").ok());
    EXPECT_TRUE(builder.addAsset("xml/a.xml", "x").ok());
    // addAsset() stores below "cdn/", so this names the file that was just added. The second one
    // is refused instead of replacing the first.
    EXPECT_FALSE(builder.addFile("cdn/xml/a.xml", "y").ok());
    // Only the accepted asset has an entry; neither the refused asset nor the repeated file left
    // one behind.
    EXPECT_EQ(builder.catalogEntries().size(), 1u);
}

TEST(ContentBuilderTests, ReplacesOnlyFoldersItMade)
{
    test::TempFolder temp;
    temp.write("someone/notes.txt", "keep me");
    ContentBuilder builder;
    ASSERT_TRUE(builder.addFile("replies/a.json", "{}").ok());
    // The folder exists with a file in it but without the marker, so the builder must not treat it
    // as its own. The note has to survive the refusal.
    EXPECT_FALSE(builder.writeTo(temp / "someone").ok());
    EXPECT_TRUE(fileExists(temp / "someone/notes.txt"));

    ASSERT_TRUE(builder.writeTo(temp / "made").ok());
    // Put into a folder that the builder made, this file shows that a second write replaces the
    // folder as a whole and does not merge into it.
    temp.write("made/stale.json", "old");
    ASSERT_TRUE(builder.writeTo(temp / "made").ok());
    EXPECT_FALSE(fileExists(temp / "made/stale.json"));
    EXPECT_TRUE(fileExists(temp / "made/replies/a.json"));
    // The marker must be there again after the rewrite, because the next write depends on it to
    // recognise the folder.
    EXPECT_TRUE(fileExists(temp / "made" / kMarkerFile));
}

// Upgrades in the demo: the materials and the time crystal have thumbnails, the two upgradable
// buildings their "_upgraded" ones, and "museum.get_materials" lists rows for both with the
// material definitions beside them.
TEST(DemoContentTests, UpgradeMaterialsHaveRowsAndPictures)
{
    for (const char* name : { "mat_timber", "mat_brick", "mat_glazed_tile", "mat_time_crystal", "bld_pavilion_upgraded",
             "bld_pagoda_upgraded" }) {
        SCOPED_TRACE(name);
        EXPECT_NE(demo().file("cdn/" + DemoGardenEditPictures::thumbKey(name)), nullptr);
    }
    // Several rows may share a subkind, so sets are used: what counts is which values occur, not
    // how often.
    const Value data = fixture("museum.get_materials")["dataVO"];
    std::set<std::string> subkinds, kinds;
    for (const Value& row : data["upgrade_reqs"].items())
        subkinds.insert(stringValueOf(row["subkind"]));
    for (const Value& definition : data["decoration_definitions"].items())
        kinds.insert(stringValueOf(definition["kind"]));
    EXPECT_EQ(subkinds, (std::set<std::string> { "1", "2", "3" }))
        << "the pavilion's, the pagoda's, the crystal pavilion's";
    // The exact comparison also rules out definitions of any other kind in this reply.
    EXPECT_EQ(kinds, (std::set<std::string> { "10", "11" }));
}

} // namespace
} // namespace tessaly::content
