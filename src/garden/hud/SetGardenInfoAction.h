#pragma once

#include "server/ServerCommands.h"
#include "server/actionInterface/ServerCallAction.h"
#include "shell/SharedNames.h"

#include <string>

namespace tessaly {

// "user.setGardenInfo" [gardenName, avatarId] from the parameters of those names. A success sets
// the player's garden name (which refreshes the top bar) and picture; a failure shows the
// server's message. Both give the garden its input back.
class SetGardenInfoAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = names::kSetGardenInfoAction;
    static constexpr const char* kCommand = commandName(ServerCommand::UserSetGardenInfo);
    static constexpr const char* kGardenNameKey = "gardenName";
    static constexpr const char* kAvatarIdKey = "avatarId";
    static constexpr int kSavedTutorialStep = 3;

    struct Args {
        std::string gardenName {};
        std::string avatarId {};
    };
    SetGardenInfoAction() = default;
    explicit SetGardenInfoAction(const Args& args);

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;
};

} // namespace tessaly
