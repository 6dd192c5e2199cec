/*
 * Requests the A/B values and stores the parsed reply in the game model before reporting success.
 */
#include "store/ABTestDataLoadAction.h"

#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "store/ABTestVO.h"

namespace tessaly {

void ABTestDataLoadAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "");
    sendServiceCall(kCommand, Value::array());
}

void ABTestDataLoadAction::serviceCallSuccess(const Value& reply)
{
    // A keyed "payload" wins. If "dataVO" is not keyed either, fromValue still returns a record,
    // with the switch off.
    const Value& record = reply["payload"].isKeyed() ? reply["payload"] : reply["dataVO"];
    if (auto game = server().model<GameModel>())
        game->abTest = ABTestVO::fromValue(record);
    success(Value());
}

bool ABTestDataLoadAction::serviceCallFailure(const Value& reply)
{
    TRACE_LINE(kTraceErr, "A/B values could not be loaded");
    return fail(reply);
}

} // namespace tessaly
