#pragma once

#include "server/actionInterface/ActionManagerDelegate.h"

#include <memory>

namespace tessaly {

// The start-up jobs of this subsystem that the scene coordinator starts (bootstrap, decoration
// texts, stories): each runs its action through the action manager with the coordinator's action
// id and posts "initial_item_loaded" once when the action completes. A failure posts nothing
// (answered NO, so the action's own loading-failed popup follows). The coordinator keeps one.
class ServerStartupJobs : public ActionManagerDelegate, public std::enable_shared_from_this<ServerStartupJobs> {
public:
    static constexpr const char* kInitialItemLoaded = "initial_item_loaded";

    void loadBootstrapData();
    void loadDecorationTextManager();
    void loadStoriesData();

    void executionCompletedWithActionId(int actionId, const Value& object) override;
};

} // namespace tessaly
