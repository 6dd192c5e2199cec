#pragma once

#include "server/ServerCommands.h"
#include "server/actionInterface/ServerCallAction.h"
#include "shell/SharedNames.h"

namespace tessaly {

// The start-up load of the building definitions ("museum.get_decorations"): files them in the
// game model and orders the wonders by the neighbours their first stage needs.
class ISOLoadDecorationDataAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = names::kISOLoadDecorationDataAction;
    static constexpr const char* kCommand = commandName(ServerCommand::MuseumGetDecorations);
    // The server's fixed request; it answers the definitions whatever the player.
    static constexpr const char* kFixedUserId = "5";
    static constexpr const char* kFixedLevel = "1";

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;

    // Wonders (kind 2) of the list in reply order, then ordered by their first stage's neighbours.
    static Value sortedWonders(const Value& definitions);
    static int neighboursOfFirstStage(const Value& wonder);
};

} // namespace tessaly
