#pragma once

#include "garden/hud/IGardenBarsHost.h"

#include <memory>

namespace tessaly {

class IMainScreen;

// What the garden's bars reach in the running game: the main view controller's flags and zoom,
// the world's sounds and buildings, the scene coordinator's drawer and scene selection, the
// device's name and the friend model's garden ownership. The inbox is not in the game yet: no
// messages are counted.
class GameGardenBarsHost final : public IGardenBarsHost {
public:
    explicit GameGardenBarsHost(std::weak_ptr<IMainScreen> screen)
        : m_screen(std::move(screen))
    {
    }

    bool isTutorialMode() const override;
    bool iPad() const override;
    void zoom(float scale) override;
    void playSound(const std::string& sound) override;
    void launchBuldingPanel(int tab) override;
    void startSelectPanel() override;
    std::string deviceName() const override;
    std::vector<Building> placedBuildings() const override;
    int getMessagesCount() const override;
    int gardenOwnershipState() const override;

private:
    std::weak_ptr<IMainScreen> m_screen;
};

} // namespace tessaly
