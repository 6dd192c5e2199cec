/*
 * Drives the garden's gesture handler with hand-made pan, tap and pinch events and checks what
 * comes out: the camera's offset and zoom, the notifications posted and the edit state.
 * FakeSurface stands for the drawn garden and FakeEditState for the selection, the ghost and the
 * popover; the fixture owns both, so a test sets them before a gesture and reads them after it. A
 * pan has to arrive as Began, Changed and Ended, an order the fixture's drag plays. Tables cover
 * the kind a tap names, the zoom limits of each device and the limits set by the grid's corners.
 */
#include "foundation/NotificationCenter.h"
#include "isoEngine/building/BuildingController.h"
#include "shell/gestures/GardenGestures.h"
#include "shell/gestures/IGardenEditState.h"
#include "shell/gestures/IGardenSurface.h"
#include "support/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tessaly {
namespace {

using State = GestureRecognizer::State;

// Half-open: the left and top edges are inside, the right and bottom ones outside, so two boxes
// sharing an edge never both claim a point. A box of zero size, the ghost's default, contains
// nothing.
struct Box {
    float x0, y0, x1, y1;
    bool contains(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// A garden drawn as boxes: buildings and the ghost are screen boxes, every point is on grid cell
// (x / 100, y / 100), and the grid's corners move with the camera offset times the zoom.
class FakeSurface : public IGardenSurface {
public:
    float zoom() const override { return m_zoom; }
    void setZoom(float zoom) override { m_zoom = zoom; }
    Vector4 cameraOffset() const override { return m_offset; }
    void setCameraOffset(const Vector4& offset) override { m_offset = offset; }
    void updateCamera() override { ++cameraUpdates; }
    bool isCameraPanningOrZooming() const override { return m_panning; }
    void setIsCameraPanningOrZooming(bool on) override { m_panning = on; }
    // Shifts a copy and leaves the base positions alone. With zoom 2 and an x offset of 30, each
    // corner moves 60 to the right, so a drag changes what the next limit check sees.
    std::array<Vector2, 4> gridCornerScreenPoints() const override
    {
        std::array<Vector2, 4> out = corners;
        for (auto& p : out) {
            p.x += m_offset.x * m_zoom;
            p.y += m_offset.y * m_zoom;
        }
        return out;
    }
    // Gives the position in the list, which is the index the notifications carry. Where boxes
    // overlap the first one wins, and -1 means no building.
    int isBuidlingScreenX(float x, float y) const override
    {
        for (std::size_t i = 0; i < buildings.size(); ++i)
            if (buildings[i].contains(x, y))
                return int(i);
        return -1;
    }
    // Compares addresses, so a ghost test must set this surface's ghost and box as well as the
    // edit state's ghost. A null building is never hit.
    bool isFakeBuidling(const BuildingController* building, float x, float y) const override
    {
        return building && building == ghost && ghostBox.contains(x, y);
    }
    // Truncates after dividing: (150, 250) is on cell (1, 2). It reports success for every point,
    // so no test here meets a point off the grid.
    bool getGridAtX(float x, float y, int& gridX, int& gridZ) const override
    {
        gridX = int(x / 100);
        gridZ = int(y / 100);
        return true;
    }
    // A cell with no entry answers false for every kind, which is how the "nothing" tap case comes
    // about.
    bool hasEntityAt(int gridX, int gridZ, std::int32_t kind) const override
    {
        auto found = kinds.find({ gridX, gridZ });
        return found != kinds.end() && found->second == kind;
    }

    // Corners well outside the screen's middle: nothing refuses a drag.
    std::array<Vector2, 4> corners { Vector2 { 512, -1000 }, Vector2 { 3000, 384 }, Vector2 { -3000, 384 },
        Vector2 { 512, 3000 } };
    std::vector<Box> buildings;
    const BuildingController* ghost = nullptr;
    Box ghostBox { 0, 0, 0, 0 };
    std::map<std::pair<int, int>, std::int32_t> kinds;
    // Tells a pan that never touched the camera from one whose movement came to zero.
    int cameraUpdates = 0;

private:
    float m_zoom = 1.0f;
    Vector4 m_offset { 0, 0, 0, 1 };
    bool m_panning = false;
};

class FakeEditState : public IGardenEditState {
public:
    BuildingController* fakeBuilding() const override { return ghost; }
    int selectedBuildingIndex() const override { return selected; }
    void setSelectedBuildingIndex(int index) override { selected = index; }
    std::int32_t visiblePopup() const override { return popup; }
    // Keeps each call in order, so a test can see the tooltips go off when a pan starts and come
    // back when it ends.
    void showAllUpgradeTooltips(bool show) override { tooltips.push_back(show); }

    BuildingController* ghost = nullptr;
    int selected = -1;
    std::int32_t popup = 0;
    std::vector<bool> tooltips;
};

// Holds the handler together with what it talks to. The answers it asks for are read from plain
// fields, which a test may change after the handler is made.
class GardenGesturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One observer collects the posts in order, so a test can compare a whole sequence of
        // names and then look into single entries.
        m_token = std::make_unique<ObserverToken>(
            center.observe("", nullptr, [this](const Notification& n) { posted.push_back(n); }));
        make(true);
    }

