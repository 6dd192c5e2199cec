#pragma once

#include "audio/SoundNames.h"
#include "garden/hud/LevelUpgradePopup.h"
#include "garden/hud/UpgradeBuildingTooltipController.h"
#include "garden/world/ModeManager.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "shell/BasePanel.h"
#include "ui/TableView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tessaly {

class Button;
class DecorationVO;
class ImageView;
class Label;
class MuseumDecorationVO;
class UpgradeLevelInfoTile;
class UpgradeRequirementTile;
class UpgradeRequirementVO;

// Upgrades one placed building by one stage: a tile per material of the stage, the stage's
// rewards, the building at its last stage, and the plain upgrade (everything in hand) or the
// instant one that pays the whole shortfall in gold. Opened by the material manager with
// {"museumDecorationVO", "decorationVO"}.
class UpgradeBuildingPopUp : public BasePanel,
                             public ActionManagerDelegate,
                             public TableViewDataSource,
                             public TableViewDelegate {
public:
    static constexpr const char* kClassName = "UpgradeBuildingPopUp";
    static constexpr const char* kTextClass = "UpgradeBuildingPopup";
    static constexpr const char* kCellIdentifier = "MaterialRequirementsCell";
    static constexpr int kUpgradeActionId = 100010;
    static constexpr int kUpgradeOverlayTag = 20002;
    static constexpr int kHolderTag = 20001;
    static constexpr double kTileGap = 8;
    static constexpr double kTileTop = 3;
    static constexpr double kLevelPopupDelay = 2.0;
    // Off the iPad the popup's layout is moved and scaled up to the phone's points.
    static constexpr double kPhoneShiftX = 336, kPhoneShiftY = 224, kPhoneScale = 2.39999;

    UpgradeBuildingPopUp();
    ~UpgradeBuildingPopUp() override;

    bool initWithDict(const Value& data) override;
    void refreshPopUp();

    void upgradeButtonPressed();
    void upgradeInstantlyButtonPressed();
    void tooltipButtonPressed();
    void closeButtonPressed();
    void sendUpgradeStage();
    void showUpgradePopup();

    // Server rows in display order: walking by index, each silver row changes places with the first.
    static std::vector<std::shared_ptr<UpgradeRequirementVO>> silverRowsForward(
        std::vector<std::shared_ptr<UpgradeRequirementVO>> rows);
    // Loads a building's art ahead of use: the garden's loader unless a test replaced it.
    using ArtPreloader = std::function<void(const std::shared_ptr<DecorationVO>&)>;
    static ArtPreloader& artPreloader();

    // Table rows for `tiles` tiles at `perRow` a row.
    static int rowsFor(std::size_t tiles, int perRow);

    int numberOfRowsInSection(TableView&, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    double heightForRowAtIndexPath(TableView&, const IndexPath&) override;
    void willDisplayCell(TableView&, TableViewCell&, const IndexPath& path) override;
    double heightForHeaderInSection(TableView&, int) override { return 0; }

    void executionCompletedWithActionId(int actionId, const Value& object) override;
    bool executionFailedWithActionId(int actionId, const Value& object) override;

    std::shared_ptr<View> upgradeLevelTileHolder;
    std::shared_ptr<UpgradeLevelInfoTile> upgradeLevelTile;
    std::shared_ptr<TableView> tableView;
    std::vector<std::shared_ptr<UpgradeRequirementTile>> tilesArray;
    std::shared_ptr<MuseumDecorationVO> currentBuilding;
    std::shared_ptr<DecorationVO> currentBuildingDecoration;
    std::int32_t currentLevel = 0;
    std::shared_ptr<Label> titleLabel, m_xpGainLabel, m_reputationGainLabel, m_currentLevelLabel,
        m_upgradeInstantlyLabel, m_level;
    int numberOfRow = 2;
    std::int32_t m_purchaseAmount = 0;
    std::shared_ptr<Button> m_upgradeInstantlyButton, m_upgradeButton;
    std::shared_ptr<ImageView> m_goldIconImageView;
    std::int32_t m_previousXP = 0;

private:
    void removeUpgradeOverlay();
    void upgradeAnswered(const Value& reply);
};

} // namespace tessaly
