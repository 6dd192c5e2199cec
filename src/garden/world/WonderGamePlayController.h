#pragma once

#include "garden/world/IEditGamePlay.h"
#include "isoEngine/building/IBuildingGamePlayController.h"

#include <memory>

namespace tessaly {

class DecorationVO;
class IConstructionHost;
class MuseumDecorationVO;

// A wonder's art: the construction site until it is finished, its own art afterwards. It has no
// countdown; the edit-mode state machine finishes it once the server has.
class WonderGamePlayController : public IBuildingGamePlayController, public IEditGamePlay {
public:
    explicit WonderGamePlayController(std::shared_ptr<IConstructionHost> host);

    void setParent(BuildingController* parent) override;
    void initialize() override;
    void tick() override { }

    int activeState() const override { return m_activeState; }
    bool hasUpgradeTooltip() const override { return m_upgradeTooltipShown; }
    void adjustBuildingUpgradeTooltip() override;
    void removeBuildingUpgradeTooltip() override;
    void setStateOfBuilding(int state) override;

    BuildingController* buildingController() const { return m_parent; }

private:
    std::shared_ptr<DecorationVO> definition() const;
    std::shared_ptr<MuseumDecorationVO> record() const;

    std::shared_ptr<IConstructionHost> m_host; // never null
    BuildingController* m_parent = nullptr;
    int m_activeState = kUnderConstruction;
    bool m_upgradeTooltipShown = false;
};

} // namespace tessaly
