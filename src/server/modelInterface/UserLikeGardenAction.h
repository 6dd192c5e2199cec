#pragma once

#include "server/ServerCommands.h"
#include "server/actionInterface/ServerCallAction.h"

#include <optional>
#include <string>

namespace tessaly {

// The player likes the garden of the friend being visited: sends "user.likedAGarden" with the
// friend's user id (parameter "uid_garden_visitor"); the reply or the error reaches the caller's
// delegate. The neighbour-visit screen runs it with action id 76638.
class UserLikeGardenAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "UserLikeGardenAction";
    static constexpr const char* kCommand = commandName(ServerCommand::UserLikedAGarden);
    static constexpr const char* kVisitorKey = "uid_garden_visitor";

    // The neighbour whose garden is liked; none sends a null.
    struct Args {
        std::optional<std::string> visitor {};
    };
    UserLikeGardenAction() = default;
    explicit UserLikeGardenAction(const Args& args);
    static constexpr int kLikeActionId = 76638;

    void execute() override;
};

} // namespace tessaly
