#pragma once

#include "ui/Geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaly {

class BuildingView;
class DecorationVO;
class IBuildingGamePlayController;
class ImageView;
class MuseumDecorationVO;
class NotificationCenter;
class RunLoop;
class View;
class World;

// Everything garden edit mode and its popovers reach outside the garden: the world, the garden
// layer and the view manager's services, sounds, the main view controller's switches, the
// tutorial, quests, neighbours, bars and the construction and status popovers. The composition
// root gives the real one; tests give a recording one.
class IGardenEditHost {
public:
    virtual ~IGardenEditHost() = default;

    virtual World* world() = 0;
    // The garden layer the popovers and the mode bar go on.
    virtual View* isoLayer() = 0;
    virtual NotificationCenter& notifications() = 0;
    virtual RunLoop& runLoop() = 0;

    // ---- Switches and facts
    // The Info.plist switch "MainApp".
    virtual bool isMainApp() const = 0;
    virtual bool isTutorialMode() const = 0;
    virtual bool isSystemReady() const = 0;
    // The current pan drags a building (the gestures' flag).
    virtual bool isBuildingDragged() const = 0;
    virtual bool isPad() const = 0;
    virtual bool isUpgradeBuildingEnabled() const = 0;
    virtual bool timeCrystalChaptersEnabled() const = 0;
    virtual int neighbourCount() const = 0;
    // The ground tile under a point of the garden layer, in world cells; false when there is none.
    virtual bool getGridAtX(float x, float y, float& worldX, float& worldZ) const = 0;
    // The layout's screen, in points.
    virtual Size layoutScreenSize() const = 0;

    // ---- Views and texts
    virtual View* tutorialOverlay() const = 0;
    virtual void bringHUDsToFront() = 0;
    virtual void addOverlayView(const Rect& rect, View& parent, int tag) = 0;
    virtual void applyGameFont(View& view) = 0;
    virtual std::string panelText(int key, const std::string& table) const = 0;
    virtual std::optional<std::string> titleOfDecoration(const std::string& name) const = 0;
    virtual void streamToImageView(const std::string& key, std::shared_ptr<ImageView> view) = 0;
    virtual void playSound(const std::string& key) = 0;

    // ---- Neighbours' operations
    virtual void refreshQuests() = 0;
    virtual void startSelectPanel() = 0;
    virtual void showUpgradeBuildingPopUp(
        std::shared_ptr<MuseumDecorationVO> record, std::shared_ptr<DecorationVO> definition)
        = 0;
    virtual void showBottomHud() = 0;
    virtual void hideBottomHud() = 0;
    virtual void zoom(float scale) = 0;
    // A new game-play controller for a placed building (a wonder's or an ordinary one).
    virtual std::shared_ptr<IBuildingGamePlayController> makeGamePlayController(bool wonder) = 0;

    // ---- Tutorial flags
    virtual bool primaryAnubisStamped() const = 0;
    virtual bool primaryAnubisReady() const = 0;
    virtual void setSecondAnubisHandled(bool handled) = 0;

    // ---- Construction and status popovers over a building
    virtual void showConstructionPopover(BuildingView* view, View* viewToAdd, int totalTime, int timeRemaining) = 0;
    virtual void hideConstructionPopover() = 0;
    virtual void showStatusPopover(BuildingView* view, View* viewToAdd, int status, int reputation, int upgradable) = 0;
    virtual void showWonderStatusPopover(
        BuildingView* view, View* viewToAdd, int neighbours, int required, int reputation)
        = 0;
    virtual void hideStatusPopover() = 0;
};

} // namespace tessaly
