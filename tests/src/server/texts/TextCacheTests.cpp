/*
 * Runs the text cache against real folders: a temporary home whose caches folder holds the cache,
 * and a second temporary folder that plays the bundled resources. The tests put small files in
 * either folder, call the version check, the copy or the deletion, and then judge the outcome by
 * what lies on disk. One cache object serves a whole test, so its steps build on the marker and
 * files that earlier steps left behind.
 */
#include "foundation/FileUtils.h"
#include "server/boot/TextCache.h"
#include "src/server/ScopedEnvironment.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;

class TextCacheTests : public ::testing::Test {
protected:
    TextCacheTests()
        : m_cache(m_home.home().cachesFolder())
        , m_resources(uniqueTempFolder("tessaly-resources"))
    {
    }
    ~TextCacheTests() override
    {
        // The error_code overload reports a failure instead of throwing, which matters in a
        // destructor: an exception leaving it would end the test program.
        std::error_code ignored;
        fs::remove_all(m_resources, ignored);
    }

    // A failed ASSERT here returns only from this helper, not from the calling test, which goes on
    // and fails at its own checks.
    void write(const fs::path& path, std::string_view text = "<root/>")
    {
        ASSERT_TRUE(createFolder(path.parent_path()).ok());
        // The stream is a temporary, so it is closed and its text written out at the end of this
        // statement, before the check below.
        std::ofstream(path, std::ios::binary) << text;
        ASSERT_TRUE(fileExists(path));
    }
    fs::path cached(std::string_view name) const { return m_cache.getCacheDirectoryName() / name; }
    // An unreadable folder gives an empty list, so a comparison with the expected marker fails
    // cleanly instead of dereferencing an error.
    std::vector<std::string> versions() const
    {
        auto entries = listFolder(m_cache.versionFolder());
        return entries ? *entries : std::vector<std::string> {};
    }

    // Must stay declared before m_cache: members are built in declaration order, and the cache
    // takes its folder from this home.
    TempHome m_home;
    TextCache m_cache;
    fs::path m_resources;
};

TEST_F(TextCacheTests, ANewerTextVersionDiscardsTheCachedTextsOnce)
{
    // A text at the top, a text in a subfolder and an image: the check has to find texts below the
    // top level and leave other files alone.
    write(cached("_cdn_catalog_xml_zh_cn_text_manager_ui.xml"));
    write(cached("sub/_cdn_catalog_xml_zh_cn_text_manager_iso.xml"));
    write(cached("_cdn_img_building.png"), "png");
    struct Step {
        int version;
        std::vector<std::string> recorded;
        bool textsKept;
    };
    // The rows run in order on one cache. Version 2 expects no texts because step 4 removed them
    // and nothing has written them back, not because an older version deletes anything.
    const Step steps[] = {
        { 3, { "3" }, true }, // no marker yet: only recorded
        { 3, { "3" }, true }, // the same version: nothing
        { 4, { "4" }, false }, // newer: the texts go, the marker moves
        { 2, { "4" }, false }, // older: nothing
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("version " + std::to_string(step.version));
        m_cache.check_xml_version(step.version);
        EXPECT_EQ(versions(), step.recorded);
        EXPECT_EQ(fileExists(cached("_cdn_catalog_xml_zh_cn_text_manager_ui.xml")), step.textsKept);
        EXPECT_EQ(fileExists(cached("sub/_cdn_catalog_xml_zh_cn_text_manager_iso.xml")), step.textsKept);
        EXPECT_TRUE(fileExists(cached("_cdn_img_building.png")));
    }
    // Texts cached again later stay through an unchanged version.
    write(cached("_cdn_catalog_xml_zh_cn_text_manager_ui.xml"));
    // The recorded version is still 4 here, since the step with version 2 did not lower it.
    m_cache.check_xml_version(4);
    EXPECT_TRUE(fileExists(cached("_cdn_catalog_xml_zh_cn_text_manager_ui.xml")));
}

