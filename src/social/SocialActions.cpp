#include "social/SocialActions.h"

#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/player/UserModel.h"
#include "server/vo/RecordFields.h"
#include "server/vo/SimpleUserVO.h"

namespace tessaly {

namespace {

// A copy of the reply (or failure) record with the play ID beside its members.
Value withPlayId(const Value& reply, const Value& playId)
{
    Value copy = reply.isKeyed() ? reply.deepCopy() : Value::dictionary();
    copy.set(SocialRequestSendWithPlayID::kReplyPlayIdKey, playId);
    return copy;
}

} // namespace

void storeSimpleUserOf(const Value& reply)
{
    if (!reply.isKeyed())
        return;
    const Value& stats = reply["payload"]["simpleUserVO"];
    if (stats.isNullish())
        return;
    auto record = recordFrom<SimpleUserVO>(stats);
    auto player = UserModel::shared();
    if (record && player)
        player->setSimpleUserVO(*record);
}

void GetAppFriendsAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    sendServiceCall(kCommand, Value::array({ m_actionParameter[kIdArraysKey] }));
}

bool GetAppFriendsAction::serviceCallFailure(const Value& reply)
{
    fail(reply);
    return false;
}

void SocialRequestSend::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    const Value* typeIds = m_actionParameter.find(kTypeIdsKey);
    Value second = typeIds && !typeIds->isNullish() ? *typeIds : m_actionParameter[kTypeKey];
    sendServiceCall(kCommand, Value::array({ m_actionParameter[kIdsKey], std::move(second) }));
}

void SocialRequestSend::serviceCallSuccess(const Value& reply)
{
    storeSimpleUserOf(reply);
    success(reply); // may free this action
}

bool SocialRequestSend::serviceCallFailure(const Value& reply)
{
    fail(reply);
    return false;
}

void SocialRequestSendWithPlayID::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    sendServiceCall(kCommand, Value::array({ m_actionParameter[kPlayIdKey] }));
}

void SocialRequestSendWithPlayID::serviceCallSuccess(const Value& reply)
{
    success(withPlayId(reply, m_actionParameter[kPlayIdKey])); // may free this action
}

bool SocialRequestSendWithPlayID::serviceCallFailure(const Value& reply)
{
    return fail(withPlayId(reply, m_actionParameter[kPlayIdKey]));
}

void SocialRequestAnswer::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    sendServiceCall(m_command, Value::array({ m_actionParameter[kRequestIdKey] }));
}

bool SocialRequestAnswer::serviceCallFailure(const Value& reply)
{
    fail(reply);
    return false;
}

void ChangePlayIDAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    sendServiceCall(kCommand, Value::array({ m_actionParameter[kNewPlayIdKey] }));
}

bool ChangePlayIDAction::serviceCallFailure(const Value& reply)
{
    fail(reply);
    return false;
}

void ChangeNetworkAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    sendServiceCall(kCommand, Value::array({ m_actionParameter[kNetworkIdKey], m_actionParameter[kNetworkTypeKey] }));
}

void ChangeNetworkAction::serviceCallSuccess(const Value& reply)
{
    storeSimpleUserOf(reply);
    success(reply); // may free this action
}

bool ChangeNetworkAction::serviceCallFailure(const Value& reply)
{
    // The caller tells a refusal from a binding by the reply's error record.
    success(reply);
    return true;
}

} // namespace tessaly
