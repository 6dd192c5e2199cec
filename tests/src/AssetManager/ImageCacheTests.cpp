/*
 * Checks how the disk cache turns an address into a file name, and what it stores, finds and
 * refuses under that name. The cache is one shared object, so each test that stores data first
 * sets up a temporary home; the counts of files on disk rely on starting from an empty folder. The
 * naming test touches no disk and needs none.
 */
#include "AssetManager/ImageCache.h"

#include "foundation/FileUtils.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

TEST(ImageCacheTests, NamesAreThePathWithSlashesMadeUnderscores)
{
    const std::pair<const char*, const char*> cases[] = {
        { "/a/b.png?v=3", "_a_b.png" },
        { "http://cdn.test/a/b.png?v=3", "_a_b.png" },
        { "http://cdn.test:8080/a/b.png?v=4#frag", "_a_b.png" },
        { "https://other.host/a/b.png", "_a_b.png" },
        { "http://h/content/catalog/xml/zh_cn/text_manager_ui.xml?v=7",
            "_content_catalog_xml_zh_cn_text_manager_ui.xml" },
        { "a/b.png", "a_b.png" },
        { "Construction_3x3.bld", "Construction_3x3.bld" },
        { "http://cdn.test", "" },
        { "http://cdn.test?x=1", "" },
        { "", "" },
    };
    for (const auto& [address, name] : cases)
        EXPECT_EQ(ImageCache::getModifiedString(address), name) << address;
}

TEST(ImageCacheTests, EveryVersionOfAPathSharesOneFile)
{
    test::TempHome home;
    ImageCache& cache = ImageCache::sharedImageCache();
    const std::vector<std::uint8_t> bytes { 1, 2, 3 };
    ASSERT_TRUE(cache.storeData(bytes, "http://cdn.test/a/b.png?v=3").ok());
    EXPECT_TRUE(fileExists(cache.getCacheDirectoryName() / "_a_b.png"));
    // Host and version play no part in the name, so a file stored for v=3 also answers for v=4
    // elsewhere. A hit therefore doesn't prove that the version is the one asked for.
    EXPECT_TRUE(cache.hasImageDataWithKey("http://elsewhere/a/b.png?v=4"));
    EXPECT_EQ(cache.imageDataForKey("http://cdn.test/a/b.png"), bytes);
    EXPECT_EQ(cache.countImagesInDisk(), 1u);
    cache.deleteData("http://cdn.test/a/b.png?v=9");
    EXPECT_FALSE(cache.imageExistsInDisk("http://cdn.test/a/b.png?v=3"));
}

TEST(ImageCacheTests, NamesThatWouldLeaveTheFolderAreNeverWritten)
{
    test::TempHome home;
    ImageCache& cache = ImageCache::sharedImageCache();
    const std::vector<std::uint8_t> bytes { 1 };
    for (const char* address : { "..", ".", "a\\..\\b" })
        EXPECT_FALSE(cache.storeData(bytes, address).ok()) << address;
    EXPECT_FALSE(cache.storeData({}, "http://h/empty.png").ok());
    EXPECT_EQ(cache.countImagesInDisk(), 0u);
    EXPECT_FALSE(fileExists(home.home().cachesFolder() / "1"));
}

TEST(ImageCacheTests, AnInterruptedWriteLeavesNoCachedFile)
{
    test::TempHome home;
    ImageCache& cache = ImageCache::sharedImageCache();
    // Returning false from this hook breaks the write off before it completes.
    setAtomicWriteInterruption([](const std::filesystem::path&) { return false; });
    const std::vector<std::uint8_t> bytes(1000, 7);
    EXPECT_FALSE(cache.storeData(bytes, "http://h/cut.png").ok());
    // The hook outlives the test unless cleared, and would then break later atomic writes in the
    // same process.
    setAtomicWriteInterruption({});
    EXPECT_FALSE(cache.hasImageDataWithKey("http://h/cut.png"));
    EXPECT_FALSE(cache.imageDataForKey("http://h/cut.png").has_value());
}

} // namespace
} // namespace tessaly