TEST_F(TextCacheTests, LocalModeCopiesTheBundledTextsUnderTheirContentNames)
{
    write(m_resources / "game_static_catalogAssets.xml", "<catalog/>");
    // Each language's files carry the language in their body, so the content check shows which set
    // was copied even where only the name was asked for.
    for (const std::string& name : TextCache::resourceNames("zh_tw/"))
        write(m_resources / name, "<root><zh_tw/></root>");
    for (const std::string& name : TextCache::resourceNames("zh_cn/"))
        write(m_resources / name, "<root><zh_cn/></root>");

    struct Case {
        const char* name;
        const char* language;
        const char* base;
        const char* expectedUi;
        const char* expectedContent;
    };
    const Case cases[] = {
        { "zh_tw with a content path", "zh_tw/", "http://cdn.example/static/content",
            "_static_content_catalog_xml_zh_tw_text_manager_ui.xml", "<root><zh_tw/></root>" },
        { "any other language folder takes the zh_tw files", "en_us/", "http://cdn.example/static/content",
            "_static_content_catalog_xml_zh_tw_text_manager_ui.xml", "<root><zh_tw/></root>" },
        { "zh_cn, host with a port", "zh_cn/", "http://127.0.0.1:8080/cdn",
            "_cdn_catalog_xml_zh_cn_text_manager_ui.xml", "<root><zh_cn/></root>" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the folder makes the count below cover this case alone, and makes the copy work
        // without an existing cache folder.
        ASSERT_TRUE(removePath(m_cache.getCacheDirectoryName()).ok());
        m_cache.copyToCache(m_resources, c.base, c.language);
        auto copied = readTextFile(cached(c.expectedUi));
        ASSERT_TRUE(copied.ok());
        EXPECT_EQ(*copied, c.expectedContent);
        const std::string prefix = TextCache::cachePrefix(c.base);
        EXPECT_TRUE(fileExists(cached(prefix + "game_static_catalogAssets.xml")));
        auto all = listFolder(m_cache.getCacheDirectoryName());
        ASSERT_TRUE(all.ok());
        EXPECT_EQ(all->size(), 16u); // the catalogue and fifteen texts
    }
    EXPECT_EQ(TextCache::resourceNames("zh_cn/").front(), "catalog_xml_zh_cn_text_manager_ui.xml");
    EXPECT_EQ(TextCache::resourceNames("zh_cn/").back(), "catalog_xml_zh_cn_text_manager_quests.xml");

    // An existing copy is kept (the bootstrap removes the cached texts first).
    write(cached("_cdn_catalog_xml_zh_cn_text_manager_ui.xml"), "old");
    m_cache.copyToCache(m_resources, "http://127.0.0.1:8080/cdn", "zh_cn/");
    EXPECT_EQ(*readTextFile(cached("_cdn_catalog_xml_zh_cn_text_manager_ui.xml")), "old");
    m_cache.delete_cache_xml();
    m_cache.copyToCache(m_resources, "http://127.0.0.1:8080/cdn", "zh_cn/");
    EXPECT_EQ(*readTextFile(cached("_cdn_catalog_xml_zh_cn_text_manager_ui.xml")), "<root><zh_cn/></root>");
}

TEST_F(TextCacheTests, ContentAddressesNeverLeadOutOfTheCacheFolder)
{
    write(m_resources / "game_static_catalogAssets.xml", "<catalog/>");
    for (const std::string& name : TextCache::resourceNames("zh_cn/"))
        write(m_resources / name);
    const std::string hostile[]
        = { "http://h/../../..", "http://h/a\\..\\..\\b", "http://h/..", "../../up", std::string("http://h/x\0y", 12) };
    for (const std::string& base : hostile) {
        SCOPED_TRACE(base);
        m_cache.copyToCache(m_resources, base, "zh_cn/");
    }
    // Everything written stayed directly in the cache folder.
    auto inside = enumerateFolder(m_cache.getCacheDirectoryName());
    ASSERT_TRUE(inside.ok());
    for (const fs::path& item : *inside)
        EXPECT_FALSE(item.has_parent_path()) << item;
    auto home = enumerateFolder(m_home.root());
    ASSERT_TRUE(home.ok());
    // Looks at the whole home as well, because a file that climbed out of the cache folder would
    // not show in the listing above.
    for (const fs::path& item : *home) {
        const std::string text = item.generic_string();
        EXPECT_TRUE(text.starts_with("caches") || text.starts_with("documents") || text == "defaults.plist") << text;
    }
    // The dots survive, but each slash has become an underscore, so the result is one plain file
    // name prefix and no path.
    EXPECT_EQ(TextCache::cachePrefix("http://h/../../.."), "_.._.._.._");
}

} // namespace
} // namespace tessaly::test
