/*
 * Answers the quest code's questions from public fields that the caller sets, and turns its
 * requests into counts and a list to check afterwards. No method resets a count or changes an
 * answer: showing an outro, for example, leaves outroOnScreen as it was.
 */
#pragma once

#include "quests/IQuestDisplay.h"
#include "quests/IQuestListener.h"
#include "quests/QuestObject.h"

#include <string>
#include <vector>

namespace tessaly {

// Records what the quest manager asks of the display and tells the quest icons.
class RecordingQuestDisplay : public IQuestDisplay, public IQuestListener {
public:
    int viewMode() const override { return view; }
    int currentMode() const override { return mode; }
    bool isBuildingDrawerVisible() const override { return drawerOpen; }
    bool isQueuedPopupPending() const override { return queuedPopup; }
    void questsRefreshed(const SortedQuests&) override { ++iconRebuilds; }
    void showOutroDialogues(const std::shared_ptr<QuestObject>& quest) override
    {
        // A null quest is recorded as an empty id, so the list still has one entry per call, in
        // call order.
        conclusions.push_back(quest ? quest->questId : std::string());
    }
    bool outroDialogueOnScreen() const override { return outroOnScreen; }
    void showEnergyPopupFromHogToISO() override { ++energyPopups; }

    int view = kGardenView;
    int mode = kNormalMode;
    bool drawerOpen = false;
    bool queuedPopup = false;
    int iconRebuilds = 0;
    int energyPopups = 0;
    std::vector<std::string> conclusions;
    bool outroOnScreen = false;
};

} // namespace tessaly
