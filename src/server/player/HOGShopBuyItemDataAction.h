#pragma once

#include "foundation/Value.h"
#include "server/ServerCommands.h"
#include "server/WireKinds.h"
#include "server/actionInterface/ServerCallAction.h"

#include <optional>
#include <string>

namespace tessaly {

// Every purchase the server must confirm: sends "shop.buyItems" with seven positional arguments
// (kind, itemId, quantity, locX, locY, source, sourceMission) taken from the parameter dictionary,
// each absent key keeping its default. The reply's totals go into the player model before the
// caller hears of success; gold spent ("ybl" other than "0") is reported to the partner feed.
// A failure posts "HideMonetizationActivity" (the store's spinner) before reaching the caller.
class HOGShopBuyItemDataAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "HOGShopBuyItemDataAction";
    static constexpr const char* kCommand = commandName(ServerCommand::ShopBuyItems);
    static constexpr const char* kHideMonetizationActivity = "HideMonetizationActivity";

    // What a purchase names; a field left empty sends its default (the members below).
    struct Args {
        std::optional<PurchaseKind> kind {};
        std::optional<std::string> itemId {};
        std::optional<std::string> quantity {};
        std::optional<std::string> locX {};
        std::optional<std::string> locY {};
        std::optional<std::string> source {};
        std::optional<std::string> sourceMission {};
        std::optional<SpendingKind> spending {}; // "consumeType" of the partner report
        std::optional<std::string> ybl {};
    };
    HOGShopBuyItemDataAction() = default;
    explicit HOGShopBuyItemDataAction(const Args& args);

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;

    // The seven arguments for a parameter dictionary, defaults filled in.
    static Value argumentsFor(const Value& parameters);

    Value kind = wireText(PurchaseKind::Building);
    Value itemId = "0";
    Value quantity = "1";
    Value locX = "-1";
    Value locY = "-1";
    Value source = "store";
    Value sourceMission = "";
    Value type = "0"; // "consumeType": the partner report's kind of spending
    Value ybl = "0"; // gold spent, for the partner report; "0" reports nothing

private:
    void readParameters(const Value& parameters);
};

} // namespace tessaly
