#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class QuestObject;

// What the quest manager tells the quest icons: a refresh ran (with the quests sorted by
// priority, "QuestRegular" and "QuestTC"), a finished quest's conclusion is due, and whether one
// is on screen. The quest HUD manager hears it; tests record.
class IQuestListener {
public:
    using SortedQuests = std::map<std::string, std::vector<std::shared_ptr<QuestObject>>>;

    virtual ~IQuestListener() = default;
    virtual void questsRefreshed(const SortedQuests& quests) = 0;
    virtual void showOutroDialogues(const std::shared_ptr<QuestObject>& quest) = 0;
    virtual bool outroDialogueOnScreen() const = 0;
};

} // namespace tessaly
