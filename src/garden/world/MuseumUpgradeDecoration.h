#pragma once

#include "garden/world/IMuseumUpgradeDecoration.h"
#include "server/ServerCommands.h"
#include "server/actionInterface/ServerCallAction.h"

#include <string>
#include <vector>

namespace tessaly {

class ServerSession;

// Finishes constructions: sends "museum.upgradeDecoration" [mdids, bool] (bool YES buys the
// finish before its time) and applies the reply's reputation, energy cap and gold to the player.
class MuseumUpgradeDecoration : public ServerCallAction, public IMuseumUpgradeDecoration {
public:
    using IMuseumUpgradeDecoration::kClassName;
    static constexpr const char* kCommand = commandName(ServerCommand::MuseumUpgradeDecoration);

    struct Args {
        std::vector<std::string> mdids {};
        bool finishNow = false; // bought before its time
    };
    MuseumUpgradeDecoration() = default;
    explicit MuseumUpgradeDecoration(const Args& args);

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;

    // Applies an upgrade reply record's totals to the session's player model. A total the record does not
    // carry keeps its value; a present 0 is applied.
    static void applyTotals(ServerSession& server, const Value& record);
};

} // namespace tessaly
