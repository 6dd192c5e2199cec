#pragma once

#include "server/ServerCommands.h"
#include "server/actionInterface/ServerCallAction.h"

#include <optional>
#include <string>

namespace tessaly {

// The garden's layout call: sends "museum.decorate" [user id, batch] and applies the reply's
// reputation and energy to the player model. A failure always lets the gateway report the error.
class HOGMuseumDecorateDataAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "HOGMuseumDecorateDataAction";
    static constexpr const char* kCommand = commandName(ServerCommand::MuseumDecorate);
    static constexpr const char* kUserIdKey = "user_id";
    static constexpr const char* kBatchKey = "museum_config_update_vo";

    // The batch as it travels (a wrapped MuseumConfigUpdateVO); no player sends a null user.
    struct Args {
        Value batch {};
        std::optional<std::string> userId {};
    };
    explicit HOGMuseumDecorateDataAction(Args args);
    static constexpr const char* kSuccessLog = "Successfull";

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;
};

} // namespace tessaly
