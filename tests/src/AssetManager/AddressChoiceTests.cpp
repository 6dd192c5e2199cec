/*
 * Checks which address ResourceStreamManager picks for a resource key: the catalogue folder for a
 * listed key, the plain content address for an unlisted one, a bundled file for a "bundle_" key,
 * and an empty string for a refused one. Most tests build the manager through the fixture, whose
 * downloader answers from memory, and ask decideWhichUrl() directly. Others stream a key and let
 * the pipeline settle, to see where the bytes came from or when the address was fixed.
 */
#include "AssetFixture.h"

#include "AssetManager/ResourceLoadDescriptor.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/vo/GameRulesVO.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

class AddressChoiceTests : public AssetFixture { };

TEST_F(AddressChoiceTests, ChoosesTheSourceOfEachKind)
{
    // The revisions cover the cases that matter: above zero, zero, below the bundle's -1, and
    // blank. A blank one leaves the key unlisted, so its address lacks the "catalog/" part.
    auto& manager = makeManager({ { "img/hero.png", "4" }, { "xml/zh_cn/text_manager_ui.xml", "2" },
        { "zero.png", "0" }, { "older.png", "-3" }, { "blank.png", "" } });
    // The listed XML file alone gets a "?v=" ending; its 7 is the text version that makeManager()
    // supplies.
    const std::pair<const char*, const char*> cases[] = {
        { "img/hero.png", "http://cdn.test/content/catalog/img/hero.png" },
        { "xml/zh_cn/text_manager_ui.xml", "http://cdn.test/content/catalog/xml/zh_cn/text_manager_ui.xml?v=7" },
        { "zero.png", "http://cdn.test/content/catalog/zero.png" },
        { "older.png", "older.png" }, // the bundle's revision (none, -1) is not below it
        { "blank.png", "http://cdn.test/content/blank.png" },
        { "img/unlisted.png", "http://cdn.test/content/img/unlisted.png" },
        { "game_static_catalogAssets.xml?v=3", "http://cdn.test/content/game_static_catalogAssets.xml?v=3" },
        { "/rooted.png", "http://cdn.test/content//rooted.png" },
        { "bundle_Construction_3x3.bld", "Construction_3x3.bld" },
        { "bundle_art/house.png", "art/house.png" },
        // "bundle_" counts only at the start of the key.
        { "art/bundle_house.png", "http://cdn.test/content/art/bundle_house.png" },
        // Absolute addresses and keys that escape their folder are refused.
        { "http://evil.test/x.png", "" },
        { "https://evil.test/x.png", "" },
        { "file:/etc/passwd", "" },
        { "C:x.png", "" },
        { "img/../../x.png", "" },
        { "..", "" },
        { "img\\x.png", "" },
        { "bundle_../Info.plist", "" },
        { "bundle_/etc/passwd", "" },
        { "bundle_", "" },
        { "", "" },
    };
    // EXPECT and not ASSERT, so one wrong address does not hide the rows after it.
    for (const auto& [key, address] : cases)
        EXPECT_EQ(manager.decideWhichUrl(key), address) << key;
}

// The content address comes without a closing "/" from the local server: an unlisted key is
// still joined to it with exactly one.
TEST_F(AddressChoiceTests, AnUnlistedKeyJoinsTheContentAddressWithOneSlash)
{
    auto& manager = makeManager({ { "img/hero.png", "4" } });
    // Changed after the catalogue has loaded, which works because the base is read when an address
    // is decided. "/rooted.png" gives one slash here and two in the test above, where the base
    // already ends in one.
    m_net->base = "http://cdn.test/content";
    const std::pair<const char*, const char*> cases[] = {
        { "xml/zh_cn/text_manager_items_scene_tea_house.xml",
            "http://cdn.test/content/xml/zh_cn/text_manager_items_scene_tea_house.xml" },
        { "/rooted.png", "http://cdn.test/content/rooted.png" },
    };
    for (const auto& [key, address] : cases)
        EXPECT_EQ(manager.decideWhichUrl(key), address) << key;
}

