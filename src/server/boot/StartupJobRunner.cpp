/*
 * Keeps each start-up load in m_running, under its action id, from run() until the action manager
 * reports its end. Both endings take the entry out, so a repeated report for the same id finds
 * nothing and is ignored.
 */
#include "server/boot/StartupJobRunner.h"

#include "server/Backend/IPopupPresenter.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerServices.h"
#include "server/actionInterface/ActionManager.h"

namespace tessaly {

void StartupJobRunner::run(int actionId, Job job)
{
    const std::string name = job.actionName;
    Value parameters = job.parameters;
    // Stored before the action starts, so that an ending reported from inside executeActionId
    // finds its entry; name and parameters were copied out because the move empties the job.
    m_running[actionId] = std::move(job);
    ActionManager::sharedInstance()->executeActionId(actionId, name, weak_from_this(), std::move(parameters));
}

void StartupJobRunner::executionCompletedWithActionId(int actionId, const Value& object)
{
    auto found = m_running.find(actionId);
    if (found == m_running.end())
        return;
    // Taken out of the map before any callback runs, so a completion may call run() again with the
    // same id.
    Job job = std::move(found->second);
    m_running.erase(found);
    ++m_completed[actionId];
    TRACE_LINE(kTraceInfo, "start-up load {} ({}) done", job.actionName, actionId);
    if (job.completion)
        job.completion(object);
    job.done();
}

bool StartupJobRunner::executionFailedWithActionId(int actionId, const Value&)
{
    auto found = m_running.find(actionId);
    if (found == m_running.end())
        return false;
    const bool fatal = found->second.fatalOnFailure;
    TRACE_LINE(kTraceErr, "start-up load {} ({}) failed", found->second.actionName, actionId);
    m_running.erase(found);
    if (!fatal)
        return false;
    if (const auto& popups = ServerServices::current().popups)
        popups->showLoadingFailedPopUp();
    return true;
}

int StartupJobRunner::completedCount(int actionId) const
{
    auto found = m_completed.find(actionId);
    return found == m_completed.end() ? 0 : found->second;
}

} // namespace tessaly
