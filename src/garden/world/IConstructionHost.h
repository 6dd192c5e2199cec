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
    virtual int gardenOwnership() const { return kOwnGarden; }
    virtual bool timeCrystalChaptersEnabled() const { return false; }
    virtual bool isUpgradeBuildingEnabled() const { return false; }
    // The language folder of the texts ("en/", "zh_cn/", ...).
    virtual std::string languageFolder() const { return "en/"; }

    virtual void playSound(const std::string& key) { (void)key; }
    // An award effect queued at once at a garden cell.
    virtual void queueAward(int x, int z, const std::string& text, int effect, int icon)
    {
        (void)x;
        (void)z;
        (void)text;
        (void)effect;
        (void)icon;
    }
    virtual void updateReputationGain() { }
    virtual void bringHUDsToFront() { }
    virtual void applyGameFont(View& view) { (void)view; }

    // The edit popover, when it is shown over this building, is hidden.
    virtual void hideEditPopoverOver(const BuildingController* building) { (void)building; }
    virtual void showTimeCrystalToolTip(BuildingView* view) { (void)view; }
    virtual void hideTimeCrystalToolTip(BuildingView* view) { (void)view; }
    virtual void showUpgradeTooltip(BuildingView* view) { (void)view; }
    virtual void hideUpgradeTooltip(BuildingView* view) { (void)view; }
    // Opens a popup by class name on the view manager's popup layer.
    virtual void openPopup(const std::string& className, const Value& data)
    {
        (void)className;
        (void)data;
    }
};

} // namespace tessaly
