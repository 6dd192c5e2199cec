#pragma once

#include "server/ServerCommands.h"
#include "server/WireKinds.h"
#include "server/actionInterface/ServerCallAction.h"

#include <string>

namespace tessaly {

// Sells a placed building: sends "shop.sellItem" with the parameters "kind" and "itemId" (the
// building's mdid), both required, and applies the reply's totals to the player model. A call
// missing either parameter is not sent: the action fails at once. Failures are left to the data
// manager (the action answers NO).
class HOGShopSellItemDataAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "HOGShopSellItemDataAction";
    static constexpr const char* kCommand = commandName(ServerCommand::ShopSellItem);

    struct Args {
        PurchaseKind kind = PurchaseKind::Building;
        std::string itemId {}; // the placed building's mdid
    };
    HOGShopSellItemDataAction() = default;
    explicit HOGShopSellItemDataAction(const Args& args);

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;
};

} // namespace tessaly
