/*
 * Starts three loads through the action manager and turns the completion of each into the same
 * notification. The action id given at the start is what comes back in
 * executionCompletedWithActionId; it goes into the trace but not into the post, so an observer
 * learns that a load ended, not which one.
 */
#include "server/boot/ServerStartupJobs.h"

#include "foundation/NotificationCenter.h"
#include "server/Logger/TraceLog.h"
#include "server/actionInterface/ActionManager.h"
#include "server/boot/HOGLoadBootstrapDataAction.h"
#include "server/missions/HOGLoadStoriesDataAction.h"
#include "server/modelInterface/HOGGetDecorationTextManager.h"

namespace tessaly {

// A shared_ptr must already own this object: otherwise weak_from_this() is empty and the
// completion has no delegate to reach.
void ServerStartupJobs::loadBootstrapData()
{
    ActionManager::sharedInstance()->executeActionId(HOGLoadBootstrapDataAction::kStartupActionId,
        HOGLoadBootstrapDataAction::kClassName, weak_from_this(), Value());
}

void ServerStartupJobs::loadDecorationTextManager()
{
    ActionManager::sharedInstance()->executeActionId(HOGGetDecorationTextManager::kStartupActionId,
        HOGGetDecorationTextManager::kClassName, weak_from_this(), Value());
}

void ServerStartupJobs::loadStoriesData()
{
    ActionManager::sharedInstance()->executeActionId(
        HOGLoadStoriesDataAction::kStartupActionId, HOGLoadStoriesDataAction::kClassName, weak_from_this(), Value());
}

void ServerStartupJobs::executionCompletedWithActionId(int actionId, const Value&)
{
    switch (actionId) {
    case HOGLoadBootstrapDataAction::kStartupActionId:
    case HOGGetDecorationTextManager::kStartupActionId:
    case HOGLoadStoriesDataAction::kStartupActionId:
        TRACE_LINE(kTraceInfo, "start-up job {} done", actionId);
        NotificationCenter::defaultCenter().post(kInitialItemLoaded);
        break;
    default: break;
    }
}

} // namespace tessaly
