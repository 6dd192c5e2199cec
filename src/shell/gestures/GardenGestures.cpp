#include "shell/gestures/GardenGestures.h"

#include "foundation/Bundle.h"
#include "foundation/ConsoleLog.h"
#include "foundation/NotificationCenter.h"
#include "shell/gestures/IGardenEditState.h"
#include "shell/gestures/IGardenSurface.h"
#include "ui/View.h"

#include <algorithm>
#include <cstdio>

namespace tessaly {

namespace {

std::string format(const char* pattern, int a, int b = 0)
{
    char line[128];
    std::snprintf(line, sizeof line, pattern, a, b);
    return line;
}

} // namespace

GardenGestures::GardenGestures(IGardenSurface& surface, Neighbours neighbours)
    : m_surface(surface)
    , m_neighbours(std::move(neighbours))
{
}

void GardenGestures::attach(View& view)
{
    // The recognisers live in the view, which may outlive these gestures: a gone owner is skipped.
    std::weak_ptr<int> alive = m_alive;
    m_pan = std::make_shared<PanGestureRecognizer>([this, alive, &view](GestureRecognizer& r) {
        if (alive.expired())
            return;
        const View* frame = view.superview() ? view.superview() : &view;
        const Point at = r.locationInView(frame);
        // What the drag grabs is what lay under the finger where it came down, not where the
        // movement became a drag: by then a small building may be behind the finger.
        std::optional<Point> touchDown;
        if (r.state() == GestureRecognizer::State::Began)
            touchDown = at - static_cast<PanGestureRecognizer&>(r).translationInView(frame);
        panGesture(r.state(), at, touchDown);
    });
    m_pinch = std::make_shared<PinchGestureRecognizer>([this, alive](GestureRecognizer& r) {
        auto& pinch = static_cast<PinchGestureRecognizer&>(r);
        if (!alive.expired())
            pinchGesture(r.state(), pinch.scale(), pinch.velocity());
    });
    m_tap = std::make_shared<TapGestureRecognizer>([this, alive, &view](GestureRecognizer& r) {
        if (!alive.expired() && r.state() == GestureRecognizer::Recognized)
            singleTap(r.locationInView(&view));
    });
    m_tap->numberOfTapsRequired = 1;
    // Two fingers are a pinch: as a pan their centroid would jump when the second lands.
    m_pan->maximumNumberOfTouches = 1;
    view.setUserInteractionEnabled(true);
    view.addGestureRecognizer(m_pan);
    view.addGestureRecognizer(m_pinch);
    view.addGestureRecognizer(m_tap);
}

// ---- Conditions ----------------------------------------------------------------------------------

bool GardenGestures::isMainApp() const
{
    if (m_neighbours.mainApp)
        return m_neighbours.mainApp();
    const Value* on = Bundle::mainBundle()->objectForInfoDictionaryKey(kMainAppKey);
    return on && on->asBool();
}

int GardenGestures::ownershipState() const
{
    return m_neighbours.gardenOwnershipState ? m_neighbours.gardenOwnershipState() : kOwnGarden;
}

bool GardenGestures::ownGardenForTouches() const
{
    const int state = ownershipState();
    return state != kVisitingNeighbour && state != kSwitchingGarden;
}

IGardenEditState* GardenGestures::editState() const
{
    return m_neighbours.editState ? m_neighbours.editState() : nullptr;
}

NotificationCenter& GardenGestures::notifications() const
{
    return m_neighbours.notifications ? *m_neighbours.notifications : NotificationCenter::defaultCenter();
}

void GardenGestures::post(const char* name, Value userInfo)
{
    notifications().post(name, nullptr, std::move(userInfo));
}

Value GardenGestures::pointValue(Point p)
{
    return Value::dictionary({ { "x", p.x }, { "y", p.y } });
}

Point GardenGestures::pointFrom(const Value& value)
{
    return { value["x"].asDouble(), value["y"].asDouble() };
}

std::string GardenGestures::buildingTypeAt(Point position) const
{
    int gridX = 0, gridZ = 0;
    if (m_surface.getGridAtX(float(position.x), float(position.y), gridX, gridZ)) {
        if (m_surface.hasEntityAt(gridX, gridZ, IGardenSurface::kKindRoad)) {
            ConsoleLog::debug("Road is clicked");
            return std::string(kTypeRoad);
        }
        if (m_surface.hasEntityAt(gridX, gridZ, IGardenSurface::kKindWonder)) {
            ConsoleLog::debug("Wonder is clicked");
            return std::string(kTypeWonder);
        }
        if (m_surface.hasEntityAt(gridX, gridZ, IGardenSurface::kKindBuilding)) {
            ConsoleLog::debug("building is clicked");
            return std::string(kTypeBuilding);
        }
    }
    ConsoleLog::debug("No road, wonder or building is clicked");
    return std::string(kTypeNone);
}

// ---- Pan -----------------------------------------------------------------------------------------

void GardenGestures::panGesture(GestureRecognizer::State state, Point position, std::optional<Point> touchDown)
{
    if (m_neighbours.isTutorialMode && m_neighbours.isTutorialMode())
        return;
    const bool inOwnGarden = isMainApp() && ownGardenForTouches();
    IGardenEditState* edit = editState();
    switch (state) {
    case GestureRecognizer::State::Began: {
        m_lastPanPosition = position;
        if (!inOwnGarden) {
            startPanningwithX(int(position.x), int(position.y));
            return;
        }
        const Point grab = touchDown.value_or(position);
        const int index = m_surface.isBuidlingScreenX(float(grab.x), float(grab.y));
        const int selected = edit ? edit->selectedBuildingIndex() : -1;
        ConsoleLog::debug(format("Building Index : %d SelectedBuildingIndex: %d\n", index, selected));
        if (index != -1 && index == selected && edit->visiblePopup() != IGardenEditState::kPopupPlacement) {
            m_moveBuilding = true;
            post(kPanStarted,
                Value::dictionary({ { kPositionKey, pointValue(position) }, { kBuildIndexKey, selected },
                    { kBuildingTypeKey, buildingTypeAt(grab) } }));
            return;
        }
        BuildingController* ghost = edit ? edit->fakeBuilding() : nullptr;
        m_moveBuilding = ghost && m_surface.isFakeBuidling(ghost, float(grab.x), float(grab.y));
        post(kPanStarted,
            Value::dictionary({ { kPositionKey, pointValue(position) }, { kBuildIndexKey, kPanOffSelectionIndex } }));
        if (!m_moveBuilding)
            startPanningwithX(int(position.x), int(position.y));
        return;
    }
    case GestureRecognizer::State::Changed:
        m_lastPanPosition = position;
        if (inOwnGarden && m_moveBuilding)
            post(kPanOn, Value::dictionary({ { kPositionKey, pointValue(position) } }));
        else
            panwithX(int(position.x), int(position.y));
        return;
    case GestureRecognizer::State::Ended:
        if (inOwnGarden) {
            post(kPanEnd, Value::dictionary({ { kPositionKey, pointValue(m_lastPanPosition) } }));
            if (m_moveBuilding) {
                m_moveBuilding = false;
                return;
            }
        }
        stopPanwithX(int(m_lastPanPosition.x), int(m_lastPanPosition.y));
        return;
    default: m_surface.setIsCameraPanningOrZooming(false); return;
    }
}

void GardenGestures::startPanningwithX(int x, int y)
{
    m_surface.setIsCameraPanningOrZooming(true);
    m_dragStart = { double(x), double(y) };
    m_dragWorldStart = m_surface.cameraOffset();
    if (IGardenEditState* edit = editState())
        edit->showAllUpgradeTooltips(false);
}

void GardenGestures::panwithX(int x, int y)
{
    const float zoom = m_surface.zoom();
    if (zoom == 0)
        return;
    const Vector4 current = m_surface.cameraOffset();
    const Size size = m_neighbours.viewSize ? m_neighbours.viewSize() : Size { 1024, 768 };
    const float halfWidth = float(int(size.width)) / 2;
    const float halfHeight = float(int(size.height)) / 2;
    const auto corners = m_surface.gridCornerScreenPoints();
    const Vector2& top = corners[0];
    const Vector2& right = corners[1];
    const Vector2& left = corners[2];
    const Vector2& bottom = corners[3];

    const float proposedX = m_dragWorldStart.x + float(x - m_dragStart.x) / zoom;
    const float proposedY = m_dragWorldStart.y + float(y - m_dragStart.y) / zoom;

    // A drag may not carry a grid corner past the middle of the screen; a move that would is
    // refused in that direction only.
    float newY = proposedY;
    if ((top.y > halfHeight && proposedY > current.y) || (bottom.y < halfHeight && proposedY < current.y))
        newY = current.y;
    float newX = proposedX;
    if ((right.x < halfWidth && proposedX < current.x) || (left.x > halfWidth && proposedX > current.x))
        newX = current.x;

    m_surface.setCameraOffset(Vector4 { newX, newY, m_dragWorldStart.z, current.w });
    m_surface.updateCamera();
}

void GardenGestures::stopPanwithX(int x, int y)
{
    m_surface.setIsCameraPanningOrZooming(false);
    panwithX(x, y);
    if (IGardenEditState* edit = editState())
        edit->showAllUpgradeTooltips(true);
}

// ---- Pinch and zoom ------------------------------------------------------------------------------

void GardenGestures::pinchGesture(GestureRecognizer::State state, double scale, double velocity)
{
    Value posted = -1;
    switch (state) {
    case GestureRecognizer::State::Began: m_lastPinchScale = scale; break;
    case GestureRecognizer::State::Changed:
        m_surface.setIsCameraPanningOrZooming(true);
        if (velocity < 0)
            m_currentGameScale = std::max(kMinimumScale, m_currentGameScale - float(m_lastPinchScale - scale));
        else
            m_currentGameScale = std::min(maximumScale(), m_currentGameScale + float(scale - m_lastPinchScale));
        m_lastPinchScale = scale;
        zoom(m_currentGameScale);
        showZoomValue(m_currentGameScale);
        break;
    default:
        m_surface.setIsCameraPanningOrZooming(false);
        posted = double(m_currentGameScale);
        break;
    }
    if (isMainApp() && ownershipState() == kOwnGarden)
        post(kHandlePinchEvent, Value::dictionary({ { kScaleKey, posted } }));
}

void GardenGestures::zoom(float scale)
{
    m_surface.setZoom(scale);
    m_surface.updateCamera();
}

void GardenGestures::showZoomValue(float scale)
{
    char text[64];
    std::snprintf(text, sizeof text, "Zoom: %f", double(scale));
    m_zoomText = text;
}

// ---- Tap -----------------------------------------------------------------------------------------

void GardenGestures::singleTap(Point position)
{
    if (!isMainApp() || !ownGardenForTouches())
        return;
    IGardenEditState* edit = editState();
    BuildingController* ghost = edit ? edit->fakeBuilding() : nullptr;
    if (ghost && m_surface.isFakeBuidling(ghost, float(position.x), float(position.y))) {
        ConsoleLog::debug("Fake building is Tapped");
        post(kSingleTap,
            Value::dictionary({ { kPositionKey, pointValue(position) }, { kBuildIndexKey, kGhostTapIndex },
                { kBuildingTypeKey, kTypeGhost } }));
        return;
    }
    if (edit && edit->visiblePopup() == IGardenEditState::kPopupPlacement)
        return;
    const int index = m_surface.isBuidlingScreenX(float(position.x), float(position.y));
    if (index == -1) {
        post(kHideStatusPopover);
        post(kTapOnView);
        return;
    }
    const std::string type = buildingTypeAt(position);
    if (edit)
        edit->setSelectedBuildingIndex(index);
    ConsoleLog::debug(format("On single tap selected building %d", index));
    post(kSingleTap,
        Value::dictionary(
            { { kPositionKey, pointValue(position) }, { kBuildIndexKey, index }, { kBuildingTypeKey, type } }));
}

} // namespace tessaly
