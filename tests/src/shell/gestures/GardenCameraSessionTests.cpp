#include "app/GameViewController.h"
#include "isoEngine/World.h"
#include "shell/gestures/GardenGestures.h"
#include "support/GameSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly::test {
namespace {

class GardenCameraSession : public GameSessionFixture { };

struct Camera {
    float zoom;
    Vector4 offset;
    std::array<Vector2, 4> corners;
};

Camera camera()
{
    World& world = World::sharedInstance();
    return { world.zoom(), world.world(), world.getGridCornerScreenPoints() };
}

// A drag and a pinch as a player makes them; after each step the camera keeps to its limits: the
// zoom within the pad's range, and no offset moved in a direction that a corner already at the
// screen's middle refuses.
TEST_F(GardenCameraSession, TheGardenPansAndZoomsWithinItsLimits)
{
    ASSERT_TRUE(session().runToReady());
    auto controller = GameViewController::sharedInstance();
    ASSERT_TRUE(controller->gardenGestures());
    const double halfWidth = controller->view()->bounds().size.width / 2;
    const double halfHeight = controller->view()->bounds().size.height / 2;

    const std::vector<std::string> steps = {
        "drag 512,384 612,434 steps 8",
        "drag 512,384 212,184 steps 8",
        "drag 300,300 1000,700 steps 10",
        "drag 800,600 100,100 steps 10",
        "drag 100,100 1000,700 steps 10",
        "pinch 512,384 100 300 steps 8",
        "pinch 512,384 300 100 steps 8",
        "pinch 512,384 300 20 steps 8",
        // Starts above the bottom bar's buttons, which take the touches that land on them.
        "drag 1000,640 100,40 steps 10",
    };
    int moved = 0;
    for (const auto& step : steps) {
        const Camera before = camera();
        ASSERT_TRUE(session().step(step)) << step;
        const Camera after = camera();
        SCOPED_TRACE(step);
        EXPECT_GE(after.zoom, GardenGestures::kMinimumScale - 1e-4f);
        EXPECT_LE(after.zoom, GardenGestures::kPadMaximumScale + 1e-4f);
        EXPECT_FALSE(after.offset.x < before.offset.x && before.corners[1].x < halfWidth);
        EXPECT_FALSE(after.offset.x > before.offset.x && before.corners[2].x > halfWidth);
        EXPECT_FALSE(after.offset.y > before.offset.y && before.corners[0].y > halfHeight);
        EXPECT_FALSE(after.offset.y < before.offset.y && before.corners[3].y < halfHeight);
        if (after.offset.x != before.offset.x || after.offset.y != before.offset.y || after.zoom != before.zoom)
            ++moved;
    }
    // The gestures reached the garden.
    EXPECT_GE(moved, 4);
    EXPECT_FALSE(World::sharedInstance().isCameraPanningOrZooming());

    // Zoomed out and dragged left, the right corner is left of the middle: a further drag to the
    // left and down keeps the horizontal offset and still moves the vertical one.
    const Camera before = camera();
    ASSERT_LT(before.corners[1].x, halfWidth);
    ASSERT_LT(before.corners[3].y, halfHeight);
    ASSERT_TRUE(session().step("drag 800,300 300,500 steps 10"));
    const Camera after = camera();
    EXPECT_FLOAT_EQ(after.offset.x, before.offset.x);
    EXPECT_GT(after.offset.y, before.offset.y);
}

// The settings menu stands in the settings layer above the garden and unfolds on a tap.
TEST_F(GardenCameraSession, TheSettingsMenuUnfoldsOverTheGarden)
{
    ASSERT_TRUE(session().runToReady());
    const Status tapped = session().step("tap id:settingsButton");
    ASSERT_TRUE(tapped) << tapped.error();
    EXPECT_TRUE(session().step("wait view id:musicButton within 1"));
    EXPECT_TRUE(session().step("wait view id:helpButton within 1"));
}

} // namespace
} // namespace tessaly::test
