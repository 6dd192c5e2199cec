#pragma once

#include "garden/hud/IBuildingDrawerHost.h"

#include <memory>

namespace tessaly {

class IMainScreen;

// What the building drawer reaches in the running game: the main view controller's flags and
// zoom, the world's sounds and ground grid, the friend model's neighbours, the analytics page
// views, the scene coordinator that holds the drawer and the quest icons' tap-me banners.
class GameBuildingDrawerHost final : public IBuildingDrawerHost {
public:
    explicit GameBuildingDrawerHost(std::weak_ptr<IMainScreen> screen)
        : m_screen(std::move(screen))
    {
    }

    bool isTutorialMode() const override;
    bool iPad() const override;
    void zoom(float scale) override;
    void playSound(const std::string& sound) override;
    void trackPageview(const std::string& page) override;
    GridSize gardenGridSize() const override;
    int neighbourCount() const override;
    void buildUserGardenWith(const Value& data, const std::shared_ptr<DecorationVO>& expansion) override;
    void setTapMeBannerVisibility(bool visible) override;
    void releaseBuildingDrawer() override;
    std::shared_ptr<BuildingDrawerController> openBuildingDrawer() const override;

private:
    std::weak_ptr<IMainScreen> m_screen;
};

} // namespace tessaly
