#pragma once

#include "social/ISocialGameHost.h"

namespace tessaly {

// The inbox answers, challenges and neighbour visits reaching the scene coordinator, the garden's
// builder and bars, and the main view controller's garden picture.
class GameSocialGameHost : public ISocialGameHost {
public:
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
};

} // namespace tessaly
