#pragma once

#include "foundation/NotificationCenter.h"
#include "garden/world/ModeManager.h"
#include "shell/gestures/GardenGestures.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>

namespace tessaly {

class ServerSession;
class BuildingView;
class Button;
class DecorationVO;
class IGardenEditHost;
class ImageView;
class Label;
class MuseumDecorationVO;

// The popover over a finished building or an unfinished wonder tapped in the normal garden mode:
// the building's reputation or upgrade level, or the wonder's neighbours as a percentage and a
// fill bar. One instance serves every building; each opening sets its layout again.
class BuildingStatusController : public ViewController {
public:
    static constexpr const char* kLayoutName = "BuildingStatus";
    static constexpr const char* kTextTable = "BuildingStatus";
    static constexpr const char* kTapLog = "Tap is occured on view";

    // A piece's reputation is read from the game's models through its server session (the
    // innermost open one without it).
    explicit BuildingStatusController(IGardenEditHost& host, std::weak_ptr<ServerSession> server = {});

    void initializeBuildingStatus(int unused, const std::string& reputation, int upgradable);
    void initializeWonderStatusWith(int neighbours, int required, const std::string& reputation);
    void showPopoverinView(BuildingView* buildingView);
    void hidePopUp();
    void popupButtonPress();
    void tapGesture();

    // The fill bar's width and the percentage for `neighbours` of `required`.
    static int wonderPercent(int neighbours, int required);
    static int wonderFillWidth(int neighbours, int required, int fullWidth);

    std::shared_ptr<Label> statusInfo;
    std::shared_ptr<ImageView> buildingInfoBG;
    std::shared_ptr<ImageView> repIcon;
    std::shared_ptr<ImageView> m_upgradeInfoBG;
    std::shared_ptr<Label> m_upgradeLevel;
    std::shared_ptr<Label> m_straightLine;
    std::shared_ptr<ImageView> m_upgradeReputationIcon;
    std::shared_ptr<Label> m_upgradeReputationLabel;
    std::shared_ptr<Label> m_tapToUpgradeLabel;
    std::shared_ptr<ImageView> wonderInfoBG;
    std::shared_ptr<Label> wonderStatusInfo;
    std::shared_ptr<ImageView> constructIcon;
    std::shared_ptr<ImageView> wonderInfoFillBar;
    std::shared_ptr<Label> wonderBarLabel;
    std::shared_ptr<ImageView> timeMachineBG;
    std::shared_ptr<Button> popupButton;
    int wonderBarWidth = 0;
    View* viewToAdd = nullptr;

    const std::shared_ptr<DecorationVO>& decoration() const { return m_decoration; }

protected:
    void viewDidLoad() override;

private:
    std::string text(int key) const;
    void showUpgradeParts(bool shown);
    void showWonderParts(bool shown);
    void showBuildingParts(bool shown);

    IGardenEditHost& m_host;
    std::weak_ptr<ServerSession> m_server;
    std::shared_ptr<DecorationVO> m_decoration;
    std::shared_ptr<MuseumDecorationVO> m_museumDecoration;
    ObserverToken m_hideToken;
};

} // namespace tessaly
