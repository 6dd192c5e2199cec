#pragma once

#include "server/modelInterface/IQuestUpdater.h"

namespace tessaly {

// The player's part of a reply's quest progress ("questVOs"): experience, energy and silver go
// into the player model in one edit (a counter that is null, empty or missing leaves its value
// alone), and a time-crystal item into the game model. It is the quest manager's player part
// (updateUserData), which then merges the new quests; tests of this floor give it to the data
// manager on its own.
class QuestProgressIntake : public IQuestUpdater {
public:
    void updateQuests(const Value& questVOs) override;
};

} // namespace tessaly
