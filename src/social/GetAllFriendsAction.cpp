/*
 * Sends the friends request with no arguments and record parsing, and traces a failed reply before
 * the base class handles it.
 */
#include "social/GetAllFriendsAction.h"

#include "server/Logger/TraceLog.h"

namespace tessaly {

void GetAllFriendsAction::execute()
{
    sendServiceCall(kCommand, Value::array(), kParserTypeRecords);
}

bool GetAllFriendsAction::serviceCallFailure(const Value& reply)
{
    TRACE_LINE(kTraceErr, "{} failed: {}", kCommand, reply.describe());
    return ServerCallAction::serviceCallFailure(reply);
}

} // namespace tessaly
