/*
 * Asks the server for the player's record and writes it into the player model, then lets an open
 * newspaper popup work out its bonus and reports success. Without a player model the reply is not
 * stored, but the later steps still run.
 */
#include "server/player/UserInfoAction.h"

#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/modelInterface/GameServices.h"
#include "server/modelInterface/IGameScreens.h"
#include "server/player/UserModel.h"
#include "server/vo/UserVO.h"

#include <fmt/format.h>

namespace tessaly {

void UserInfoAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "self={}", fmt::ptr(this));
    sendServiceCall(kCommand, Value::array());
}

void UserInfoAction::serviceCallSuccess(const Value& reply)
{
    TRACE_SCOPE(kTraceInfo, "self={}", fmt::ptr(this));
    if (auto player = UserModel::shared()) {
        if (auto user = recordFrom<UserVO>(reply["payload"]["user"]))
            player->setUserVO(user);
        else
            TRACE(kTraceErr, "the reply has no user record");
        // Must follow setUserVO, which may set the last login from the record; the reply's own
        // time is meant to stand.
        const Value* serverTime = reply.find("serverTime");
        if (serverTime && !serverTime->isNullish())
            player->setLastLoginDate(intValueOf(*serverTime));
    }
    if (const auto& screens = GameServices::current().screens) {
        if (screens->isPopupVisible(kNewspaperPopup))
            screens->dailyBonusInit();
    }
    success(reply);
}

bool UserInfoAction::serviceCallFailure(const Value& reply)
{
    TRACE_SCOPE(kTraceErr, "self={}, error={}", fmt::ptr(this), reply["errorVO"].describe());
    fail(reply);
    return false;
}

} // namespace tessaly
