#pragma once

#include "server/ServerCommands.h"
#include "server/actionInterface/ServerCallAction.h"
#include "shell/SharedNames.h"

#include <string>

namespace tessaly {

// "user.updateTutorialStage" [user id, stage]: saves how far the player has come in the tutorial
// (the parameter "stage", two digits). The reply is not read; the client keeps its own record of
// the stage as it was loaded.
class UpdateTutorialStageAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = names::kUpdateTutorialStageAction;
    static constexpr const char* kCommand = commandName(ServerCommand::UserUpdateTutorialStage);
    static constexpr const char* kStageKey = "stage";

    struct Args {
        std::string stage {};
    };
    UpdateTutorialStageAction() = default;
    explicit UpdateTutorialStageAction(const Args& args);

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;
};

} // namespace tessaly
