#pragma once

#include "audio/SoundNames.h"
#include "garden/hud/IBuildingDrawer.h"
#include "garden/world/ModeManager.h"
#include "shell/SharedNames.h"
#include "shell/basegrid/BaseTableView.h"
#include "ui/LayoutOwner.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class BuildingDrawerTile;
class Button;
class DecorationVO;
class EnergyTile;
class ImageView;
class Label;
class View;
class IBuildingDrawerHost;
class ServerSession;
class ViewManager;

// The garden's shop and inventory: a panel with seven tabs (artifacts, buildings, decorations,
// wonders, paths, expansions, inventory) over a horizontal strip with one tile per definition on
// sale or per group of identical stored pieces. It chooses what is listed and in which order,
// which expansion is offered, where the energy-can offer goes and which tile the strip scrolls
// back to; the tiles show prices and locks and start purchases. The scene coordinator opens it
// and holds the only reference; the drawer closes itself through its back and edit buttons.
class BuildingDrawerController : public BaseTableView, public IBuildingDrawer, public LayoutOwner {
public:
    static constexpr const char* kLayoutName = "BuildDrawer";
    static constexpr const char* kAccessibilityId = "BuildingDrawer";
    static constexpr int kTabOverlayTag = 1235811;
    static constexpr double kDeferSeconds = 0.1;
    static constexpr double kCloseSeconds = 0.3;
    static constexpr const char* kCloseAnimation = "CloseView";
    static constexpr double kPadTileWidth = 154.0;
    static constexpr double kWideTileWidth = 302.4;
    static constexpr double kWideScale = 1.2;
    static constexpr double kPadTabTop = 237;
    static constexpr double kSelectedTabRise = 5;
    static constexpr float kWideCloseZoom = 1.4f;
    static constexpr int kShopList = 2;
    static constexpr int kInventoryList = 1;
    static constexpr int kInventoryCategory = 9;
    static constexpr int kExpansionTab = 32;
    static constexpr int kInventoryTab = 64;
    static constexpr int kArtifactTab = 1;
    static constexpr int kArtifactTutorialStep = 20;
    static constexpr const char* kEnergyCellIdentifier = "EnergyPackCell";
    static constexpr int kSocialGiftsTab = 8;
    static constexpr const char* kWallpaper = "bg_wallpaper.png";

    // One row of the strip: a definition for sale, or a group of stored pieces with its count and
    // stage; the tile is made when the row is first shown and kept with the row.
    struct Row {
        std::shared_ptr<DecorationVO> building;
        std::optional<std::string> numbers;
        std::optional<std::string> level;
        std::shared_ptr<BuildingDrawerTile> tile;
    };

    // The drawer stands on the view manager's garden layer and its tiles open popups on it; it and
    // its tiles reach the rest of the game through the drawer's host.
    BuildingDrawerController(std::weak_ptr<ViewManager> views, std::weak_ptr<IBuildingDrawerHost> host);
    ~BuildingDrawerController() override;
    BuildingDrawerController(const BuildingDrawerController&) = delete;
    BuildingDrawerController& operator=(const BuildingDrawerController&) = delete;

    // A drawer over its layout, ready for its first tab.
    static std::shared_ptr<BuildingDrawerController> create(
        std::weak_ptr<ViewManager> views, std::weak_ptr<IBuildingDrawerHost> host);

    // IBuildingDrawer
    void setHighlight(int tab) override;
    int highlightedTab() const override { return currentTab; }
    const std::shared_ptr<View>& view() const override { return m_view; }
    const std::shared_ptr<View>& drawerView() const override { return m_drawerView; }
    const std::shared_ptr<View>& energyTile() const override { return m_energyTileView; }
    void setEnergyTile(std::shared_ptr<View> tile) override;
    bool isTableScrollEnabled() const override { return m_tableScrollEnabled; }
    void setTableScrollEnabled(bool on) override;
    void setOnTabChanged(std::function<void(int tab)> hook) override { onTabChanged = std::move(hook); }
    void setOnTeardown(std::function<void()> hook) override { onTeardown = std::move(hook); }

    void setNewBuildingType(int category);
    void initBuildingInfo();
    void getDecorationData();
    void getInventoryData();
    void resetTableView();
    void rememberLastBuildingVisited();
    void showInvenoryEmptyUI();
    void hideInvenoryEmptyUI();

    // The nib's actions: a tab through the overlay, its deferred half, back, edit, gifts.
    void tabTapped(int tab);
    void tabChosen(int tab);
    void buttonBackTapped();
    void animateFinished();
    void buttonEditTapped();
    void buttonGiftTapped();

    // Table callbacks.
    int numberOfRowsInSection(TableView&, int section) override;
    double heightForRowAtIndexPath(TableView&, const IndexPath& path) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void willDisplayCell(TableView&, TableViewCell&, const IndexPath& path) override;
    double heightForHeaderInSection(TableView&, int) override { return 0; }
    std::shared_ptr<View> viewForHeaderInSection(TableView&, int) override { return nullptr; }

    const std::vector<Row>& pTiles() const { return m_rows; }
    // The row's tile once its cell was built.
    std::shared_ptr<BuildingDrawerTile> tileAtRow(int row) const;
    bool showsEnergyTile() const;
    const std::shared_ptr<EnergyTile>& energyTileController() const { return m_energyTile; }

    std::function<void(int tab)> onTabChanged;
    // Called once when the drawer goes.
    std::function<void()> onTeardown;

    int currentTab = 1;
    int currentCategory = 0;
    int drawerType = kShopList;

    std::shared_ptr<Button> buttonArtifact, buttonBuilding, buttonDecoration, buttonWonders, buttonPaths,
        buttonExpansion, buttonInventory, inventorySendGiftsButton;
    std::shared_ptr<Label> title, maximumGridText, inventoryEmptyLabel, m_back, m_edit;
    std::shared_ptr<ImageView> titleImage, btnArtifactBase, btnBuildingBase, btnDecorationBase, btnWondersBase,
        btnPathsBase, btnExpansionBase, btnInventoryBase;
    std::shared_ptr<View> wallpaper, ArtifactBase, BuildingBase, DecorationBase, WondersBase, PathsBase, ExpansionBase,
        InventoryBase;

private:
    std::weak_ptr<ViewManager> m_views;
    std::weak_ptr<IBuildingDrawerHost> m_host;
    // The game's server session, through the view manager the drawer draws on.
    ServerSession& server() const;
    struct Tab {
        int bit;
        std::shared_ptr<Button> BuildingDrawerController::*button;
        std::shared_ptr<ImageView> BuildingDrawerController::*highlight;
        std::shared_ptr<View> BuildingDrawerController::*container;
        int category;
        int titleKey;
    };
    static const std::vector<Tab>& tabs();

    bool init();
    bool onPad() const;

    std::shared_ptr<View> m_view;
    std::shared_ptr<View> m_drawerView;
    std::shared_ptr<EnergyTile> m_energyTile;
    std::shared_ptr<View> m_energyTileView;
    std::vector<Row> m_rows;
    bool m_tableScrollEnabled = true;
    bool m_closing = false;
};

} // namespace tessaly
