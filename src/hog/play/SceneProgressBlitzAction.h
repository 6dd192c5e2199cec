#pragma once

#include "server/ServerCommands.h"
#include "server/actionInterface/ServerCallAction.h"

#include <string>

namespace tessaly {

// "scene_progress.end" {"user_id": the visited neighbour, "scene_progress_vo"}: saves a blitz
// round. The reply's totals are taken whatever its status says; no mission record changes.
class SceneProgressBlitzAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "SceneProgressBlitzAction";
    static constexpr const char* kCommand = commandName(ServerCommand::SceneProgressEnd);
    // The neighbour's user id, put in by the coordinator from the friends' side.
    static constexpr const char* kFriendParameter = "friend_user_id";

    // The round's progress record and the friend whose scene it was.
    struct Args {
        Value record {};
        std::string friendId {};
    };
    SceneProgressBlitzAction() = default;
    explicit SceneProgressBlitzAction(Args args);

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;
};

} // namespace tessaly
