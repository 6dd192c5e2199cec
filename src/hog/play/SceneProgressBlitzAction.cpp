/*
 * Saves a blitz round under the friend's id and takes the player's new totals from the reply. It
 * shares the record key and applyTotals() with SceneProgressAction, so a change to either there
 * also changes this call.
 */
#include "hog/play/SceneProgressBlitzAction.h"

#include "amf/AmfOptions.h"
#include "foundation/ConsoleLog.h"
#include "hog/play/ProgressStatusVO.h"
#include "hog/play/SceneProgressAction.h"

namespace tessaly {

SceneProgressBlitzAction::SceneProgressBlitzAction(Args args)
{
    m_actionParameter = Value::dictionary(
        { { SceneProgressAction::kRecordParameter, std::move(args.record) }, { kFriendParameter, args.friendId } });
}

void SceneProgressBlitzAction::execute()
{
    // The "user_id" sent is the friend's, not the player's own. A parameter that is not text is
    // sent as an empty id.
    sendServiceCall(kCommand,
        Value::dictionary(
            { { "user_id",
                  Value(m_actionParameter[kFriendParameter].isString() ? m_actionParameter[kFriendParameter].asString()
                                                                       : std::string()) },
                { SceneProgressAction::kRecordParameter, m_actionParameter[SceneProgressAction::kRecordParameter] } }),
        kParserTypeRecords);
}

void SceneProgressBlitzAction::serviceCallSuccess(const Value& reply)
{
    // Totals are applied before success(), so whoever receives the reply already finds them in the
    // user model. A record that does not decode skips only this step.
    if (auto status = recordFrom<ProgressStatusVO>(reply["dataVO"]))
        SceneProgressAction::applyTotals(server(), *status);
    success(reply);
}

bool SceneProgressBlitzAction::serviceCallFailure(const Value& reply)
{
    ConsoleLog::error("callback working ... failure " + reply["errorVO"].describe());
    return fail(reply);
}

} // namespace tessaly
