#pragma once

#include "server/ServerCommands.h"
#include "server/actionInterface/ServerCallAction.h"
#include "shell/SharedNames.h"

namespace tessaly {

// Fetches the player's social circle ("friends.getAllFriends"): neighbours, community and the
// neighbour requests both ways. The whole reply goes to the caller; a failure is traced and left
// to the caller's verdict. Run with 10899 at start-up and by the final-score panel.
class GetAllFriendsAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = names::kGetAllFriendsAction;
    static constexpr const char* kCommand = commandName(ServerCommand::FriendsGetAllFriends);

    void execute() override;
    bool serviceCallFailure(const Value& reply) override;
};

} // namespace tessaly
