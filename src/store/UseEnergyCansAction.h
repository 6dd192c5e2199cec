#pragma once

#include "server/ServerCommands.h"
#include "server/actionInterface/ServerCallAction.h"

namespace tessaly {

// One energy can: sends "user.useEnergyCans" [user id, "1"]; the reply's short user record
// ("dataVO") goes into the player model before the caller hears of success. A failure is logged
// and not claimed here, so the data manager acts on the error record.
class UseEnergyCansAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "UseEnergyCansAction";
    static constexpr const char* kCommand = commandName(ServerCommand::UserUseEnergyCans);

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;
};

} // namespace tessaly
