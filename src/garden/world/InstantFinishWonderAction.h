#pragma once

#include "server/ServerCommands.h"
#include "server/actionInterface/ServerCallAction.h"

#include <string>

namespace tessaly {

// Buys a wonder's finish: sends "museum.instantFinishWonder" [mdid, the first stage's wsid],
// applies the reply's totals to the player and puts the finished record in place of the placed
// one. A wonder without a stage has no wsid to send: the action fails without a call.
class InstantFinishWonderAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "InstantFinishWonderAction";
    static constexpr const char* kCommand = commandName(ServerCommand::MuseumInstantFinishWonder);
    static constexpr const char* kMdidKey = "mdid";
    static constexpr const char* kStageKey = "wsid";

    // The stage as the wonder's definition holds it.
    struct Args {
        std::string mdid {};
        Value stage {};
    };
    explicit InstantFinishWonderAction(Args args);

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;
};

} // namespace tessaly
