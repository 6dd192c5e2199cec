#pragma once

#include "quests/IQuestStartup.h"
#include "server/boot/StartupJobRunner.h"

#include <memory>
#include <vector>

namespace tessaly {

class ActionManager;

// The least the start-up needs of this subsystem until its own classes land: each load is the
// action that sends the named command, and its completion posts "initial_item_loaded".
class QuestStartup : public IQuestStartup {
public:
    static constexpr const char* kGetAllAvailableQuestsAction = "getAllAvailableQuestsAction";
    static constexpr int kGetAllAvailableQuestsActionId = 1002;
    static constexpr const char* kGetAllAvailableQuestsActionCommand = "quest.getAllAvailableQuests";

    void getAllAvailableQuests() override;
    void refreashQuests() override { ++m_refreshes; }
    int refreshCount() const { return m_refreshes; }

    const std::shared_ptr<StartupJobRunner>& runner() const { return m_runner; }

private:
    std::shared_ptr<StartupJobRunner> m_runner = std::make_shared<StartupJobRunner>();
    int m_refreshes = 0;
};

// The actions above, each under its class name.
void registerQuestActions(ActionManager& manager);

} // namespace tessaly
