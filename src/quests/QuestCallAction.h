#pragma once

#include "server/ServerCommands.h"
#include "server/actionInterface/ServerCallAction.h"

#include <string>
#include <vector>

namespace tessaly {

// A quest command: the player's user id, then the named parameters in order, as positional
// arguments. Success hands back the reply; the collect call hands back {"questId"}, the quest it
// collected. A fatal call (the start-up load, the mock cheat) that fails shows the loading-failed
// popup, and the error record then asks nothing further.
class QuestCallAction : public ServerCallAction {
public:
    static constexpr const char* kGetAllAvailableQuestsCommand = commandName(ServerCommand::QuestGetAllAvailableQuests);
    static constexpr const char* kCollectCommand = commandName(ServerCommand::QuestCollect);
    static constexpr const char* kCheatV2Command = commandName(ServerCommand::QuestCheatTriggerQuestV2);
    static constexpr const char* kCheatCommand = commandName(ServerCommand::QuestCheatTriggerQuest);
    static constexpr const char* kMockCommand = commandName(ServerCommand::QuestMockQuestData);

    QuestCallAction(std::string command, std::vector<std::string> parameterKeys, bool fatalOnFailure);

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;

private:
    std::string m_command;
    std::vector<std::string> m_parameterKeys;
    bool m_fatalOnFailure;
};

} // namespace tessaly
