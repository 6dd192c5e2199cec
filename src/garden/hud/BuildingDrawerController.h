#pragma once

#include "garden/hud/IBuildingDrawer.h"

#include <functional>
#include <memory>

namespace tessaly {

class View;

// The garden's building drawer in its least form: an empty panel of a fixed size with its table
// area and an energy tile slot. Its tab and its teardown are reported to whoever opened it.
class BuildingDrawerController : public IBuildingDrawer {
public:
    static constexpr double kWidth = 1024;
    static constexpr double kHeight = 250;
    static constexpr const char* kAccessibilityId = "BuildingDrawer";

    BuildingDrawerController();
    ~BuildingDrawerController() override;
    BuildingDrawerController(const BuildingDrawerController&) = delete;
    BuildingDrawerController& operator=(const BuildingDrawerController&) = delete;

    // Selects a tab; the owner learns it through onTabChanged.
    void setHighlight(int tab) override;
    int highlightedTab() const override { return m_tab; }

    const std::shared_ptr<View>& view() const override { return m_view; }
    const std::shared_ptr<View>& drawerView() const override { return m_drawerView; }
    const std::shared_ptr<View>& tableView() const { return m_tableView; }
    const std::shared_ptr<View>& energyTile() const override { return m_energyTile; }
    void setEnergyTile(std::shared_ptr<View> tile) override { m_energyTile = std::move(tile); }
    bool isTableScrollEnabled() const override { return m_tableScrollEnabled; }
    void setTableScrollEnabled(bool on) override { m_tableScrollEnabled = on; }
    void setOnTabChanged(std::function<void(int tab)> hook) override { onTabChanged = std::move(hook); }
    void setOnTeardown(std::function<void()> hook) override { onTeardown = std::move(hook); }

    std::function<void(int tab)> onTabChanged;
    // Called once when the drawer goes.
    std::function<void()> onTeardown;

private:
    std::shared_ptr<View> m_view;
    std::shared_ptr<View> m_drawerView;
    std::shared_ptr<View> m_tableView;
    std::shared_ptr<View> m_energyTile;
    bool m_tableScrollEnabled = true;
    int m_tab = 0;
};

} // namespace tessaly
