#pragma once

#include "quests/ITutorialHost.h"

namespace tessaly {

class IMainScreen;

// The tutorial's way to the game: the main view controller's tutorial flag and loops, the
// program's world and camera, the quests, the scene coordinator and analytics.
class GameTutorialHost : public ITutorialHost {
public:
    explicit GameTutorialHost(IMainScreen& screen)
        : m_screen(screen)
    {
    }

    bool isTutorialMode() const override;
    void setIsTutorialMode(bool on) override;
    void startGameplayLoop() override;
    void setRefreashQuestLater(bool on) override;
    void panCamera(int dx, int dy) override;
    void setZoom(float zoom) override;
    float zoom() const override;
    void refreshTapToFinishPopovers() override;
    std::optional<Rect> tutorialBuildingFrame() const override;
    std::optional<Rect> tutorialPreviewFrame() const override;
    void refreashQuests() override;
    void hideHOGScene() override;
    void reportTutorialStep(int step) override;
    void trackPageview(const std::string& name) override;

private:
    IMainScreen& m_screen;
};

} // namespace tessaly
