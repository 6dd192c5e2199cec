/*
 * Requests the newspaper for the current user: execute() sends the call, and the two reply
 * handlers trace the outcome and pass the reply on unchanged.
 */
#include "store/GetNewsPaperDataAction.h"

#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/player/UserModel.h"

namespace tessaly {

void GetNewsPaperDataAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "");
    auto player = server().user();
    // Without a player or an id the call still goes out, with an empty value under "user_id".
    const Value userId = player && player->userId() ? Value(*player->userId()) : Value();
    sendServiceCall(kCommand, Value::dictionary({ { "user_id", userId } }));
}

void GetNewsPaperDataAction::serviceCallSuccess(const Value& reply)
{
    TRACE_SCOPE(kTraceInfo, "");
    success(reply);
}

bool GetNewsPaperDataAction::serviceCallFailure(const Value& reply)
{
    TRACE_SCOPE(kTraceErr, "error={}", reply["errorVO"].describe());
    return fail(reply);
}

} // namespace tessaly
