// The world reaches the stream manager through its own interface: streaming, the pump, the memory
// budget and the building-art cache all land on the one manager.
#include "AssetFixture.h"

#include "isoEngine/WorldResourceManager.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

class WorldResourceManagerTests : public AssetFixture { };

TEST_F(WorldResourceManagerTests, ForwardsStreamingPumpBudgetAndArtCache)
{
    ResourceStreamManager& manager = makeManager();
    WorldResourceManager world(manager);
    EXPECT_EQ(world.getBldManager(), &manager.getBldManager());

    world.setResourceCacheSize(4);
    m_net->files[m_net->base + "a"] = Bytes(3, 'a');
    m_net->files[m_net->base + "b"] = Bytes(3, 'b');
    Listener first, second;
    ASSERT_TRUE(world.stream("a", 2, false, first.success(), first.failure()));
    settle();
    ASSERT_TRUE(world.stream("b", 2, false, second.success(), second.failure()));
    settle();
    world.update();
    EXPECT_EQ(first.successes(), 1u);
    EXPECT_EQ(second.successes(), 1u);
    EXPECT_FALSE(manager.descriptorFor("a")) << "the budget set through the world applies";

    Listener withdrawn;
    m_net->files[m_net->base + "c"] = Bytes(1, 'c');
    world.stream("c", 2, false, withdrawn.success(), withdrawn.failure());
    world.unregisterForUpdates("c", withdrawn.success(), withdrawn.failure());
    settle();
    EXPECT_EQ(withdrawn.successes(), 0u);
}

} // namespace
} // namespace tessaly::test
