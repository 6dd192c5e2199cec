/*
 * Sends the play's hint record with the user's id, then ends the action: success passes on an
 * empty value, failure is logged and passes on the whole reply.
 */
#include "hog/play/HogSceneUpdateHintUsedAction.h"

#include "amf/AmfOptions.h"
#include "foundation/ConsoleLog.h"
#include "server/ServerSession.h"
#include "server/player/UserModel.h"

namespace tessaly {

void HogSceneUpdateHintUsedAction::execute()
{
    std::string userId;
    // Without a user or an id, the call goes out with an empty string.
    if (auto user = server().user())
        userId = user->userId().value_or("");
    sendServiceCall(kCommand, Value::array({ Value(userId), m_actionParameter[kRecordParameter] }), kParserTypeRecords);
}

void HogSceneUpdateHintUsedAction::serviceCallSuccess(const Value&)
{
    success(Value());
}

bool HogSceneUpdateHintUsedAction::serviceCallFailure(const Value& reply)
{
    ConsoleLog::error("hint use not recorded: " + reply["errorVO"].describe());
    fail(reply);
    // The data manager acts on the reply's error record.
    return false;
}

} // namespace tessaly
