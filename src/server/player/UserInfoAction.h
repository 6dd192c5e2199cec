#pragma once

#include "server/ServerCommands.h"
#include "server/actionInterface/ServerCallAction.h"

namespace tessaly {

// Refreshes the player model from the server ("user.getVO"), as the game does when it comes
// back from the background: the payload's "user" record is applied, the reply's server time
// becomes the last login, and an open newspaper recomputes its daily bonus. A reply without a
// user record changes nothing. Failures are left to the data manager (the action answers NO).
class UserInfoAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "UserInfoAction";
    static constexpr const char* kCommand = commandName(ServerCommand::UserGetVO);
    static constexpr const char* kNewspaperPopup = "NewsPaperController";

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;
};

} // namespace tessaly
