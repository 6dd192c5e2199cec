#pragma once

#include "foundation/Value.h"
#include "ui/Geometry.h"

#include <optional>

#include <string>

namespace tessaly {

class View;

// What the tutorial asks of the main view controller, the world, the scene coordinator and
// analytics; the application layer answers with the real ones.
class ITutorialHost {
public:
    virtual ~ITutorialHost() = default;

    // ---- The main view controller
    virtual bool isTutorialMode() const = 0;
    virtual void setIsTutorialMode(bool on) = 0;
    virtual void startGameplayLoop() = 0;
    virtual void setRefreashQuestLater(bool on) = 0;

    // ---- The garden
    // Moves the camera by the delta divided by the zoom, within the grid's limits.
    virtual void panCamera(int dx, int dy) = 0;
    virtual void setZoom(float zoom) = 0;
    virtual float zoom() const = 0;
    // Puts every shown tap-to-finish popover over its building again after a camera move.
    virtual void refreshTapToFinishPopovers() = 0;
    // Where the tutorial building stands on the screen (window points) while it is in the world:
    // the box its tap-to-finish will come over.
    virtual std::optional<Rect> tutorialBuildingFrame() const = 0;
    // Where the tutorial building's preview is drawn while it is being placed (window points),
    // which the guide's box must leave in sight.
    virtual std::optional<Rect> tutorialPreviewFrame() const = 0;

    // ---- Quests, scenes, analytics
    virtual void refreashQuests() = 0;
    virtual void hideHOGScene() = 0;
    // The partner analytics' tutorial report.
    virtual void reportTutorialStep(int step) = 0;
    // A page view through the main view controller's tracker, not engaged.
    virtual void trackPageview(const std::string& name) = 0;
};

} // namespace tessaly
