#pragma once

#include "server/actionInterface/ServerCallAction.h"
#include "server/boot/HOGLoadBootstrapDataAction.h"

namespace tessaly {

// Reads the player's garden again after a write whose outcome is unknown: sends "bootstrap.load"
// and puts the reply's balances, placed list and inventory into the player model, as the server
// now keeps them. The caller rebuilds the garden from the model on success.
class GardenReloadAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "GardenReloadAction";
    // The boot's own load, run again.
    static constexpr const char* kCommand = HOGLoadBootstrapDataAction::kCommand;

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;
};

} // namespace tessaly
