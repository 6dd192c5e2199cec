#pragma once

#include "foundation/Value.h"
#include "isoEngine/isoRenderer/Vector2.h"
#include "isoEngine/isoRenderer/Vector4.h"
#include "server/WireKinds.h"
#include "ui/Geometry.h"
#include "ui/GestureRecognizer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

class IGardenEditState;
class IGardenSurface;
class NotificationCenter;
class View;

// Turns touches on the garden into camera moves and into notices for the edit-mode state machine:
// a pan drags the camera, or the selected or ghost building when it starts on one; a pinch zooms
// within the device's limits; a tap selects a building or dismisses the status popovers.
class GardenGestures {
public:
    static constexpr const char* kPanStarted = "panStarted";
    static constexpr const char* kPanOn = "panOn";
    static constexpr const char* kPanEnd = "panEnd";
    static constexpr const char* kSingleTap = "singleTap";
    static constexpr const char* kTapOnView = "tapOnView";
    static constexpr const char* kHideStatusPopover = "hideStatusPopover";
    static constexpr const char* kHandlePinchEvent = "handlePinchEvent";
    static constexpr const char* kPositionKey = "position";
    static constexpr const char* kBuildIndexKey = "buildIndex";
    static constexpr const char* kBuildingTypeKey = "buildingType";
    static constexpr const char* kScaleKey = "scale";
    // "buildingType" texts.
    static constexpr std::string_view kTypeBuilding = wireText(GardenPlacement::Building);
    static constexpr std::string_view kTypeRoad = wireText(GardenPlacement::Road);
    static constexpr std::string_view kTypeWonder = wireText(GardenPlacement::Wonder);
    static constexpr std::string_view kTypeNone = wireText(GardenPlacement::Nothing);
    static constexpr std::string_view kTypeGhost = wireText(GardenPlacement::Ghost);
    // "buildIndex" for a tap on the ghost and for a pan that does not start on the selection.
    static constexpr int kGhostTapIndex = -1;
    static constexpr int kPanOffSelectionIndex = -4;
    // The social layer's garden ownership states.
    static constexpr int kOwnGarden = 60001;
    static constexpr int kVisitingNeighbour = 60002;
    static constexpr int kSwitchingGarden = 60003;
    static constexpr float kMinimumScale = 0.55f;
    static constexpr float kPadMaximumScale = 1.43f;
    static constexpr float kPhoneMaximumScale = 2.0f;
    static constexpr const char* kMainAppKey = "MainApp";

    struct Neighbours {
        NotificationCenter* notifications = nullptr; // the default centre when null
        // The Info.plist switch "MainApp", read afresh at each event; the main bundle's when empty.
        std::function<bool()> mainApp;
        // The social layer's garden ownership state; the own garden when empty.
        std::function<int()> gardenOwnershipState;
        std::function<bool()> isTutorialMode;
        // The edit-mode state machine; none reads as no ghost, no selection, no popover.
        std::function<IGardenEditState*()> editState;
        // Half of these, each cut to a whole number first, is the screen's middle for the clamp.
        std::function<Size()> viewSize;
        bool iPad = true;
    };

    GardenGestures(IGardenSurface& surface, Neighbours neighbours);

    // Attaches a pan, a pinch and a one-tap recogniser to the garden's view.
    void attach(View& view);

    // The recognisers' events (also called directly by tests).
    // `touchDown` (Began only): where the finger came down; what lies there is what the drag
    // grabs. The camera pans from `position`, where the movement became a drag.
    void panGesture(GestureRecognizer::State state, Point position, std::optional<Point> touchDown = std::nullopt);
    void pinchGesture(GestureRecognizer::State state, double scale, double velocity);
    void singleTap(Point position);

    // Camera.
    void startPanningwithX(int x, int y);
    void panwithX(int x, int y);
    void stopPanwithX(int x, int y);
    void zoom(float scale);
    void showZoomValue(float scale);

    float currentGameScale() const { return m_currentGameScale; }
    void setCurrentGameScale(float scale) { m_currentGameScale = scale; }
    bool moveBuilding() const { return m_moveBuilding; }
    const std::string& zoomText() const { return m_zoomText; }
    float maximumScale() const { return m_neighbours.iPad ? kPadMaximumScale : kPhoneMaximumScale; }

    // A point as the notices carry it.
    static Value pointValue(Point p);
    static Point pointFrom(const Value& value);

private:
    bool isMainApp() const;
    int ownershipState() const;
    bool ownGardenForTouches() const;
    IGardenEditState* editState() const;
    NotificationCenter& notifications() const;
    // The "buildingType" text of the entity on the grid cell under the point.
    std::string buildingTypeAt(Point position) const;
    void post(const char* name, Value userInfo = {});

    IGardenSurface& m_surface;
    Neighbours m_neighbours;
    Point m_dragStart;
    Vector4 m_dragWorldStart { 0, 0, 0, 1 };
    float m_currentGameScale = 1.0f;
    bool m_moveBuilding = false;
    Point m_lastPanPosition;
    double m_lastPinchScale = 1.0;
    std::string m_zoomText;
    std::shared_ptr<PanGestureRecognizer> m_pan;
    std::shared_ptr<PinchGestureRecognizer> m_pinch;
    std::shared_ptr<TapGestureRecognizer> m_tap;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace tessaly
