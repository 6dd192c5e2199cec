#pragma once

#include "server/ServerCommands.h"
#include "server/actionInterface/ServerCallAction.h"

#include <string>

namespace tessaly {

// The credit of a paid purchase: sends "credit.appStorePurchase" [receipt] with the receipt of the
// parameter "recipt" (so spelled); without it nothing is sent. The server credits the gold; the
// caller reads the player's gold from the reply's "dataVO" "real_cash". A failure is not claimed
// here, so the data manager acts on the error record. The receipt is never traced.
class AppStorePurchaseAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "AppStorePurchaseAction";
    static constexpr const char* kCommand = commandName(ServerCommand::CreditAppStorePurchase);
    static constexpr const char* kReceiptParameter = "recipt";

    struct Args {
        std::string receipt {};
    };
    explicit AppStorePurchaseAction(const Args& args);

    void execute() override;
    bool serviceCallFailure(const Value& reply) override;
};

} // namespace tessaly
