#pragma once

#include "foundation/Value.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "server/boot/StartupDone.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tessaly {

// Runs a subsystem's start-up loads: each is an action run by class name with the owner's action
// id; when it completes the runner hands the reply to the owner's completion, when given, then
// reports the job done to the start-up. A failed load reports nothing, so the start-up stays in its
// phase; loads marked fatal show the loading-failed popup, the others leave the error to the data
// manager.
class StartupJobRunner : public ActionManagerDelegate, public std::enable_shared_from_this<StartupJobRunner> {
public:
    struct Job {
        std::string actionName;
        Value parameters;
        bool fatalOnFailure = false;
        std::function<void(const Value& reply)> completion;
        StartupDone done;
    };

    void run(int actionId, Job job);

    void executionCompletedWithActionId(int actionId, const Value& object) override;
    bool executionFailedWithActionId(int actionId, const Value& object) override;

    // Loads that ended, by action id.
    int completedCount(int actionId) const;

private:
    std::map<int, Job> m_running;
    std::map<int, int> m_completed;
};

} // namespace tessaly
