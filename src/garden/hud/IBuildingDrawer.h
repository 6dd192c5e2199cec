#pragma once

#include <functional>
#include <memory>

namespace tessaly {

class View;

// The building drawer as the scene coordinator opens, slides and closes it: its views, its tab,
// its table's scrolling and its energy tile slot. Its tab and its teardown are reported to
// whoever opened it.
class IBuildingDrawer {
public:
    virtual ~IBuildingDrawer() = default;

    // Selects a tab; the owner learns it through the tab hook.
    virtual void setHighlight(int tab) = 0;
    virtual int highlightedTab() const = 0;

    virtual const std::shared_ptr<View>& view() const = 0;
    virtual const std::shared_ptr<View>& drawerView() const = 0;
    virtual const std::shared_ptr<View>& energyTile() const = 0;
    virtual void setEnergyTile(std::shared_ptr<View> tile) = 0;
    virtual bool isTableScrollEnabled() const = 0;
    virtual void setTableScrollEnabled(bool on) = 0;

    virtual void setOnTabChanged(std::function<void(int tab)> hook) = 0;
    // Called once when the drawer goes.
    virtual void setOnTeardown(std::function<void()> hook) = 0;
};

} // namespace tessaly