TEST_F(AddressChoiceTests, BundledFilesAreReadFromTheResourcesOnly)
{
    auto& manager = makeManager();
    // The file lies flat in the resources: for "bundle_art/house.png" the prefix is dropped and
    // the folder's slash becomes an underscore, giving "art_house.png".
    m_resources.write("art_house.png", "flattened path");
    m_resources.write("Construction_3x3.bld", "building art");
    Listener nested, plain, escaping;
    manager.stream("bundle_art/house.png", 1, false, nested.success(), nested.failure());
    manager.stream("bundle_Construction_3x3.bld", 1, false, plain.success(), plain.failure());
    manager.stream("bundle_../Info.plist", 3, false, escaping.success(), escaping.failure());
    // The outcomes are looked at only after the pipeline has settled, since answers may arrive
    // through the run loop.
    settle();
    ASSERT_EQ(nested.successes(), 1u);
    EXPECT_EQ(nested.calls[0].bytes, bytesOf("flattened path"));
    ASSERT_EQ(plain.successes(), 1u);
    EXPECT_EQ(plain.calls[0].bytes, bytesOf("building art"));
    EXPECT_EQ(escaping.failures(), 1u);
    EXPECT_EQ(m_net->requests.size(), 1u) << "only the catalogue was downloaded";
}

TEST_F(AddressChoiceTests, InCatalogMeansListedWithARevision)
{
    // A listed key with a blank revision counts the same as a key that is not listed at all.
    auto& manager = makeManager({ { "a.png", "1" }, { "b.png", "" } });
    EXPECT_TRUE(manager.isInCatalog("a.png"));
    EXPECT_FALSE(manager.isInCatalog("b.png"));
    EXPECT_FALSE(manager.isInCatalog("c.png"));
}

TEST_F(AddressChoiceTests, TheAddressIsChosenAtTheFirstRequest)
{
    auto& manager = makeManager({}, false);
    Listener early;
    // Set before initialize(), so the catalogue's request is held back and the key below is asked
    // for while the catalogue is still empty.
    m_net->hold = true;
    m_net->files[catalogUrl()] = bytesOf(catalogXml({ { "late.png", "2" } }));
    manager.initialize();
    manager.stream("late.png", 2, false, early.success(), early.failure());
    settle();
    // Cleared before the release, so requests made from here on are answered without a second
    // release.
    m_net->hold = false;
    m_net->releaseAll();
    settle();
    ASSERT_EQ(manager.catalog().size(), 1u);
    // Asked for before the catalogue arrived: keeps the base-address form.
    EXPECT_EQ(manager.descriptorFor("late.png")->getResourceUrl(), "http://cdn.test/content/late.png");
    // A new decision uses the catalogue, while the descriptor made earlier keeps the address it
    // was given.
    EXPECT_EQ(manager.decideWhichUrl("late.png"), "http://cdn.test/content/catalog/late.png");
}

TEST_F(AddressChoiceTests, TheTextVersionComesFromTheGameRules)
{
    // A registry of this test's own, made on first ask and let go as the test ends.
    ServerSession fresh({ .models = nullptr });
    auto models = ModelManager::getModelManagerInstance();
    auto game = models->getModelAs<GameModel>(GameModel::kClassName);
    ASSERT_TRUE(game);
    auto rules = std::make_shared<GameRulesVO>();
    rules->xmlVersion = 42;
    game->setTheGameRules(rules);

    // Made here and not by makeManager(), which would replace the version source with its fixed 7.
    ResourceStreamManager manager(m_net); // the default source: the game rules
    m_net->files[catalogUrl()] = bytesOf(catalogXml({ { "t.xml", "1" } }));
    manager.initialize();
    // The fixture's settle() works on the fixture's own manager, which this test never makes, so
    // the updates and the loop are turned by hand.
    for (int i = 0; i < 4; ++i) {
        manager.update();
        loop().pump();
    }
    // The 42 is the xmlVersion of the rules set above, which shows that the default source reads
    // them.
    EXPECT_EQ(manager.decideWhichUrl("t.xml"), "http://cdn.test/content/catalog/t.xml?v=42");
}

} // namespace
} // namespace tessaly::test
