/*
 * These tests pin how the world places, moves, flips and removes buildings on a 10 by 8 garden. A
 * test creates buildings through the fixture or directly through the world, then asks the world
 * for overlap counts, occupied area and construction data, and looks at the grid entries, the
 * views and the game-play queue that have to change along with them. Grid cells and world cells
 * differ by a fixed offset, (123, 124) in the numbers used here, so grid (0, 0) is entry (123,
 * 124). Listed buildings belong to the world until removeBuilding hands them back; previews belong
 * to the test, which returns them through removeFakeBuilding.
 */
#include "WorldTestSupport.h"

#include "isoEngine/isoRenderer/View.h"

#include <algorithm>

namespace tessaly::worldtest {

using iso::View;
namespace {

class WorldPlacement : public WorldTest {
protected:
    // The base set-up has to run first, because it creates the world that updateGrid is called on.
    void SetUp() override
    {
        WorldTest::SetUp();
        world->updateGrid(kGridWidth, kGridHeight);
    }
    static constexpr int kGridWidth = 10;
    static constexpr int kGridHeight = 8;
};

// One building alone in the garden, so the expected answer is either 0 overlaps or kOutsideGarden.
struct PlaceCase {
    const char* what;
    int width, height, x, z, rotation;
    int expected;
};

TEST_F(WorldPlacement, AFootprintMustLieInsideTheGarden)
{
    const int W = kGridWidth;
    const int H = kGridHeight;
    // A rotation of 1 swaps width and height. At x = 9 an unflipped 2x1 needs columns 9 and 10 and
    // falls outside, while the flipped one needs only column 9 and rows 0 and 1. At z = 7 it is
    // the other way round: flipped it needs rows 7 and 8, unflipped only row 7.
    const PlaceCase cases[] = {
        { "2x1 touching the right edge", 2, 1, W - 2, 0, 0, 0 },
        { "2x1 over the right edge", 2, 1, W - 1, 0, 0, World::kOutsideGarden },
        { "flipped to 1x2 at the right edge", 2, 1, W - 1, 0, 1, 0 },
        { "flipped 1x2 over the bottom edge", 2, 1, 0, H - 1, 1, World::kOutsideGarden },
        { "2x1 along the bottom edge", 2, 1, 0, H - 1, 0, 0 },
        { "left of the garden", 1, 1, -1, 0, 0, World::kOutsideGarden },
        { "above the garden", 1, 1, 0, -1, 0, World::kOutsideGarden },
        { "the whole garden", W, H, 0, 0, 0, 0 },
        { "one row too deep", W, H + 1, 0, 0, 0, World::kOutsideGarden },
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        BuildingController* b = place(definition("b", c.width, c.height), c.x, c.z, c.rotation);
        EXPECT_EQ(world->isBuildingPlaceable(b), c.expected);
        // The returned owner is dropped at once, which destroys the building, so the next case
        // starts with an empty garden and cannot count this one as an overlap.
        world->removeBuilding(b);
    }
}

struct Placed {
    int width, height, x, z, rotation;
};

// The two lists run in parallel: overlaps needs one entry for each building, as the test indexes
// both with the same i.
struct CollisionCase {
    const char* what;
    std::vector<Placed> buildings;
    std::vector<int> overlaps; // isBuildingPlaceable of each
};

TEST_F(WorldPlacement, OverlapsCountOtherBuildingsWithAreaInCommon)
{
    // Touching edges or corners share no area and count 0. In the flipped case the 3x1 turns into
    // column 0, rows 0 to 2, so it misses the neighbour at (1, 0) but covers the one at (0, 2),
    // which gives 1, 0, 1.
    const CollisionCase cases[] = {
        { "side by side", { { 2, 2, 0, 0, 0 }, { 2, 2, 2, 0, 0 } }, { 0, 0 } },
        { "overlapping by one cell", { { 2, 2, 0, 0, 0 }, { 2, 2, 1, 1, 0 } }, { 1, 1 } },
        { "corner to corner", { { 2, 2, 0, 0, 0 }, { 2, 2, 2, 2, 0 } }, { 0, 0 } },
        { "one under two", { { 3, 1, 0, 0, 0 }, { 1, 1, 0, 0, 0 }, { 1, 1, 2, 0, 0 } }, { 2, 1, 1 } },
        { "flipped into a neighbour", { { 3, 1, 0, 0, 1 }, { 1, 1, 1, 0, 0 }, { 1, 1, 0, 2, 0 } }, { 1, 0, 1 } },
        { "the same cell", { { 1, 1, 4, 4, 0 }, { 1, 1, 4, 4, 0 } }, { 1, 1 } },
    };
    for (const CollisionCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BuildingController*> placedBuildings;
        for (std::size_t i = 0; i < c.buildings.size(); ++i) {
            const Placed& p = c.buildings[i];
            placedBuildings.push_back(
                place(definition("b" + std::to_string(i), p.width, p.height), p.x, p.z, p.rotation));
        }
        // The questions start only when the whole case is placed, since a building asked earlier
        // would miss the neighbours that come after it.
        for (std::size_t i = 0; i < placedBuildings.size(); ++i) {
            EXPECT_EQ(world->isBuildingPlaceable(placedBuildings[i]), c.overlaps[i]) << "building " << i;
            // The count and the list must agree, and a building must not appear in its own list
            // even though it shares its whole area with itself.
            const auto collided = world->listCollidedBuildings(placedBuildings[i]);
            EXPECT_EQ(int(collided.size()), c.overlaps[i]) << "building " << i;
            EXPECT_EQ(std::count(collided.begin(), collided.end(), placedBuildings[i]), 0);
            // In list order.
            EXPECT_TRUE(std::is_sorted(collided.begin(), collided.end(), [&](auto* a, auto* b) {
                return std::find(placedBuildings.begin(), placedBuildings.end(), a)
                    < std::find(placedBuildings.begin(), placedBuildings.end(), b);
            }));
        }
        world->removeAllBuilding();
    }
}

TEST_F(WorldPlacement, APlacedBuildingIsTestedAtANewPositionAndPreviewsNeverCount)
{
    BuildingController* a = place(definition("a", 2, 2), 0, 0);
    BuildingController* b = place(definition("b", 2, 2), 4, 0);
    // The preview stands exactly on b. It must not be counted against b, yet it counts b itself
    // when it is the one being tested.
    auto preview = world->createFakeBuilding(definition("ghost", 2, 2), placed(4, 0), nullptr, 1);
    EXPECT_EQ(world->isBuildingPlaceable(b), 0);
    EXPECT_EQ(world->isBuildingPlaceable(preview.get()), 1);

    // At (1, 1) b covers columns and rows 1 to 2 and shares the single cell (1, 1) with a.
    world->moveBuilding(b, 1, 1);
    EXPECT_EQ(world->isBuildingPlaceable(b), 1);
    EXPECT_EQ(world->listCollidedBuildings(b), std::vector<BuildingController*> { a });
    // Columns 2 and 3 now lie between a, which ends at column 1, and the preview, which starts at
    // column 4, so b only touches its neighbours.
    world->moveBuilding(b, 2, 0);
    EXPECT_EQ(world->isBuildingPlaceable(b), 0);
    world->removeFakeBuilding(std::move(preview));
}

TEST_F(WorldPlacement, TheOccupiedAreaCountsUnrotatedFootprintsOfListedBuildings)
{
    BuildingController* a = place(definition("a", 3, 1), 0, 0, 1);
    BuildingController* b = place(definition("b", 2, 2), 4, 4);
    auto preview = world->createFakeBuilding(definition("ghost", 3, 3), placed(0, 4), nullptr, 1);
    // 3 * 1 for a plus 2 * 2 for b; the 9 cells of the preview stay out of the sum.
    EXPECT_EQ(world->occupiedArea(), 7);
    world->moveBuilding(b, 6, 4);
    world->flipBuilding(a);
    EXPECT_EQ(world->occupiedArea(), 7);

    // Holding the returned owner keeps a alive, so the second removal below still passes a valid
    // pointer, to a building the world no longer lists.
    std::unique_ptr<BuildingController> removed = world->removeBuilding(a);
    ASSERT_EQ(removed.get(), a);
    EXPECT_EQ(world->occupiedArea(), 4);
    // A second removal of the same building changes nothing.
    EXPECT_EQ(world->removeBuilding(a), nullptr);
    EXPECT_EQ(world->occupiedArea(), 4);
    EXPECT_EQ(world->buildingControllers().size(), 1u);
    world->removeFakeBuilding(std::move(preview));
    world->removeAllBuilding();
    EXPECT_EQ(world->occupiedArea(), 0);
    EXPECT_TRUE(world->buildingControllers().empty());
}

TEST_F(WorldPlacement, BuildingsRegisterTheirOriginCellUnderTheirType)
{
    // Both buildings share one origin cell without displacing each other, because the cell keeps a
    // separate entry per type: 2 for the road, 1 for the house.
    BuildingController* road = place(definition("road", 1, 1), 2, 3, 0, 2);
    BuildingController* house = place(definition("house", 2, 2), 2, 3, 0, 1);
    // Grid (2, 3) is world (125, 127); only the origin cell is registered.
    EXPECT_EQ(grid.getEntityAt(125, 127, 2), road);
    EXPECT_EQ(grid.getEntityAt(125, 127, 1), house);
    // This is grid (3, 4), the far corner of the 2x2 house: covered by its footprint, but not
    // registered.
    EXPECT_FALSE(grid.isOccupied(126, 128));

    // The move takes the type 1 entry along to (123 + 5, 124 + 5) = (128, 129) and must leave the
    // road's type 2 entry behind.
    world->moveBuilding(house, 5, 5);
    EXPECT_EQ(grid.getEntityAt(125, 127, 1), nullptr);
    EXPECT_EQ(grid.getEntityAt(128, 129, 1), house);
    EXPECT_EQ(grid.getEntityAt(125, 127, 2), road);

    // Flipping leaves the registration alone.
    world->flipBuilding(house);
    EXPECT_EQ(grid.getEntityAt(128, 129, 1), house);

    // The house has already left, so the road's entry was the last one in that cell and the cell
    // becomes free.
    world->removeBuilding(road);
    EXPECT_FALSE(grid.isOccupied(125, 127));
    EXPECT_TRUE(grid.isOccupied(128, 129));
}

TEST_F(WorldPlacement, ABuildingLeavingACellNeverClearsTheOneThatMovedOntoIt)
{
    BuildingController* a = place(definition("a", 1, 1), 0, 0);
    BuildingController* b = place(definition("b", 1, 1), 3, 3);
    world->moveBuilding(b, 0, 0); // b takes the cell's entry for its type
    // When a leaves, the entry in its old cell already names b. Clearing the cell by type alone
    // would lose b, so the entry may go only if it still names the building that leaves.
    world->moveBuilding(a, 6, 6);
    EXPECT_EQ(grid.getEntityAt(123, 124, 1), b);
    EXPECT_EQ(grid.getEntityAt(129, 130, 1), a);
    world->removeBuilding(a);
    EXPECT_EQ(grid.getEntityAt(123, 124, 1), b);
}

TEST_F(WorldPlacement, MovesCutToWholeCellsAndPlaceTheView)
{
    auto def = definition("a", 2, 1);
    BuildingController* a = place(def, 0, 0);
    // The fractions are dropped, not rounded: 3.9 becomes column 3 and 2.2 becomes row 2.
    world->moveBuilding(a, 3.9f, 2.2f);
    EXPECT_EQ(a->gridX(), 3);
    EXPECT_EQ(a->gridZ(), 2);
    EXPECT_EQ(a->getView()->xPos(), 126);
    EXPECT_EQ(a->getView()->zPos(), 126);
    // The view is placed at the middle of its footprint: world cell 126 plus half the width of 2,
    // less 128, gives -1 for x. For z the half height is 0.5, which gives -1.5.
    EXPECT_EQ(a->getView()->position().x, 126 + 1.0f - 128);
    EXPECT_EQ(a->getView()->position().z, 126 + 0.5f - 128);

    world->moveBuilding(nullptr, 1, 1); // logged, nothing else
    world->flipBuilding(nullptr);
    world->flipBuilding(nullptr, 1);
    EXPECT_EQ(world->removeBuilding(nullptr), nullptr);
}

TEST_F(WorldPlacement, FlippingTogglesOrSetsTheRotation)
{
    // The test keeps the placement record and calls createBuilding itself, since place() would
    // hide the record. Flips are expected to be written to this shared record as well as shown by
    // the view.
    auto record = placed(1, 1);
    BuildingController* a = world->createBuilding(definition("a", 3, 1), record, nullptr, 1);
    EXPECT_FALSE(a->getView()->isFlipped());
    world->flipBuilding(a);
    EXPECT_EQ(record->b_rotation, 1);
    EXPECT_TRUE(a->getView()->isViewFlipped());
    world->flipBuilding(a);
    EXPECT_EQ(record->b_rotation, 0);
    EXPECT_FALSE(a->getView()->isViewFlipped());
    // With a second argument the rotation is set rather than toggled, so the result does not
    // depend on the earlier state.
    world->flipBuilding(a, 1);
    EXPECT_EQ(record->b_rotation, 1);
    EXPECT_TRUE(a->getView()->isFlipped());
    world->flipBuilding(a, 0);
    EXPECT_EQ(record->b_rotation, 0);

    // A building created flipped shows flipped.
    BuildingController* b = place(definition("b", 3, 1), 5, 5, 1);
    EXPECT_TRUE(b->getView()->isViewFlipped());
}

TEST_F(WorldPlacement, ViewsJoinAndLeaveTheMainView)
{
    // The main view already holds renderables before the first building, so the counts below are
    // relative to this number.
    const std::size_t tiles = world->getMainView()->renderableCount();
    BuildingController* a = place(definition("a", 1, 1), 0, 0);
    auto preview = world->createFakeBuilding(definition("ghost", 1, 1), placed(1, 1), nullptr, 1);
    EXPECT_EQ(world->getMainView()->renderableCount(), tiles + 2);
    // A preview gets a depth bias, except for the one type that is exempt from it, tested next.
    EXPECT_EQ(preview->getView()->depthBias().z, World::kPreviewDepthBias);
    auto flat
        = world->createFakeBuilding(definition("road", 1, 1), placed(1, 1), nullptr, World::kTypeWithoutPreviewBias);
    EXPECT_EQ(flat->getView()->depthBias().z, 0);
    // The preview shows its definition as state 0, not animated.
    ASSERT_EQ(preview->getView()->buildingState().size(), 1u);
    EXPECT_FALSE(preview->getView()->isAnimated());

    world->removeFakeBuilding(std::move(preview));
    world->removeFakeBuilding(std::move(flat));
    // The owner is held while the views are counted, so the view has to leave the main view
    // through the removal and not through the building's destruction.
    auto removed = world->removeBuilding(a);
    EXPECT_EQ(world->getMainView()->renderableCount(), tiles);
}

TEST_F(WorldPlacement, FiveConstructionSitesMatchByFootprint)
{
    struct Site {
        const char* asset;
        int width, height;
        const char* key;
    };
    const Site sites[] = {
        { "bundle_Construction_3x3.bld", 3, 3, "-101" },
        { "bundle_Construction_1x1.bld", 1, 1, "-102" },
        { "bundle_Construction_1x2.bld", 1, 2, "-103" },
        { "bundle_Construction_2x1.bld", 2, 1, "-104" },
        { "bundle_Construction_2x2.bld", 2, 2, "-105" },
    };
    const auto& data = world->constructionData();
    // The loop uses one index for both lists, so a different size has to end the test here.
    ASSERT_EQ(data.size(), std::size(sites));
    for (std::size_t i = 0; i < data.size(); ++i) {
        SCOPED_TRACE(sites[i].asset);
        EXPECT_EQ(data[i]->getstd_m_asset_url(), sites[i].asset);
        EXPECT_EQ(data[i]->m_width, sites[i].width);
        EXPECT_EQ(data[i]->m_height, sites[i].height);
        EXPECT_EQ(data[i]->getstd_m_key(), sites[i].key);
        auto found = world->getConstructionData(definition("x", sites[i].width, sites[i].height).get());
        // The lookup must return the very object in the list, not an equal copy.
        EXPECT_EQ(found, data[i]);
    }
    // Only an exact footprint matches. Width and height are not interchangeable, and a larger site
    // such as 3x3 does not stand in for 3x2.
    EXPECT_EQ(world->getConstructionData(definition("x", 3, 2).get()), nullptr);
    EXPECT_EQ(world->getConstructionData(definition("x", 2, 3).get()), nullptr);
    EXPECT_EQ(world->getConstructionData(nullptr), nullptr);

    world->addConstructionData(nullptr);
    EXPECT_EQ(world->constructionData().size(), std::size(sites));
    auto wide = definition("-106", 3, 2);
    world->addConstructionData(wide);
    EXPECT_EQ(world->getConstructionData(definition("x", 3, 2).get()), wide);
}

TEST_F(WorldPlacement, TheGamePlayControllerJoinsTheQueueAndDressesTheView)
{
    auto controller = std::make_shared<FakeGamePlayController>();
    // An unfinished controller selects state 0, the construction site, when it is initialized. For
    // a 2x2 house that is the site with key -105, and the house's own art becomes state 1.
    controller->finished = false;
    BuildingController* house = world->createBuilding(definition("house", 2, 2), placed(1, 1), controller, 1);
    EXPECT_EQ(controller->parent, house);
    ASSERT_EQ(gameView.queue.size(), 1u);
    EXPECT_EQ(gameView.queue.front(), controller);
    const auto& states = house->getView()->buildingState();
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0]->getstd_m_key(), "-105");
    EXPECT_EQ(states[1]->getstd_m_key(), "house");
    EXPECT_EQ(house->getView()->currentState(), 0);

