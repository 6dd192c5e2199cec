#pragma once

#include "server/ServerCommands.h"
#include "server/actionInterface/ServerCallAction.h"

namespace tessaly {

// "scene_progress.updateHintUsed" with [user id, the play's special-items record]. The record is
// taken encoded from the parameter "specialItemVO" when the call is started, so a request that
// waits in the network queue still carries the counts of that moment. The reply is not read.
class HogSceneUpdateHintUsedAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "HogSceneUpdateHintUsedAction";
    static constexpr const char* kCommand = commandName(ServerCommand::SceneProgressUpdateHintUsed);
    static constexpr const char* kRecordParameter = "specialItemVO";
    static constexpr int kActionId = 100010;

    // The scene's hint record, encoded as it is sent.
    struct Args {
        Value record {};
    };
    HogSceneUpdateHintUsedAction() = default;
    explicit HogSceneUpdateHintUsedAction(Args args)
    {
        m_actionParameter = Value::dictionary({ { kRecordParameter, std::move(args.record) } });
    }

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;
};

} // namespace tessaly
