#pragma once

#include "server/ServerCommands.h"
#include "server/actionInterface/ServerCallAction.h"

namespace tessaly {

class BootstrapVO;

// The bootstrap start-up job: sends "bootstrap.load" and copies the record into the game model
// and then the player model, in a fixed order, then prepares the text cache (local-content mode:
// the bundled texts replace the cached ones; otherwise a newer text version discards them). A
// reply without a bootstrap record counts as a failed load. A failure the caller does not claim
// shows the loading-failed popup; the action always answers that it handled the failure.
class HOGLoadBootstrapDataAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "HOGLoadBootstrapDataAction";
    static constexpr const char* kCommand = commandName(ServerCommand::BootstrapLoad);
    static constexpr int kStartupActionId = 1002;

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;

    // The model steps, for the record alone (no text cache, no ending).
    static void applyBootstrap(const BootstrapVO& record);
    // The text-cache step, from the environment's "readLocal" switch and the rules' version.
    static void prepareTextCache();
};

} // namespace tessaly
