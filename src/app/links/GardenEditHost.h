#pragma once

#include "garden/world/IGardenEditHost.h"
#include "shell/gestures/GardenGestures.h"

#include <functional>
#include <memory>

namespace tessaly {

class BuildingStatusController;
class BuildingUnderConstruction;
class IMainScreen;
class IConstructionHost;
class ServerSession;

// Garden edit mode's way into the running game: the main view controller's world and switches,
// the view manager's garden layer and services, the player and game models, the friend model's
// neighbours and the quests. The tutorial's overlay and flags, the upgrade popup and the bottom
// bar are not in the game yet: they read as off (an action with a trace line).
class GardenEditHost final : public IGardenEditHost {
public:
    explicit GardenEditHost(IMainScreen& screen);
    ~GardenEditHost() override;

    World* world() override;
    View* isoLayer() override;
    NotificationCenter& notifications() override;
    RunLoop& runLoop() override;
    bool isMainApp() const override;
    bool isTutorialMode() const override;
    bool isSystemReady() const override;
    bool isBuildingDragged() const override;
    bool isPad() const override;
    bool isUpgradeBuildingEnabled() const override;
    bool timeCrystalChaptersEnabled() const override;
    int neighbourCount() const override;
    bool getGridAtX(float x, float y, float& worldX, float& worldZ) const override;
    Size layoutScreenSize() const override;
    View* tutorialOverlay() const override;
    void bringHUDsToFront() override;
    void addOverlayView(const Rect& rect, View& parent, int tag) override;
    void applyGameFont(View& view) override;
    std::string panelText(int key, const std::string& table) const override;
    std::optional<std::string> titleOfDecoration(const std::string& name) const override;
    void streamToImageView(const std::string& key, std::shared_ptr<ImageView> view) override;
    void playSound(const std::string& key) override;
    void refreshQuests() override;
    void startSelectPanel() override;
    void showUpgradeBuildingPopUp(
        std::shared_ptr<MuseumDecorationVO> record, std::shared_ptr<DecorationVO> definition) override;
    void showBottomHud() override;
    void hideBottomHud() override;
    void zoom(float scale) override;
    bool primaryAnubisStamped() const override;
    bool primaryAnubisReady() const override;
    void setSecondAnubisHandled(bool handled) override;
    void showConstructionPopover(BuildingView* view, View* viewToAdd, int totalTime, int timeRemaining) override;
    void hideConstructionPopover() override;
    void showStatusPopover(BuildingView* view, View* viewToAdd, int status, int reputation, int upgradable) override;
    void showWonderStatusPopover(
        BuildingView* view, View* viewToAdd, int neighbours, int required, int reputation) override;
    void hideStatusPopover() override;

    // The construction popup reaches the finish-all offer through the construction host.
    void setConstructionHost(std::shared_ptr<IConstructionHost> host) { m_constructionHost = std::move(host); }
    // A building's construction controller or a wonder's.
    std::shared_ptr<IBuildingGamePlayController> makeGamePlayController(bool wonder) override;

private:
    BuildingStatusController& statusPopover();
    // The game's server session, through the screen's view manager: what the edit's objects reach
    // the models and the actions through.
    std::weak_ptr<ServerSession> server() const;

    IMainScreen& m_screen;
    std::shared_ptr<IConstructionHost> m_constructionHost;
    std::unique_ptr<BuildingUnderConstruction> m_constructionPopup;
    std::unique_ptr<BuildingStatusController> m_statusPopover;
};

} // namespace tessaly
