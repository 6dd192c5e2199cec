#pragma once

#include "server/ServerCommands.h"
#include "server/actionInterface/ServerCallAction.h"
#include "shell/SharedNames.h"

#include <string>

namespace tessaly {

class ServerSession;

// "museum.get_materials": the upgrade requirements and the material definitions; the whole
// reply goes to the caller.
class GetMaterialsAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "GetMaterialsAction";
    static constexpr const char* kCommand = commandName(ServerCommand::MuseumGetMaterials);

    void execute() override;
};

// "user.getNonPlaceableInventory": replaces the material inventory and the player's current
// stats before the caller hears of success.
class GetNonPlaceableInventoryAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "GetNonPlaceableInventoryAction";
    static constexpr const char* kCommand = commandName(ServerCommand::UserGetNonPlaceableInventory);

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
};

// "museum.upgradeStage" with the keyed record {"mdid", "toStage", "money_charged"} (decimal
// text). A reply's "nonplaceable_inventory" replaces the material inventory; its dataVO (the
// UpgradeVO) is read by the caller.
class UpgradeStageAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "UpgradeStageAction";
    static constexpr const char* kCommand = commandName(ServerCommand::MuseumUpgradeStage);
    static constexpr const char* kMdid = "mdid";
    static constexpr const char* kToStage = "toStage";
    static constexpr const char* kMoneyCharged = "money_charged";

    struct Args {
        std::string mdid {};
        std::string toStage {};
        std::string moneyCharged {};
    };
    explicit UpgradeStageAction(const Args& args);

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
};

// "requests.askForMaterial" [material dids, neighbour user ids].
class SendMaterialRequestAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "SendMaterialRequestAction";
    static constexpr const char* kCommand = commandName(ServerCommand::RequestsAskForMaterial);
    static constexpr const char* kGifts = "materialGiftsVOArray";
    static constexpr const char* kNeighbours = names::kNeighborIdsKey;

    // The two lists as the gift page holds them.
    struct Args {
        Value gifts {};
        Value neighbours {};
    };
    explicit SendMaterialRequestAction(Args args);

    void execute() override;
};

// A reply payload's "nonplaceable_inventory", when present, replaces the session's material inventory;
// anything else keeps it.
void applyNonplaceableInventory(ServerSession& server, const Value& reply);

} // namespace tessaly