    // Builds a fresh handler for the given device. The device is a plain value handed over here,
    // so changing it takes another call, while the callbacks look up the fixture's fields each
    // time they run.
    void make(bool iPad)
    {
        GardenGestures::Neighbours n;
        n.notifications = &center;
        n.mainApp = [this] { return mainApp; };
        n.gardenOwnershipState = [this] { return ownership; };
        n.isTutorialMode = [this] { return tutorial; };
        n.editState = [this] { return &edit; };
        // Puts the screen's middle at (512, 384), the point the corner limits are measured
        // against.
        n.viewSize = [] { return Size { 1024, 768 }; };
        n.iPad = iPad;
        gestures = std::make_unique<GardenGestures>(surface, std::move(n));
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& n : posted)
            out.push_back(n.name);
        return out;
    }

    // Sends two moves, first to the halfway point and then to the end. A building drag therefore
    // posts "panOn" twice, and a corner limit is judged at each half: from (500, 400) to (400,
    // 450) the first stop is (450, 425).
    void drag(Point from, Point to)
    {
        gestures->panGesture(State::Began, from);
        gestures->panGesture(State::Changed, { (from.x + to.x) / 2, (from.y + to.y) / 2 });
        gestures->panGesture(State::Changed, to);
        gestures->panGesture(State::Ended, to);
    }

    // Declared before the token and the handler. Members are destroyed in reverse order, so the
    // centre and the surface outlive what refers to them.
    NotificationCenter center;
    std::unique_ptr<ObserverToken> m_token;
    std::vector<Notification> posted;
    FakeSurface surface;
    FakeEditState edit;
    bool mainApp = true;
    int ownership = GardenGestures::kOwnGarden;
    bool tutorial = false;
    std::unique_ptr<GardenGestures> gestures;
    test::ConsoleCapture console;
};

TEST_F(GardenGesturesTest, APanDragsTheCameraByTheMovementOverTheZoom)
{
    // At zoom 2 a movement of (60, -20) on the screen is (30, -10) in camera units, which keeps
    // the garden under the finger.
    surface.setZoom(2.0f);
    drag({ 100, 100 }, { 160, 80 });
    EXPECT_FLOAT_EQ(surface.cameraOffset().x, 30);
    EXPECT_FLOAT_EQ(surface.cameraOffset().y, -10);
    // A camera pan announces only its start and end; "panOn" belongs to dragging a building.
    EXPECT_EQ(names(), (std::vector<std::string> { "panStarted", "panEnd" }));
    EXPECT_EQ(posted[0].userInfo["buildIndex"].asInt(), GardenGestures::kPanOffSelectionIndex);
    EXPECT_EQ(GardenGestures::pointFrom(posted[1].userInfo["position"]), (Point { 160, 80 }));
    EXPECT_FALSE(surface.isCameraPanningOrZooming());
    EXPECT_EQ(edit.tooltips, (std::vector<bool> { false, true }));
}

// Tutorial mode stops the pan completely: nothing is posted and the camera is not even refreshed.
TEST_F(GardenGesturesTest, ATutorialPanDoesNothing)
{
    tutorial = true;
    drag({ 100, 100 }, { 300, 300 });
    EXPECT_TRUE(posted.empty());
    EXPECT_FLOAT_EQ(surface.cameraOffset().x, 0);
    EXPECT_FLOAT_EQ(surface.cameraOffset().y, 0);
    EXPECT_EQ(surface.cameraUpdates, 0);
}

