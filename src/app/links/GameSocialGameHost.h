#pragma once

#include "social/ISocialGameHost.h"

#include <memory>

namespace tessaly {

class IMainScreen;

// The inbox answers, challenges and neighbour visits reaching the scene coordinator, the garden's
// builder and bars, and the main view controller's garden picture.
class GameSocialGameHost : public ISocialGameHost {
public:
    explicit GameSocialGameHost(std::weak_ptr<IMainScreen> screen)
        : m_screen(std::move(screen))
    {
    }

    void hideHOGScene() override;
    void startHOGScene(const Value& scene) override;
    void startHOGBlitzScene(const Value& scene) override;
    void startSelectPanel() override;
    void closeBuildMenu() override;
    void cacheGardenImageIfNeeded() override;
    void showUserBuilding() override;
    void showBottomHud() override;
    void showBackButton() override;
    void setGardenNamePartsVisible(bool visible) override;
    void setQuestIconsVisible(bool visible) override;
    void updateReputationGain() override;

private:
    std::weak_ptr<IMainScreen> m_screen;
};

} // namespace tessaly
