#pragma once

#include "foundation/Result.h"
#include "gl/PixelReadback.h"

#include <memory>
#include <string>

namespace tessaly {

class IGardenEditHost;
class ModeManager;
class View;
class ViewManager;
class World;

// What the links of the composition root ask of the main screen: its flags and loops, the camera,
// the garden's world and picture, its edit-mode machine and its view. The main view controller
// answers it; a link is handed it when it is made, and never reaches the controller's own header.
class IMainScreen {
public:
    virtual ~IMainScreen() = default;

    // ---- Flags
    virtual bool isSystemReady() const = 0;
    virtual bool isTutorialMode() const = 0;
    virtual void setIsTutorialMode(bool on) = 0;
    virtual void setStopGameLoading(bool on) = 0;
    virtual void setRefreashQuestLater(bool on) = 0;
    virtual bool iPad() const = 0;

    // ---- Loops
    virtual void startGameLoop() = 0;
    virtual void stopGameLoop() = 0;
    virtual void startGameplayLoop() = 0;
    // Refreshes the user record ("user.getVO").
    virtual void updateUserInfo() = 0;

    // ---- Garden
    // The world, its GL view made first if need be.
    virtual World* gardenWorld() const = 0;
    virtual bool moveBuilding() const = 0;
    virtual void zoom(float scale) = 0;
    virtual void panwithX(int x, int y) = 0;
    // The edit-mode machine and its host; none once the game's modes are released.
    virtual ModeManager* modeManager() const = 0;
    virtual std::weak_ptr<ModeManager> sharedModeManager() const = 0;
    virtual IGardenEditHost* gardenEditHost() const = 0;
    // The garden's pixels now, kept as the cached snapshot too.
    virtual Result<PixelImage> getGardenImage() = 0;
    virtual bool cachedGardenImage() const = 0;

    // ---- View
    virtual bool isViewLoaded() const = 0;
    virtual std::shared_ptr<View> view() = 0;
    // The view manager the screen's layers and popups belong to; none outside a game.
    virtual std::shared_ptr<ViewManager> viewManager() const = 0;
    // The answers to the popups the main screen owns (forced update, skip scene).
    virtual void onButtonClick(int buttonId, const std::string& panelName) = 0;
};

} // namespace tessaly
