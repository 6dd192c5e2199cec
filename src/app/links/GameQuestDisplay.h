#pragma once

#include "quests/IQuestDisplay.h"
#include "quests/QuestUIManager.h"

namespace tessaly {

// The quest manager's view of the running game: the garden's view mode (view manager), edit
// mode (mode manager) and building drawer (scene coordinator), and the energy popup of the
// coordinator.
class GameQuestDisplay : public IQuestDisplay {
public:
    // The quest HUD manager's ways to the garden's mode, drawer, ownership and picture stream.
    static QuestUIManager::Hooks questHudHooks();

    int viewMode() const override;
    int currentMode() const override;
    bool isBuildingDrawerVisible() const override;
    bool isQueuedPopupPending() const override;
    void showEnergyPopupFromHogToISO() override;
};

} // namespace tessaly