    auto replacement = std::make_shared<FakeGamePlayController>();
    // The old controller has to leave the queue as the new one joins, or the size would be 2.
    house->setGamePlayController(replacement);
    ASSERT_EQ(gameView.queue.size(), 1u);
    EXPECT_EQ(gameView.queue.front(), replacement);

    world->removeBuilding(house).reset();
    EXPECT_TRUE(gameView.queue.empty());
}

TEST_F(WorldPlacement, RemovingEveryBuildingCopesWithBuildingsThatLeaveOnTheWay)
{
    auto firstController = std::make_shared<FakeGamePlayController>();
    BuildingController* first = world->createBuilding(definition("first", 1, 1), placed(0, 0), firstController, 1);
    BuildingController* second = place(definition("second", 1, 1), 2, 0);
    BuildingController* third = place(definition("third", 1, 1), 4, 0);
    (void)first;
    (void)third;
    // When the first building's controller leaves the game-play queue, the garden drops the second.
    std::vector<std::unique_ptr<BuildingController>> dropped;
    // The callback re-enters the world while removeAllBuilding is still running, so the list of
    // buildings shrinks under that call. The dropped building is kept so the test can check that
    // it was handed out exactly once.
    gameView.onRemove = [&](const std::shared_ptr<IGamePlayUpdater>& object) {
        if (object == firstController)
            dropped.push_back(world->removeBuilding(second));
    };
    world->removeAllBuilding();
    // The callback refers to locals of this test, while gameView lives on until the fixture is
    // destroyed, so it must not stay installed.
    gameView.onRemove = nullptr;
    EXPECT_TRUE(world->buildingControllers().empty());
    EXPECT_EQ(world->occupiedArea(), 0);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped.front().get(), second);
    // This is grid (4, 0), the cell of the third building, which would still be occupied if the
    // removal had skipped the one after the dropped building.
    EXPECT_FALSE(grid.isOccupied(127, 124));
    EXPECT_EQ(world->getMainView()->renderableCount(), grid.tiles().size());
}

} // namespace
} // namespace tessaly::worldtest
