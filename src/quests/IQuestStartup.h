#pragma once

#include "foundation/Value.h"
#include "server/boot/StartupDone.h"

#include <memory>

namespace tessaly {

// What the start-up and the garden's build ask of the quests: the quest manager's, unless a test
// installs its own.
class IQuestStartup {
public:
    virtual ~IQuestStartup() = default;

    // Loads the active quests ("quest.getAllAvailableQuests"); reports to `done` when the reply
    // is in; a failed load shows the loading-failed popup.
    virtual void getAllAvailableQuests(StartupDone done) = 0;
    // Asks for a refresh of the quest display, carried out once the garden is idle.
    virtual void refreashQuests() = 0;

    // The current game session's quest manager.
    static std::shared_ptr<IQuestStartup> sharedInstance();
};

} // namespace tessaly
