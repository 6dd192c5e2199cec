#pragma once

#include "server/ServerCommands.h"
#include "server/actionInterface/ServerCallAction.h"

#include <string>
#include <string_view>

namespace tessaly {

// Hands the push device token to the server ("user.registerDeviceToken", the token text as the
// one argument). Failures go on to the data manager (the action answers NO).
class RegisterDeviceTokenAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "RegisterDeviceTokenAction";
    static constexpr const char* kCommand = commandName(ServerCommand::UserRegisterDeviceToken);
    static constexpr const char* kDeviceTokenKey = "deviceToken";

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;

    // What the trace may show of a token: its first four characters and its length.
    static std::string maskToken(std::string_view token);
};

} // namespace tessaly
