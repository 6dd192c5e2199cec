#pragma once

#include "foundation/Value.h"
#include "server/actionInterface/ActionManagerDelegate.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tessaly {

// Runs a subsystem's start-up loads: each is an action run by class name with the owner's action
// id; when it completes the runner posts "initial_item_loaded" once (and hands the reply to the
// owner's completion, when given). A failed load posts nothing, so the start-up stays in its
// phase; loads marked fatal show the loading-failed popup, the others leave the error to the data
// manager.
class StartupJobRunner : public ActionManagerDelegate, public std::enable_shared_from_this<StartupJobRunner> {
public:
    static constexpr const char* kInitialItemLoaded = "initial_item_loaded";

    struct Job {
        std::string actionName;
        Value parameters;
        bool fatalOnFailure = false;
        std::function<void(const Value& reply)> completion;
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
