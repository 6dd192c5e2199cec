#pragma once

#include "quests/IQuestDisplay.h"
#include "quests/QuestUIManager.h"

#include <memory>

namespace tessaly {

class IMainScreen;

// The quest manager's view of the running game: the garden's view mode (view manager), edit
// mode (mode manager) and building drawer (scene coordinator), and the energy popup of the
// coordinator.
class GameQuestDisplay : public IQuestDisplay {
public:
    explicit GameQuestDisplay(std::weak_ptr<IMainScreen> screen)
        : m_screen(std::move(screen))
    {
    }

    // The quest HUD manager's ways to the garden's mode, drawer, ownership and picture stream.
    static QuestUIManager::Hooks questHudHooks(std::weak_ptr<IMainScreen> screen);

    int viewMode() const override;
    int currentMode() const override;
    bool isBuildingDrawerVisible() const override;
    bool isQueuedPopupPending() const override;
    void showEnergyPopupFromHogToISO() override;

private:
    std::weak_ptr<IMainScreen> m_screen;
};

} // namespace tessaly
