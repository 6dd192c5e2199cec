#pragma once

#include "server/ServerCommands.h"
#include "server/actionInterface/ServerCallAction.h"
#include "shell/SharedNames.h"

#include <optional>
#include <string>

namespace tessaly {

// Collects a day of the daily bonus: sends "newspaper.updateDailyBonusCount" [user id, day] (the
// day only when the parameters carry "dayCount") and hands the whole reply to its caller, which
// reads the user entity and, on the fifth day, the decoration. A failure is logged and handed on.
class DailyBonusCountAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = names::kDailyBonusCountAction;
    static constexpr const char* kCommand = commandName(ServerCommand::NewspaperUpdateDailyBonusCount);
    static constexpr const char* kDayCountKey = "dayCount";

    // The day to collect; none collects the player's next day.
    struct Args {
        std::optional<std::string> dayCount {};
    };
    DailyBonusCountAction() = default;
    explicit DailyBonusCountAction(const Args& args);

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;

    // The positional arguments for the parameters.
    static Value argumentsFor(const std::string& userId, const Value& parameters);
};

} // namespace tessaly
