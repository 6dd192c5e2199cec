#pragma once

#include "server/ServerCommands.h"
#include "server/actionInterface/ServerCallAction.h"

#include <cstdint>

namespace tessaly {

// The cross-promotion offers: sends "xpromo.getOffers" without arguments and puts the reply's
// "payload" list in the game model's x_promo_offers (a reply without a list leaves none).
class XPromoGetOffersAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "XPromoGetOffersAction";
    static constexpr const char* kCommand = commandName(ServerCommand::XPromoGetOffers);

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;
};

// A tap on an offer: sends "xpromo.click" with the game id ("SET_PARAM_TYPE") as a number.
class XPromoClickedAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "XPromoClickedAction";
    static constexpr const char* kCommand = commandName(ServerCommand::XPromoClick);
    static constexpr const char* kGameIdParameter = "SET_PARAM_TYPE";

    struct Args {
        std::int64_t gameId = 0;
    };
    explicit XPromoClickedAction(const Args& args);

    void execute() override;
};

} // namespace tessaly