TEST_F(GardenGesturesTest, ATapOnEmptyGroundHidesThePopoversAndPostsNoSingleTap)
{
    gestures->singleTap({ 500, 500 });
    EXPECT_EQ(names(), (std::vector<std::string> { "hideStatusPopover", "tapOnView" }));
}

TEST_F(GardenGesturesTest, InANeighboursGardenATapDoesNothingAndAPanMovesTheCameraSilently)
{
    ownership = GardenGestures::kVisitingNeighbour;
    // The building lies under the tap but not under the drag, which starts at (300, 300). The tap
    // must still select nothing.
    surface.buildings = { { 0, 0, 200, 200 } };
    gestures->singleTap({ 50, 50 });
    drag({ 300, 300 }, { 350, 320 });
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(edit.selected, -1);
    EXPECT_FLOAT_EQ(surface.cameraOffset().x, 50);
    EXPECT_FLOAT_EQ(surface.cameraOffset().y, 20);
}

TEST_F(GardenGesturesTest, WithoutMainAppATapIsIgnoredAndAPanOnlyMovesTheCamera)
{
    mainApp = false;
    gestures->singleTap({ 50, 50 });
    drag({ 300, 300 }, { 310, 330 });
    // A pinch without the main app is run too, and it must add no notification.
    gestures->pinchGesture(State::Began, 1.0, 0);
    gestures->pinchGesture(State::Ended, 1.0, 0);
    EXPECT_TRUE(posted.empty());
    EXPECT_FLOAT_EQ(surface.cameraOffset().y, 30);
}

// An empty kind leaves the tapped cell without an entry. The type is text because the notification
// carries it as a string.
struct TapCase {
    const char* name;
    std::optional<std::int32_t> kind;
    const char* type;
};

// Named in test listings by the case's name.
void PrintTo(const TapCase& c, std::ostream* out)
{
    *out << c.name;
}

class GardenTapTest : public GardenGesturesTest, public ::testing::WithParamInterface<TapCase> { };

