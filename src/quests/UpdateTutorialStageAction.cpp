/*
 * Sends the player's tutorial stage to the server as a service call and logs how it went. The
 * stage waits in the action's parameter dictionary from construction until execute() reads it
 * back.
 */
#include "quests/UpdateTutorialStageAction.h"

#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/player/UserModel.h"

namespace tessaly {

UpdateTutorialStageAction::UpdateTutorialStageAction(const Args& args)
{
    m_actionParameter = Value::dictionary({ { kStageKey, args.stage } });
}

void UpdateTutorialStageAction::execute()
{
    auto user = server().user();
    const std::string stage = stringValueOf(m_actionParameter[kStageKey]);
    TRACE_LINE(kTraceInfo, "service call user.updateTutorialStage starting...param:stage={}", stage);
    // The order is fixed: user id first, then stage. With no user, or a user without an id, an
    // empty string holds the first place.
    sendServiceCall(
        kCommand, Value::array({ Value(user ? user->userId().value_or("") : std::string()), Value(stage) }));
}

void UpdateTutorialStageAction::serviceCallSuccess(const Value& reply)
{
    TRACE_LINE(
        kTraceInfo, "user.updateTutorialStage BE call loaded successfully, obj={}", static_cast<const void*>(this));
    success(reply);
}

bool UpdateTutorialStageAction::serviceCallFailure(const Value& reply)
{
    // Only the log line is added here; the base class decides the result.
    TRACE_LINE(kTraceWarn, "user.updateTutorialStage BE call failed, obj={}", static_cast<const void*>(this));
    return ServerCallAction::serviceCallFailure(reply);
}

} // namespace tessaly
