#include "AssetFixture.h"

#include "AssetManager/ResourceLoadDescriptor.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

class MemoryCacheTests : public AssetFixture {
protected:
    void SetUp() override
    {
        makeManager();
        m_manager->setResourceCacheSize(10);
    }
    // Serves `size` bytes under the key and streams it to a new listener.
    Listener& load(const std::string& key, std::size_t size, bool wait = true)
    {
        m_net->files[m_net->base + key] = Bytes(size, static_cast<std::uint8_t>(key[0]));
        m_listeners.emplace_back(std::make_unique<Listener>());
        m_manager->stream(key, 2, false, m_listeners.back()->success(), m_listeners.back()->failure());
        if (wait)
            settle();
        return *m_listeners.back();
    }
    std::vector<std::unique_ptr<Listener>> m_listeners;
};

TEST_F(MemoryCacheTests, ALoadLargerThanTheThresholdIsKeptUntilTheNextOne)
{
    m_manager->setResourceCacheSize(2 << 20);
    load("big", 3 << 20);
    EXPECT_EQ(m_manager->cacheSize(), std::size_t { 3 } << 20);
    EXPECT_TRUE(m_manager->descriptorFor("big"));
    load("next", 100);
    EXPECT_FALSE(m_manager->descriptorFor("big")) << "dropped by the next arrival";
    EXPECT_EQ(m_manager->cacheSize(), 100u);
    EXPECT_EQ(m_manager->cachedCount(), 1u);
}

TEST_F(MemoryCacheTests, ARequestedAgainResourceStaysInTheAgeListAndCounts)
{
    load("a", 4);
    load("b", 4);
    EXPECT_EQ(m_manager->cacheSize(), 8u);
    Listener& again = load("a", 4);
    EXPECT_EQ(again.successes(), 1u);
    EXPECT_EQ(m_manager->cacheSize(), 8u) << "still counted against the threshold";
    EXPECT_EQ(m_manager->cachedCount(), 2u);
    load("c", 4); // 12 >= 10: the oldest is now b, not a
    EXPECT_FALSE(m_manager->descriptorFor("b"));
    EXPECT_TRUE(m_manager->descriptorFor("a"));
    EXPECT_EQ(m_manager->cacheSize(), 8u);
    // Requesting every key over and over never lets memory grow past the threshold.
    for (int round = 0; round < 20; ++round) {
        for (const char* key : { "a", "b", "c", "d", "e" })
            load(key, 4);
        EXPECT_LT(m_manager->cacheSize(), 10u);
    }
}

TEST_F(MemoryCacheTests, ADescriptorWaitingForItsAnnouncementOutlivesItsDrop)
{
    load("a", 6);
    m_net->hold = true;
    load("b", 6, false);
    m_manager->update(); // b is loading
    Listener& waiting = load("a", 6, false); // a is loaded: queued for the next pump
    m_net->releaseAll();
    loop().pump(); // b arrives: 12 >= 10 drops a from the cache
    EXPECT_FALSE(m_manager->descriptorFor("a"));
    m_manager->update();
    ASSERT_EQ(waiting.calls.size(), 1u);
    EXPECT_TRUE(waiting.calls[0].success);
    EXPECT_EQ(waiting.calls[0].bytes, Bytes(6, 'a'));
}

TEST_F(MemoryCacheTests, AWithdrawnPairOfADroppedDescriptorIsNotCalled)
{
    load("a", 6);
    m_net->hold = true;
    load("b", 6, false);
    m_manager->update();
    Listener& leaving = load("a", 6, false);
    m_net->releaseAll();
    loop().pump(); // drops a while it waits for its announcement
    m_manager->unregisterForUpdates("a", leaving.success(), leaving.failure());
    m_manager->update();
    EXPECT_TRUE(leaving.calls.empty());
}

} // namespace
} // namespace tessaly::test
