/*
 * Checks how a player's placed pieces become a garden: grid size, buildings, fence, camera and the
 * calls around them. Tests either store the pieces with the player and call build, which takes the
 * full route, or hand them to the builder through buildWith, which skips the player's record. In
 * both cases a piece is matched to its definition by did, the expansions settle the grid, and
 * pieces that cannot stand on it are passed over.
 */
#include "GardenFixture.h"
#include "garden/world/FinishedPieceController.h"
#include "server/vo/GameRulesVO.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

class GardenBuildTests : public GardenFixture {
protected:
    GardenBuildTests()
    {
        // The third and fourth arguments are the sides in cells. Kind 4 is an expansion, 2 a
        // wonder and 6 a path, and the tests rely on these dids.
        define("1502", "4", 10, 10);
        define("1201", "7", 2, 2);
        define("1301", "2", 3, 3);
        define("1401", "6");
        define("1001", "8");
    }

    // Builds `placed` with the model's definitions, as BuildUserGarden is run.
    void buildWith(const BuildUserGarden::Placed& placed)
    {
        builder->buildUserGardenWith(
            BuildUserGarden::parametersFor(placed, *game()->decorationDefinitionDictionary()), nullptr);
    }
};

TEST_F(GardenBuildTests, EachKindBecomesItsBuildingAndTheExpansionSizesTheGarden)
{
    std::vector<std::shared_ptr<IBuildingGamePlayController>> made;
    std::vector<bool> wonders;
    GardenHooks h = hooks();
    // Notes the wonder flag of each request in build order and hands out a real controller, so the
    // buildings can be checked for having one.
    h.makeController = [&](const auto&, const auto&, bool wonder) {
        wonders.push_back(wonder);
        made.push_back(std::make_shared<FinishedPieceController>());
        return made.back();
    };
    // The changed hooks must be in place before the build, which is when controllers are made.
    builder->setHooks(h);
    usePlaced({ piece(1, "1502", 0, 0), piece(2, "1201", 1, 1), piece(3, "1301", 5, 5), piece(4, "1401", 0, 4),
        piece(5, "1001", 9, 9) });
    build();

    EXPECT_EQ(grid.width(), 10);
    EXPECT_EQ(grid.height(), 10);
    struct Case {
        int mdid;
        std::int32_t type;
    };
    // The path, piece 4, gets type 2, while the wonder and the ordinary pieces get type 1.
    for (const Case& c : { Case { 2, 1 }, Case { 3, 1 }, Case { 4, 2 }, Case { 5, 1 } }) {
        SCOPED_TRACE(c.mdid);
        BuildingController* b = buildingOf(c.mdid);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->buildingType(), c.type);
        EXPECT_NE(b->gamePlayController(), nullptr);
    }
    EXPECT_EQ(buildingOf(1), nullptr) << "an expansion is never drawn";
    EXPECT_EQ(wonders, (std::vector<bool> { false, true, false, false })) << "the expansion gets no controller";
    EXPECT_EQ(gameView.queue.size(), 5u) << "four pieces and the road tiler";
    EXPECT_EQ(builder->fenceBuildingControllers().size(), 44u);
}

TEST_F(GardenBuildTests, WithMainAppOffOnlyTheGridAndTheFenceAreBuilt)
{
    // Set before the build. The building added next stands for a garden that was already on show.
    mainApp = false;
    world->createBuilding(define("9", "8"), piece(99, "9", 0, 0), nullptr, 1);
    usePlaced({ piece(1, "1502", 0, 0), piece(2, "1201", 1, 1) });
    build();
    EXPECT_TRUE(world->buildingControllers().empty()) << "the old garden is cleared too";
    EXPECT_EQ(grid.width(), 10);
    EXPECT_EQ(builder->fenceBuildingControllers().size(), 44u);
    EXPECT_EQ(builder->buildingsShown(), 0);
}

