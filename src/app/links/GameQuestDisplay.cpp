#include "app/links/GameQuestDisplay.h"

#include "app/GameViewController.h"
#include "garden/world/ModeManager.h"
#include "hog/scene/HOGManager.h"
#include "quests/QuestObject.h"
#include "server/Logger/TraceLog.h"
#include "shell/ViewManager.h"

namespace tessaly {

int GameQuestDisplay::viewMode() const
{
    auto manager = ViewManager::sharedInstance();
    return manager ? manager->viewMode() : kGardenView;
}

int GameQuestDisplay::currentMode() const
{
    auto game = GameViewController::sharedInstance();
    ModeManager* modes = game ? game->modeManager() : nullptr;
    return modes ? modes->currentMode() : kNormalMode;
}

bool GameQuestDisplay::isBuildingDrawerVisible() const
{
    return HOGManager::sharedInstance()->isBuildingDrawerVisible();
}

void GameQuestDisplay::updateQuestUIManger()
{
    ++m_iconRebuilds;
    TRACE_LINE(kTraceInfo, "quest icons rebuilt ({} so far; no icons on screen yet)", m_iconRebuilds);
}

void GameQuestDisplay::showOutroDialogues(const std::shared_ptr<QuestObject>& quest)
{
    if (!quest)
        return;
    m_conclusions.push_back(quest->questId);
    TRACE_LINE(kTraceInfo, "conclusion of quest {} ({}) started (no dialogue on screen yet)", quest->questId,
        quest->questName);
}

void GameQuestDisplay::showEnergyPopupFromHogToISO()
{
    HOGManager::sharedInstance()->showEnergyPopupFromHogToISO();
}

} // namespace tessaly
