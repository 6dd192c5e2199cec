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
    virtual bool isMainApp() const { return true; }
    virtual bool isTutorialMode() const { return false; }
    virtual bool isSystemReady() const { return true; }
    // The current pan drags a building (the gestures' flag).
    virtual bool isBuildingDragged() const { return false; }
    virtual bool isPad() const { return true; }
    virtual bool isUpgradeBuildingEnabled() const { return false; }
    virtual bool timeCrystalChaptersEnabled() const { return false; }
    virtual int neighbourCount() const { return 0; }
    // The ground tile under a point of the garden layer, in world cells; false when there is none.
    virtual bool getGridAtX(float x, float y, float& worldX, float& worldZ) const = 0;
    // The layout's screen, in points.
    virtual Size layoutScreenSize() const { return { 1024, 768 }; }

    // ---- Views and texts
    virtual View* tutorialOverlay() const { return nullptr; }
    virtual void bringHUDsToFront() { }
    virtual void addOverlayView(const Rect& rect, View& parent, int tag) = 0;
    virtual void applyGameFont(View& view) { (void)view; }
    virtual std::string panelText(int key, const std::string& table) const;
    virtual std::optional<std::string> titleOfDecoration(const std::string& name) const;
    virtual void streamToImageView(const std::string& key, std::shared_ptr<ImageView> view)
    {
        (void)key;
        (void)view;
    }
    virtual void playSound(const std::string& key) { (void)key; }

    // ---- Neighbours' operations
    virtual void refreshQuests() { }
    virtual void startSelectPanel() { }
    virtual void showUpgradeBuildingPopUp(
        std::shared_ptr<MuseumDecorationVO> record, std::shared_ptr<DecorationVO> definition)
    {
        (void)record;
        (void)definition;
    }
    virtual void showBottomHud() { }
    virtual void hideBottomHud() { }
    virtual void zoom(float scale) { (void)scale; }
    // A new game-play controller for a placed building (a wonder's or an ordinary one).
    virtual std::shared_ptr<IBuildingGamePlayController> makeGamePlayController(bool wonder)
    {
        (void)wonder;
        return nullptr;
    }

    // ---- Tutorial flags
    virtual bool primaryAnubisStamped() const { return false; }
    virtual bool primaryAnubisReady() const { return false; }
    virtual void setSecondAnubisHandled(bool handled) { (void)handled; }

    // ---- Construction and status popovers over a building
    virtual void showConstructionPopover(BuildingView* view, View* viewToAdd, int totalTime, int timeRemaining)
    {
        (void)view;
        (void)viewToAdd;
        (void)totalTime;
        (void)timeRemaining;
    }
    virtual void hideConstructionPopover() { }
    virtual void showStatusPopover(BuildingView* view, View* viewToAdd, int status, int reputation, int upgradable)
    {
        (void)view;
        (void)viewToAdd;
        (void)status;
        (void)reputation;
        (void)upgradable;
    }
    virtual void showWonderStatusPopover(
        BuildingView* view, View* viewToAdd, int neighbours, int required, int reputation)
    {
        (void)view;
        (void)viewToAdd;
        (void)neighbours;
        (void)required;
        (void)reputation;
    }
    virtual void hideStatusPopover() { }
};

} // namespace tessaly
