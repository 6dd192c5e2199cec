#pragma once

#include "quests/IQuestDisplay.h"

#include <string>
#include <vector>

namespace tessaly {

// The quest manager's view of the running game: the garden's view mode (view manager), edit
// mode (mode manager) and building drawer (scene coordinator), and the energy popup of the
// coordinator. The quest icons and the conclusion dialogue are not on screen yet: their calls are
// trace lines, and the conclusions started are kept for the script player to print.
class GameQuestDisplay : public IQuestDisplay {
public:
    int viewMode() const override;
    int currentMode() const override;
    bool isBuildingDrawerVisible() const override;
    void updateQuestUIManger() override;
    void showOutroDialogues(const std::shared_ptr<QuestObject>& quest) override;
    bool isOutroDialogueShownNow() const override { return false; }
    void showEnergyPopupFromHogToISO() override;

    // Quest ids whose conclusion started, oldest first.
    const std::vector<std::string>& conclusionsStarted() const { return m_conclusions; }
    int iconRebuilds() const { return m_iconRebuilds; }

private:
    std::vector<std::string> m_conclusions;
    int m_iconRebuilds = 0;
};

} // namespace tessaly
