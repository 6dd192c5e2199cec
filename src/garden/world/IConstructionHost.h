#pragma once

#include "foundation/Value.h"

#include <string>

namespace tessaly {

class BuildingController;
class BuildingView;
class View;

// What construction timers reach outside the world: the garden layer, the social manager's
// garden ownership, the game rules' switches, sounds, award effects, the top bar and the edit
// popover and tooltips of other subsystems. The composition root gives the real one; tests give
// a recording one.
class IConstructionHost {
public:
    static constexpr int kOwnGarden = 60001;
    static constexpr int kNeighbourGarden = 60002;
    static constexpr int kSwitchingGarden = 60003;

    virtual ~IConstructionHost() = default;

    virtual View* isoLayer() = 0;
    virtual int gardenOwnership() const = 0;
    virtual bool timeCrystalChaptersEnabled() const = 0;
    virtual bool isUpgradeBuildingEnabled() const = 0;
    // The language folder of the texts ("en/", "zh_cn/", ...).
    virtual std::string languageFolder() const = 0;

    virtual void playSound(const std::string& key) = 0;
    // An award effect queued at once at a garden cell.
    virtual void queueAward(int x, int z, const std::string& text, int effect, int icon) = 0;
    virtual void updateReputationGain() = 0;
    virtual void bringHUDsToFront() = 0;
    virtual void applyGameFont(View& view) = 0;

    // The edit popover, when it is shown over this building, is hidden.
    virtual void hideEditPopoverOver(const BuildingController* building) = 0;
    virtual void showTimeCrystalToolTip(BuildingView* view) = 0;
    virtual void hideTimeCrystalToolTip(BuildingView* view) = 0;
    virtual void showUpgradeTooltip(BuildingView* view) = 0;
    virtual void hideUpgradeTooltip(BuildingView* view) = 0;
    // Opens a popup by class name on the view manager's popup layer.
    virtual void openPopup(const std::string& className, const Value& data) = 0;

    // ---- The first-run tutorial
    virtual bool isTutorialMode() const = 0;
    // The tutorial's own building is due and its tap-to-finish popover is up: the tutorial marks
    // it ready and decides what comes to the front.
    virtual void tutorialBuildingDue(View& tapToFinishView) = 0;
};

} // namespace tessaly