TEST_F(GardenBuildTests, TwoPiecesOnOneCellBuildOnlyTheFirst)
{
    // Both want cell (3, 3), and the order of the list decides: piece 2 is built and piece 3 finds
    // the cell taken.
    usePlaced({ piece(1, "1502", 0, 0), piece(2, "1001", 3, 3), piece(3, "1401", 3, 3) });
    build();
    ASSERT_NE(buildingOf(2), nullptr);
    EXPECT_EQ(buildingOf(3), nullptr);
    EXPECT_EQ(player()->museumDecorations()->size(), 3u) << "the skipped piece keeps its record";
}

TEST_F(GardenBuildTests, TheLargestSidesOfTheOwnedExpansionsSizeTheGrid)
{
    define("2001", "4", 20, 24);
    define("2002", "4", 24, 20);
    define("2003", "4", 30, 30); // defined but not owned
    struct Case {
        const char* name;
        std::vector<std::string> owned;
        int width;
        int height;
    };
    // Width and height are maximised separately: 20 x 24 and 24 x 20 give 24 x 24, a size neither
    // expansion has. The 30 x 30 one must not count, as it is defined but not placed.
    const Case cases[] = {
        { "two expansions, sides maximised apart", { "2001", "2002" }, 24, 24 },
        { "one expansion", { "2001" }, 20, 24 },
        { "none: the grid is kept", {}, 7, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from a size no expansion has, so a kept grid and a resized one cannot
        // be confused.
        world->updateGrid(7, 5);
        BuildUserGarden::Placed placed;
        int mdid = 1;
        for (const auto& did : c.owned)
            placed.push_back(piece(mdid++, did, 0, 0));
        buildWith(placed);
        EXPECT_EQ(grid.width(), c.width);
        EXPECT_EQ(grid.height(), c.height);
    }
}

TEST_F(GardenBuildTests, AnExpansionArgumentSizesTheGridWhateverIsOwned)
{
    // The owned expansion is 10 x 10 and the argument 12 x 14, so the result shows which of the
    // two was used.
    builder->buildUserGardenWith(
        BuildUserGarden::parametersFor({ piece(1, "1502", 0, 0) }, *game()->decorationDefinitionDictionary()),
        define("2004", "4", 12, 14));
    EXPECT_EQ(grid.width(), 12);
    EXPECT_EQ(grid.height(), 14);
}

// The camera frames a garden of a size it has not framed yet, and leaves one it has (where the
// player may have moved it) and the tutorial's (whose steps point at the first position) alone.
TEST_F(GardenBuildTests, AGardenOfANewSizeStartsFramedOutsideTheTutorial)
{
    auto rules = std::make_shared<GameRulesVO>();
    // Sets the end of the tutorial: stage 5 is still inside it and stage 20 is past it.
    rules->maxTutorialStage = 20;
    game()->setTheGameRules(rules);
    const auto bigger = define("2005", "4", 12, 14);
    const Vector4 moved { 30, -40, 0, 1 };
    struct Step {
        const char* name;
        int tutorialStage;
        bool bigger; // the 12 x 14 expansion instead of the owned 10 x 10 one
        bool framed;
    };
    // The steps run in this order on one builder, because it remembers the sizes it has framed.
    // The tutorial build must not count as framing: the second step has the same 10 x 10 garden
    // and still expects the camera to move.
    const Step steps[] = {
        { "in the tutorial the camera stays at its start", 5, false, false },
        { "after the tutorial the first garden is framed", 20, false, true },
        { "the same size again keeps the camera", 20, false, false },
        { "a bigger garden is framed", 20, true, true },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        player()->setTutorialStage(step.tutorialStage);
        // Puts the camera at a known place before each build, so one left alone is found exactly
        // there.
        world->setZoom(World::kPadZoom);
        world->setWorld(moved);
        builder->buildUserGardenWith(
            BuildUserGarden::parametersFor({ piece(1, "1502", 0, 0) }, *game()->decorationDefinitionDictionary()),
            step.bigger ? bigger : nullptr);
        // Read after the build, when the grid has its new size, which is what the expected framing
        // depends on.
        const World::CameraStart framed = World::framing(grid.width(), grid.height(), 1024, 768, World::kPadZoom);
        if (step.framed) {
            EXPECT_FLOAT_EQ(world->zoom(), framed.zoom);
            EXPECT_FLOAT_EQ(world->world().x, framed.offset.x);
            EXPECT_FLOAT_EQ(world->world().y, framed.offset.y);
        } else {
            EXPECT_FLOAT_EQ(world->zoom(), World::kPadZoom);
            EXPECT_FLOAT_EQ(world->world().x, moved.x);
            EXPECT_FLOAT_EQ(world->world().y, moved.y);
        }
    }
}

TEST_F(GardenBuildTests, PiecesWithoutDefinitionOrOutsideTheGridAreSkippedAndKept)
{
    const BuildUserGarden::Placed placed = {
        piece(1, "1502", 0, 0),
        piece(2, "7777", 1, 1), // no definition
        piece(3, "1201", 9, 2), // 2 x 2 from x 9 leaves a 10-wide grid
        piece(4, "1201", -1, 0),
        piece(5, "1201", 2, 2, 1),
        piece(6, "1001", 9, 9),
    };
    // The grid is 10 x 10. Piece 3 would cover x 9 and 10, piece 4 starts before the grid, and
    // piece 6 on the last cell still fits.
    buildWith(placed);
    EXPECT_EQ(buildingOf(2), nullptr);
    EXPECT_EQ(buildingOf(3), nullptr);
    EXPECT_EQ(buildingOf(4), nullptr);
    EXPECT_NE(buildingOf(5), nullptr);
    EXPECT_NE(buildingOf(6), nullptr);
    // Pieces 5 and 6. The expansion sizes the grid but is not counted as shown.
    EXPECT_EQ(builder->buildingsShown(), 2);
    // The position is not pulled back to 8 to make the piece fit.
    EXPECT_EQ(placed[2]->m_x, 9) << "the record is left as it was";
}

TEST_F(GardenBuildTests, TheOwnGardenIsBuiltBeforeShowUserBuildingReturns)
{
    usePlaced({ piece(1, "1502", 0, 0), piece(2, "1001", 1, 1) });
    build();
    // Nothing is ticked or answered after build, so the building must already exist when the call
    // returns.
    EXPECT_NE(buildingOf(2), nullptr);
    // Compares the whole log, so a missing, repeated or reordered call fails.
    EXPECT_EQ(calls.log,
        (std::vector<std::string> { "reset", "tooltips", "modeSelector", "quests", "switched", "reputationGain" }));
    EXPECT_EQ(calls.ownership, IsoManager::kOwnGarden);
    // No action may be left running that would finish the garden later.
    EXPECT_EQ(m_actions->runningCount(), 0u);
    // Checked first, since the next line reads the value. The layout must repeat the cell (1, 1)
    // the piece was placed on.
    ASSERT_TRUE(builder->confirmedLayout(2).has_value());
    EXPECT_EQ(*builder->confirmedLayout(2), (IsoManager::Layout { true, 1, 1, 0 }));
}

TEST_F(GardenBuildTests, ARebuildReplacesTheFenceAndTheRoadTilerJoinsTheQueueOnce)
{
    usePlaced({ piece(1, "1502", 0, 0) });
    // The second build is the point of the test: appending would leave 88 fence pieces, and the
    // tiler queued twice would count as 2.
    build();
    build();
    EXPECT_EQ(builder->fenceBuildingControllers().size(), 44u);
    EXPECT_EQ(std::count(gameView.queue.begin(), gameView.queue.end(), RoadManager::sharedInstance()), 1);
    // The fence data in the game model must be replaced as well, or it would double with each
    // build.
    EXPECT_EQ(game()->fenceSimData.size(), 44u);
    EXPECT_EQ(game()->fenceStaticData.size(), 7u);
}

TEST_F(GardenBuildTests, LoadDecorationAsksForTheArtBeforeItIsShown)
{
    auto upgraded = define("1209", "7", 2, 2);
    builder->loadDecoration(upgraded);
    // The recorded requests show that the art was asked for although no building exists that would
    // show it.
    const auto& requests = resources.recording().requests();
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(),
        [&](const auto& request) { return request.key == upgraded->getstd_m_asset_url(); }));
    EXPECT_TRUE(world->buildingControllers().empty());
}

} // namespace
} // namespace tessaly::test
