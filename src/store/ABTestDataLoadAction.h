#pragma once

#include "server/ServerCommands.h"
#include "server/actionInterface/ServerCallAction.h"
#include "server/vo/IABTestVO.h"

namespace tessaly {

// The A/B values load: sends "user.getABTestValues" without arguments and stores the reply's
// record (under "payload", else "dataVO") as the game model's abTest before succeeding.
class ABTestDataLoadAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = IABTestVO::kLoadAction;
    static constexpr const char* kCommand = commandName(ServerCommand::UserGetABTestValues);

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;
};

} // namespace tessaly
