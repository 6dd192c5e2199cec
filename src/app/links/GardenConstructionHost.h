#pragma once

#include "garden/world/IConstructionHost.h"
#include "server/modelInterface/KeptModel.h"

#include <map>
#include <memory>

namespace tessaly {

class BuildingUpgradeTooltip;
class FriendModel;
class TimeCrystalToolTip;
class IMainScreen;
class IGardenEditHost;

// Construction timers' way into the running game: the garden layer, sounds, fonts and switches
// as garden edit mode has them, the award queue of the view manager, the friend model's garden
// ownership, the edit popover of the main view controller, one upgrade marker per building
// and one time-crystal tooltip per crystal building.
class GardenConstructionHost final : public IConstructionHost {
public:
    GardenConstructionHost(IMainScreen& screen, IGardenEditHost& editHost);

    View* isoLayer() override;
    int gardenOwnership() const override;
    bool timeCrystalChaptersEnabled() const override;
    bool isUpgradeBuildingEnabled() const override;
    std::string languageFolder() const override;
    void playSound(const std::string& key) override;
    void queueAward(int x, int z, const std::string& text, int effect, int icon) override;
    void updateReputationGain() override;
    void bringHUDsToFront() override;
    void applyGameFont(View& view) override;
    void hideEditPopoverOver(const BuildingController* building) override;
    void showTimeCrystalToolTip(BuildingView* view) override;
    void hideTimeCrystalToolTip(BuildingView* view) override;
    void showUpgradeTooltip(BuildingView* view) override;
    void hideUpgradeTooltip(BuildingView* view) override;
    void openPopup(const std::string& className, const Value& data) override;
    bool isTutorialMode() const override;
    void tutorialBuildingDue(View& tapToFinishView) override;
    void showBottomHud() override;

    // The game is going away: from now on nothing is reached and the garden reads as switching.
    void detach();

    // The marker shown over a building, if any.
    BuildingUpgradeTooltip* upgradeMarkerOver(const BuildingController* building) const;
    TimeCrystalToolTip* crystalTipOver(const BuildingController* building) const;

private:
    bool m_detached = false;
    // The friend model of the game the garden is drawn for (its view manager's server session),
    // asked once a second by every building under construction: looked up again only when that
    // session is another one.
    mutable KeptModel<FriendModel> m_friends;
    IMainScreen& m_screen;
    IGardenEditHost& m_editHost;
    std::map<const BuildingController*, std::shared_ptr<BuildingUpgradeTooltip>> m_upgradeMarkers;
    std::map<const BuildingController*, std::shared_ptr<TimeCrystalToolTip>> m_crystalTips;
};

} // namespace tessaly
