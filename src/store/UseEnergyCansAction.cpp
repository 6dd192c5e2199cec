/*
 * Sends the call for one energy can and ends the action from the reply: serviceCallSuccess updates
 * the player model first, serviceCallFailure logs and passes the error on.
 */
#include "store/UseEnergyCansAction.h"

#include "foundation/ConsoleLog.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/player/UserModel.h"
#include "server/vo/RecordFields.h"
#include "server/vo/SimpleUserVO.h"

namespace tessaly {

void UseEnergyCansAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "");
    auto player = server().user();
    // With no player or no user id the call still goes out, with an empty id.
    const std::string userId = player && player->userId() ? *player->userId() : std::string();
    sendServiceCall(kCommand, Value::array({ Value(userId), Value("1") }));
}

void UseEnergyCansAction::serviceCallSuccess(const Value& reply)
{
    TRACE_SCOPE(kTraceInfo, "");
    // A reply without a usable record leaves the player unchanged but still counts as success.
    if (auto record = recordFrom<SimpleUserVO>(reply["dataVO"])) {
        if (auto player = server().user())
            player->setSimpleUserVO(*record);
    }
    success(Value());
}

bool UseEnergyCansAction::serviceCallFailure(const Value& reply)
{
    ConsoleLog::error("user.useEnergyCans failed: " + reply["errorVO"].describe());
    fail(reply);
    return false;
}

} // namespace tessaly
