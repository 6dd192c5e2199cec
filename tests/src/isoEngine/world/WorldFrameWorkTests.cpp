#include "WorldTestSupport.h"

#include <cstring>
#include <functional>

namespace tessaly::worldtest {
namespace {

// A frame's work follows what changed: the kept draw order takes in a building that moved, came
// or went as sorting everything again would, a pan keeps every projection, and only the buildings
// that animate are stepped.
class WorldFrameWork : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        world->updateGrid(8, 8);
        shelveGround(64, 32);
        lantern = definition("lantern", 1, 1);
        tower = definition("tower", 1, 1);
        for (int z = 1; z < 7; z += 2)
            for (int x = 1; x < 7; x += 2) {
                BuildingController* b = place(x == z ? tower : lantern, x, z);
                giveArt(b, x == z ? sized(40, 50, kBlue) : sized(30, 60, kYellow));
            }
        frame();
        frame();
    }

    iso::View& view() { return *world->getMainView(); }

    // The draw order a projection of everything gives (a zoom there and back), against which the
    // kept one is held; the camera is left as it was.
    std::vector<int> orderSortedAgain()
    {
        const float zoom = world->zoom();
        world->setZoom(zoom * 2);
        world->updateCamera();
        frame();
        world->setZoom(zoom);
        world->updateCamera();
        frame();
        return view().drawOrder();
    }

    BuildingController* at(int x, int z)
    {
        for (const auto& b : world->buildingControllers())
            if (b->gridX() == x && b->gridZ() == z)
                return b.get();
        return nullptr;
    }

    std::shared_ptr<DecorationVO> lantern;
    std::shared_ptr<DecorationVO> tower;
};

struct OrderCase {
    const char* what;
    std::function<void()> change;
};

TEST_F(WorldFrameWork, TheKeptOrderTakesInWhatMovedCameOrWent)
{
    std::unique_ptr<BuildingController> taken;
    const OrderCase cases[] = {
        { "a building moved to the back", [this] { world->moveBuilding(at(5, 5), 0, 0); } },
        { "a building moved to the front", [this] { world->moveBuilding(at(1, 3), 7, 7); } },
        { "a building moved beside its neighbour", [this] { world->moveBuilding(at(3, 1), 4, 3); } },
        { "a building placed in the middle", [this] { giveArt(place(tower, 4, 4), sized(40, 50, kBlue)); } },
        { "a building taken away", [&] { taken = world->removeBuilding(at(5, 3)); } },
        { "two buildings swapped",
            [this] {
                BuildingController* a = at(1, 5);
                BuildingController* b = at(5, 1);
                world->moveBuilding(a, 5, 1);
                world->moveBuilding(b, 1, 5);
            } },
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int> before = view().drawOrder();
        c.change();
        frame();
        const std::vector<int> kept = view().drawOrder();
        EXPECT_NE(kept, before) << "the change shows in the order";
        EXPECT_EQ(kept, orderSortedAgain());
    }
}

TEST_F(WorldFrameWork, APanProjectsNothingAgainAndTheOrderFollowsWhatItBringsIn)
{
    // Far enough that buildings leave the screen and others come in, and back.
    world->setZoom(2);
    world->updateCamera();
    frame();
    const Vector4 start = world->world();
    const std::size_t drawnAtStart = view().drawOrder().size();
    bool someLeft = false;
    for (const float dx : { 40.0f, 150.0f, 300.0f, 450.0f, 150.0f, 0.0f }) {
        SCOPED_TRACE(dx);
        const std::vector<Vector4> projected(view().vertices(), view().vertices() + view().vertexArraySize());
        world->setWorld({ start.x + dx, start.y + dx / 3, start.z, start.w });
        world->updateCamera();
        frame();
        const std::vector<Vector4> after(view().vertices(), view().vertices() + view().vertexArraySize());
        ASSERT_EQ(projected.size(), after.size());
        EXPECT_EQ(std::memcmp(projected.data(), after.data(), after.size() * sizeof(Vector4)), 0)
            << "the pan projected vertices again";
        const std::vector<int> kept = view().drawOrder();
        someLeft = someLeft || kept.size() < drawnAtStart;
        EXPECT_EQ(kept, orderSortedAgain());
    }
    EXPECT_TRUE(someLeft) << "the pan took some of the garden off the screen";
    EXPECT_EQ(view().drawOrder().size(), drawnAtStart);
}

TEST_F(WorldFrameWork, OnlyTheAnimatingBuildingsAreStepped)
{
    auto mill = definition("mill", 1, 1, "7", "2");
    BuildingController* turning = place(mill, 6, 6, 0, 1, 2);
    giveArt(turning, { .frames = { kBlue, kYellow } });
    frame();
    ASSERT_TRUE(turning->getView()->isAnimated());
    EXPECT_EQ(world->animatingCount(), 1u) << "of " << world->buildingControllers().size() << " buildings";

    const std::int64_t elapsed = turning->getView()->elapsedMs();
    advance(0.25);
    frame();
    EXPECT_EQ(turning->getView()->elapsedMs(), elapsed + 250);

    // One placed later joins; one taken away is stepped no more.
    BuildingController* second = place(mill, 0, 6, 0, 1, 2);
    giveArt(second, { .frames = { kBlue, kYellow } });
    frame();
    EXPECT_EQ(world->animatingCount(), 2u);
    std::unique_ptr<BuildingController> removed = world->removeBuilding(turning);
    const std::int64_t secondElapsed = second->getView()->elapsedMs();
    advance(0.1);
    frame();
    EXPECT_EQ(world->animatingCount(), 1u);
    EXPECT_EQ(second->getView()->elapsedMs(), secondElapsed + 100);
}

// A building under construction shows its site animated, but a site of one picture never changes:
// the frames neither step it nor stay at full rate for it, however many are building.
TEST_F(WorldFrameWork, ASiteOfOnePictureIsNotSteppedWhileItBuilds)
{
    auto statue = definition("statue", 1, 1, "1", "0");
    std::vector<BuildingController*> sites;
    for (int i = 0; i < 20; ++i) {
        sites.push_back(place(statue, i % 10, i / 10));
        giveArt(sites.back(), sized(16, 16), true);
    }
    frame();
    for (BuildingController* site : sites) {
        ASSERT_TRUE(site->getView()->isAnimated()) << "the site is shown as animated";
        EXPECT_FALSE(site->getView()->stepsFrames());
    }
    EXPECT_EQ(world->animatingCount(), 0u);
    const std::int64_t elapsed = sites.front()->getView()->elapsedMs();
    advance(0.5);
    frame();
    EXPECT_EQ(sites.front()->getView()->elapsedMs(), elapsed) << "nothing stepped it";

    // Its next state with moving art is stepped again.
    auto mill = definition("mill", 1, 1, "7", "2");
    BuildingController* turning = place(mill, 6, 6, 0, 1, 2);
    giveArt(turning, { .frames = { kBlue, kYellow } });
    frame();
    EXPECT_EQ(world->animatingCount(), 1u);
}

} // namespace
} // namespace tessaly::worldtest
