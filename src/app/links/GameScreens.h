#pragma once

#include "server/modelInterface/IGameScreens.h"

#include <memory>

namespace tessaly {

class IMainScreen;
class ViewManager;

// What the player, mission and text models ask of the screens, answered by the main view
// controller, the view manager, the garden's bars and the rating prompt.
class GameScreens final : public IGameScreens {
public:
    explicit GameScreens(std::weak_ptr<IMainScreen> screen)
        : m_screen(std::move(screen))
    {
    }

    bool isTutorialMode() const override;
    void addQueuedPopup(const std::string& className, const Value& data) override;
    void showPopupInOnlyHogMode(const std::string& className, const Value& data) override;
    bool isPopupVisible(const std::string& className) const override;
    void updateISOTopHud() override;
    void updateReputation() override;
    void dailyBonusInit() override;
    void userDidSignificantEvent() override;

private:
    // The main screen's view manager; none once the screen is gone.
    std::shared_ptr<ViewManager> viewManager() const;

    std::weak_ptr<IMainScreen> m_screen;
};

} // namespace tessaly
