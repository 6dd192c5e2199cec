#pragma once

#include "foundation/Value.h"

#include <memory>

namespace tessaly {

// What the start-up asks of the quests.
// The shell reaches the subsystem only through this; the subsystem's own classes replace the
// least implementation behind sharedInstance() without touching the shell.
class IQuestStartup {
public:
    virtual ~IQuestStartup() = default;

    // Loads the active quests ("quest.getAllAvailableQuests"); posts "initial_item_loaded"
    // when done; a failed load shows the loading-failed popup.
    virtual void getAllAvailableQuests() = 0;
    // Refreshes the quests once the garden is idle.
    virtual void refreashQuests() = 0;

    static std::shared_ptr<IQuestStartup> sharedInstance();
    // Replaces the shared instance (tests); returns the previous one. Null: the default on next use.
    static std::shared_ptr<IQuestStartup> install(std::shared_ptr<IQuestStartup> instance);
};

} // namespace tessaly
