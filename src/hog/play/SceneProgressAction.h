#pragma once

#include "server/ServerCommands.h"
#include "server/actionInterface/ServerCallAction.h"

namespace tessaly {

class ServerSession;

class ProgressStatusVO;

// "scene_progress.store" {"user_id", "scene_progress_vo"}: saves a finished play. A reply whose
// record says the scene is complete counts the mission once more, stores its total score and
// takes the player's new totals; the whole reply then goes to the delegate.
class SceneProgressAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "SceneProgressAction";
    static constexpr const char* kCommand = commandName(ServerCommand::SceneProgressStore);
    static constexpr const char* kRecordParameter = "scene_progress_vo";

    // The play mode's progress record, as it is sent.
    struct Args {
        Value record {};
    };
    SceneProgressAction() = default;
    explicit SceneProgressAction(Args args)
    {
        m_actionParameter = Value::dictionary({ { kRecordParameter, std::move(args.record) } });
    }

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;

    // The player's totals of a save reply, in one edit; -1 leaves a total as it was.
    static void applyTotals(ServerSession& server, const ProgressStatusVO& status);
};

} // namespace tessaly
