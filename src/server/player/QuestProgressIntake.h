#pragma once

#include "server/modelInterface/IQuestUpdater.h"

namespace tessaly {

// The player's part of a reply's quest progress ("questVOs"): experience, energy and silver go
// into the player model in one edit (a counter that is null, empty or missing leaves its value
// alone), and a time-crystal item into the game model. The quest manager does this and then
// merges the new quests; until it exists, the data manager is given this instead.
class QuestProgressIntake : public IQuestUpdater {
public:
    void updateQuests(const Value& questVOs) override;
};

} // namespace tessaly