TEST_P(GardenTapTest, ATapOnABuildingSelectsItAndNamesTheKindOnItsCell)
{
    // The first box is a decoy away from the tap, so the expected index 1 proves that a search
    // took place and not a default of 0.
    surface.buildings = { { 900, 900, 950, 950 }, { 100, 200, 200, 300 } };
    // The tap at (150, 250) falls on cell (1, 2), so the kind has to be stored under that key.
    if (GetParam().kind)
        surface.kinds[{ 1, 2 }] = *GetParam().kind;
    gestures->singleTap({ 150, 250 });
    ASSERT_EQ(names(), (std::vector<std::string> { "singleTap" }));
    EXPECT_EQ(posted[0].userInfo["buildIndex"].asInt(), 1);
    EXPECT_EQ(posted[0].userInfo["buildingType"].asString(), GetParam().type);
    EXPECT_EQ(GardenGestures::pointFrom(posted[0].userInfo["position"]), (Point { 150, 250 }));
    EXPECT_EQ(edit.selected, 1);
    EXPECT_TRUE(console.contains("On single tap selected building 1"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, GardenTapTest,
    ::testing::Values(TapCase { "road", IGardenSurface::kKindRoad, "2" },
        TapCase { "wonder", IGardenSurface::kKindWonder, "3" },
        TapCase { "building", IGardenSurface::kKindBuilding, "1" }, TapCase { "nothing", std::nullopt, "100" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GardenGesturesTest, TheGhostBuildingTapsAndDragsWithoutMovingTheCamera)
{
    // Only the address matters to the fake surface, so the controller is built without any of its
    // collaborators.
    BuildingController ghost(nullptr, nullptr, nullptr, nullptr, nullptr, 1);
    edit.ghost = &ghost;
    surface.ghost = &ghost;
    surface.ghostBox = { 400, 400, 500, 500 };

    gestures->singleTap({ 450, 450 });
    ASSERT_EQ(names(), (std::vector<std::string> { "singleTap" }));
    // The ghost has no place in the building list. A tap reports it with index -1 and type "-11",
    // while the pan further down reports -4.
    EXPECT_EQ(posted[0].userInfo["buildIndex"].asInt(), -1);
    EXPECT_EQ(posted[0].userInfo["buildingType"].asString(), "-11");
    posted.clear();

    gestures->panGesture(State::Began, { 450, 450 });
    // The flag is raised by Began and lowered by Ended. In between, each move goes out as "panOn"
    // and leaves the camera where it is.
    EXPECT_TRUE(gestures->moveBuilding());
    gestures->panGesture(State::Changed, { 470, 460 });
    gestures->panGesture(State::Changed, { 490, 480 });
    gestures->panGesture(State::Ended, { 490, 480 });
    EXPECT_EQ(names(), (std::vector<std::string> { "panStarted", "panOn", "panOn", "panEnd" }));
    EXPECT_EQ(posted[0].userInfo["buildIndex"].asInt(), -4);
    EXPECT_EQ(GardenGestures::pointFrom(posted[2].userInfo["position"]), (Point { 490, 480 }));
    EXPECT_FALSE(gestures->moveBuilding());
    EXPECT_FLOAT_EQ(surface.cameraOffset().x, 0);
    EXPECT_FLOAT_EQ(surface.cameraOffset().y, 0);
    EXPECT_EQ(surface.cameraUpdates, 0);
}

TEST_F(GardenGesturesTest, APanOnTheSelectedBuildingDragsItUnlessThePlacementPopoverIsUp)
{
    surface.buildings = { { 100, 100, 300, 300 } };
    // The drag starts at (250, 250), which is cell (2, 2), so the wonder's type "3" is expected in
    // the notification.
    surface.kinds[{ 2, 2 }] = IGardenSurface::kKindWonder;
    edit.selected = 0;
    drag({ 250, 250 }, { 260, 270 });
    ASSERT_EQ(names(), (std::vector<std::string> { "panStarted", "panOn", "panOn", "panEnd" }));
    EXPECT_EQ(posted[0].userInfo["buildIndex"].asInt(), 0);
    EXPECT_EQ(posted[0].userInfo["buildingType"].asString(), "3");
    EXPECT_FLOAT_EQ(surface.cameraOffset().x, 0);

    posted.clear();
    // The same drag with the popover up becomes a camera pan: the "panOn" posts vanish, the index
    // is -4 and the offset takes the full (10, 20).
    edit.popup = IGardenEditState::kPopupPlacement;
    drag({ 250, 250 }, { 260, 270 });
    EXPECT_EQ(names(), (std::vector<std::string> { "panStarted", "panEnd" }));
    EXPECT_EQ(posted[0].userInfo["buildIndex"].asInt(), -4);
    EXPECT_FLOAT_EQ(surface.cameraOffset().x, 10);
    EXPECT_FLOAT_EQ(surface.cameraOffset().y, 20);
}

// Covers a tap on a building and one on empty ground. The second would otherwise hide the popover
// and post "tapOnView".
TEST_F(GardenGesturesTest, ATapWhileThePlacementPopoverIsUpDoesNothing)
{
    surface.buildings = { { 0, 0, 100, 100 } };
    edit.popup = IGardenEditState::kPopupPlacement;
    gestures->singleTap({ 50, 50 });
    gestures->singleTap({ 500, 500 });
    EXPECT_TRUE(posted.empty());
}

struct PinchCase {
    const char* name;
    bool iPad;
    float opensTo;
};

// Named in test listings by the case's name.
void PrintTo(const PinchCase& c, std::ostream* out)
{
    *out << c.name;
}

class GardenPinchTest : public GardenGesturesTest, public ::testing::WithParamInterface<PinchCase> { };

TEST_P(GardenPinchTest, PinchingStopsAtTheDevicesLimits)
{
    // Replaces the handler from SetUp, since the device, and with it the upper limit, is fixed
    // when a handler is made.
    make(GetParam().iPad);
    gestures->pinchGesture(State::Began, 1.0, 0);
    // Goes on opening well past either device's limit, so the scale must come to rest on the limit
    // itself.
    for (double s = 1.2; s < 3.0; s += 0.2)
        gestures->pinchGesture(State::Changed, s, 1.0);
    EXPECT_FLOAT_EQ(gestures->currentGameScale(), GetParam().opensTo);
    EXPECT_FLOAT_EQ(surface.zoom(), GetParam().opensTo);
    // The camera counts as busy until Ended, not merely until the limit is reached.
    EXPECT_TRUE(surface.isCameraPanningOrZooming());
    gestures->pinchGesture(State::Ended, 3.0, 0);
    EXPECT_FALSE(surface.isCameraPanningOrZooming());
    // Every event is announced: -1 while it runs, the resulting scale when it ends.
    ASSERT_GE(posted.size(), 3u);
    // Leaves out the last entry, because the closing notification is the one that carries a real
    // scale.
    for (std::size_t i = 0; i + 1 < posted.size(); ++i) {
        EXPECT_EQ(posted[i].name, "handlePinchEvent");
        EXPECT_EQ(posted[i].userInfo["scale"].asDouble(), -1);
    }
    EXPECT_FLOAT_EQ(float(posted.back().userInfo["scale"].asDouble()), GetParam().opensTo);

    // Closes three times in a row. Each Began starts a new gesture at 1.0, and the scale must
    // still never end below the minimum.
    for (int pinch = 0; pinch < 3; ++pinch) {
        gestures->pinchGesture(State::Began, 1.0, 0);
        for (double s = 0.8; s > 0.1; s -= 0.2)
            gestures->pinchGesture(State::Changed, s, -1.0);
        gestures->pinchGesture(State::Ended, 0.2, 0);
    }
    EXPECT_FLOAT_EQ(gestures->currentGameScale(), GardenGestures::kMinimumScale);
    EXPECT_FLOAT_EQ(surface.zoom(), GardenGestures::kMinimumScale);
    EXPECT_EQ(gestures->zoomText(), "Zoom: 0.550000");

    EXPECT_FLOAT_EQ(float(posted.back().userInfo["scale"].asDouble()), GardenGestures::kMinimumScale);
}

INSTANTIATE_TEST_SUITE_P(Devices, GardenPinchTest,
    ::testing::Values(PinchCase { "pad", true, 1.43f }, PinchCase { "phone", false, 2.0f }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GardenGesturesTest, APinchIsAnnouncedOnlyInThePlayersOwnGarden)
{
    // Three states other than the player's own garden, among them a bare 0.
    for (int state : { GardenGestures::kVisitingNeighbour, GardenGestures::kSwitchingGarden, 0 }) {
        ownership = state;
        gestures->pinchGesture(State::Began, 1.0, 0);
        gestures->pinchGesture(State::Changed, 1.3, 1.0);
        gestures->pinchGesture(State::Ended, 1.3, 0);
    }
    EXPECT_TRUE(posted.empty());
    // The scale has nevertheless reached the pad's maximum, so zooming goes on in other gardens
    // and only the announcements are held back.
    EXPECT_FLOAT_EQ(gestures->currentGameScale(), GardenGestures::kPadMaximumScale);
}

struct ClampCase {
    const char* name;
    int corner; // top, right, left, bottom
    Vector2 at;
    Point to; // drag from (500, 400)
    float x, y; // resulting offset
};

// Named in test listings by the case's name.
void PrintTo(const ClampCase& c, std::ostream* out)
{
    *out << c.name;
}

class GardenClampTest : public GardenGesturesTest, public ::testing::WithParamInterface<ClampCase> { };

// Each corner that has reached the screen's middle (512, 384) refuses the drag that would carry it
// further, in that direction only.
TEST_P(GardenClampTest, ACornerAtTheMiddleRefusesOnlyItsOwnDirection)
{
    // Moves one corner to or past the middle and leaves the other three far away, so only the
    // limit under test can act.
    surface.corners[std::size_t(GetParam().corner)] = GetParam().at;
    drag({ 500, 400 }, GetParam().to);
    EXPECT_FLOAT_EQ(surface.cameraOffset().x, GetParam().x);
    EXPECT_FLOAT_EQ(surface.cameraOffset().y, GetParam().y);
}

// Each limit stops one direction of one axis. With the right corner at x 500, left of 512, a drag
// by (-100, 50) yields (0, 50), whereas (100, 50) passes whole. The top corner at y 400, below
// 384, refuses the downward 100 but lets the sideways 50 through.
INSTANTIATE_TEST_SUITE_P(Corners, GardenClampTest,
    ::testing::Values(ClampCase { "rightStopsLeftward", 1, { 500, 384 }, { 400, 450 }, 0, 50 },
        ClampCase { "rightAllowsRightward", 1, { 500, 384 }, { 600, 450 }, 100, 50 },
        ClampCase { "leftStopsRightward", 2, { 530, 384 }, { 600, 350 }, 0, -50 },
        ClampCase { "topStopsDownward", 0, { 512, 400 }, { 550, 500 }, 50, 0 },
        ClampCase { "bottomStopsUpward", 3, { 512, 300 }, { 450, 300 }, -50, 0 },
        ClampCase { "bottomAllowsDownward", 3, { 512, 300 }, { 450, 500 }, -50, 100 }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tessaly
