#include "app/GameViewController.h"
#include "app/links/GardenWorld.h"
#include "isoEngine/World.h"
#include "isoEngine/isoRenderer/View.h"
#include "support/ConsoleCapture.h"
#include "support/GameSession.h"
#include "support/LanternGarden.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tessaly::test {
namespace {

class BigGardenSession : public GameSessionFixture { };

// A garden of 10,000 buildings on 100 x 100 cells, zoomed out to show it all: every tile, building
// and fence post has its place in the garden's view (none refused for want of a slot), and the
// picture shows ground wherever the garden lies. The picture stays for a person to look at.
TEST_F(BigGardenSession, TenThousandBuildingsAreDrawnWhole)
{
    constexpr int kSide = 100;
    constexpr int kBuildings = 10'000;
    ConsoleCapture console;
    ASSERT_TRUE(session().server().writeReply("bootstrap.load", lanternGardenBootstrap(kSide, kBuildings)));
    ASSERT_TRUE(session().runToReady());
    ASSERT_TRUE(session().step("wait state gardenSettled true within 120"));
    World* world = GardenWorld::shared();
    ASSERT_NE(world, nullptr);
    EXPECT_GE(world->buildingControllers().size(), std::size_t(kBuildings));
    const iso::View* view = world->getMainView();
    ASSERT_NE(view, nullptr);
    // The ground's tiles (the garden and its border of three) and a quad for each building at least.
    constexpr std::size_t kTiles = (kSide + 2 * 3) * (kSide + 2 * 3);
    EXPECT_GE(view->renderableCount(), kTiles + kBuildings);
    EXPECT_FALSE(console.contains(LogLevel::Error, "View::addRenderable"));

    GardenWorld::setZoom(*world, 0.12f);
    ASSERT_TRUE(session().step("advance 1"));
    ASSERT_TRUE(session().step("wait state gardenSettled true within 120"));
    const PixelImage* frame = GameViewController::sharedInstance()->drawGardenFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_GT(frame->width, 0);
    // The garden's middle, a fifth of the frame each way, is ground and buildings: nothing there
    // keeps the colour the frame was cleared to (that of its corner, outside the garden).
    const std::uint8_t* corner = frame->pixel(0, 0);
    int empty = 0;
    int looked = 0;
    for (int y = frame->height * 2 / 5; y < frame->height * 3 / 5; ++y)
        for (int x = frame->width * 2 / 5; x < frame->width * 3 / 5; ++x, ++looked)
            empty += std::equal(corner, corner + 3, frame->pixel(x, y));
    EXPECT_EQ(empty, 0) << "of " << looked << " pixels in the garden's middle";

    const std::filesystem::path folder = TESSALY_GARDEN_PICTURES_DIR;
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(session().step("screenshot " + (folder / "ten-thousand-buildings.png").string()));
}

} // namespace
} // namespace tessaly::test
