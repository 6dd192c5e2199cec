#pragma once

#include "server/ServerCommands.h"
#include "server/actionInterface/ServerCallAction.h"

namespace tessaly {

// The newspaper's data: sends "newspaper.getNewsPaperData" with the keyed record {"user_id"} and
// hands the whole reply on; a failure is traced and handed on with its error record.
class GetNewsPaperDataAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "GetNewsPaperDataAction";
    static constexpr const char* kCommand = commandName(ServerCommand::NewspaperGetNewsPaperData);

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;
};

} // namespace tessaly
