#pragma once

#include "quests/ActionObject.h"
#include "quests/QuestRewardVO.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace tessaly {

class QuestVO;
class ServerSession;

// A quest as the client keeps it: the server's record, its localised texts, its actions by sort
// order, its rewards by id, and its display state.
class QuestObject {
public:
    static constexpr int kStateNew = 1000;
    static constexpr int kStateOpened = 1001;
    static constexpr int kStateStarted = 2000;
    static constexpr int kStateComplete = 3000;

    QuestObject() = default;
    // Built from a record in state new; the actions start their dialogue loads.
    // The actions' dialogues load through the server session given (the innermost open one without).
    static std::shared_ptr<QuestObject> initWithQuestVO(
        const QuestVO& record, std::weak_ptr<ServerSession> server = {});
    // A newer record of the same quest; the texts and the state stay.
    void updateQuestData(const QuestVO& record, std::weak_ptr<ServerSession> server = {});
    // The seven quest texts of the record's name.
    void loadText(const QuestVO& record);
    // Priorities compared as texts, for ascending sorts: "10" comes before "9".
    bool compare(const QuestObject& other) const { return priority < other.priority; }

    bool isStoryQuest() const;
    // The action under a sort order; none when the quest has no such action.
    std::shared_ptr<ActionObject> actionWithSortOrder(const std::string& sortOrder) const;

    std::string questId;
    std::string questName;
    std::string iconUrl1;
    std::string iconUrl2;
    std::string priority;
    std::int32_t startTime = 0;
    std::string redoable;
    std::string questType;
    std::string mode;
    std::string stid;
    bool autoComplete = false;
    bool isCompleted = false;
    std::map<std::string, std::shared_ptr<ActionObject>> actionsDictionary;
    std::map<std::string, std::shared_ptr<QuestRewardVO>> rewardsDictionary;
    std::string title;
    std::string introCharacter;
    std::string outroCharacter;
    std::string hint;
    std::string rewardText;
    std::string introDialogues;
    std::string outroDialogues;
    int state = 0; // 0 for a quest built without a record

private:
    void copyFields(const QuestVO& record);
};

// The localised quest text under a key; the key itself when the quest texts have none.
std::string questText(const std::string& key);

} // namespace tessaly
