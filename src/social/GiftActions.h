#pragma once

#include "server/ServerCommands.h"
#include "server/actionInterface/ServerCallAction.h"
#include "shell/SharedNames.h"

namespace tessaly {

// "gift.getAllGifts": the gift catalogue; the whole reply goes to the caller. A failure is
// logged and still left to the data manager's handling of the error record.
class GetAllGiftsAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "GetAllGiftsAction";
    static constexpr const char* kCommand = commandName(ServerCommand::GiftGetAllGifts);

    void execute() override;
    bool serviceCallFailure(const Value& reply) override;
};

// "gift.send" [neighbour user ids, the GiftVO]: one gift to every neighbour named. The reply's
// "payload" "recievers" lists who got it.
class SendGiftAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "SendGiftAction";
    static constexpr const char* kCommand = commandName(ServerCommand::GiftSend);
    static constexpr const char* kNeighbours = names::kNeighborIdsKey;
    static constexpr const char* kGift = "giftVO";

    // The neighbours' user ids and the gift, wrapped as it travels.
    struct Args {
        Value neighbours {};
        Value gift {};
    };
    SendGiftAction() = default;
    explicit SendGiftAction(Args args);

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;
};

} // namespace tessaly
