/*
 * Implements the social server calls as actions. Arguments wait in m_actionParameter until
 * execute() sends them, mostly as a list whose order is part of the call. The answer comes back
 * through serviceCallSuccess() or serviceCallFailure(), which may update the player or the friend
 * lists before passing the reply on. Reporting success may free the action, so everything that
 * needs its members or its server happens before that call.
 */
#include "social/SocialActions.h"

#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/player/UserModel.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/RecordFields.h"
#include "server/vo/SimpleUserVO.h"
#include "social/FriendModel.h"
#include "social/RequestInboxVO.h"

#include <map>
#include <string>

namespace tessaly {

namespace {

// A copy of the reply (or failure) record with the play ID beside its members.
Value withPlayId(const Value& reply, const Value& playId)
{
    // Works on a deep copy, so the play ID does not appear in the reply itself. A reply that is
    // not keyed is replaced by a new dictionary that holds only the play ID.
    Value copy = reply.isKeyed() ? reply.deepCopy() : Value::dictionary();
    copy.set(SocialRequestSendWithPlayID::kReplyPlayIdKey, playId);
    return copy;
}

} // namespace

// Takes the player's new figures from payload, simpleUserVO. When they are missing or cannot be
// read as a record, the player's present figures stay.
void storeSimpleUserOf(ServerSession& server, const Value& reply)
{
    if (!reply.isKeyed())
        return;
    const Value& stats = reply["payload"]["simpleUserVO"];
    if (stats.isNullish())
        return;
    auto record = recordFrom<SimpleUserVO>(stats);
    auto player = server.user();
    if (record && player)
        player->setSimpleUserVO(*record);
}

GetAppFriendsAction::GetAppFriendsAction(Args args)
{
    m_actionParameter = Value::dictionary({ { kIdArraysKey, std::move(args.idArrays) } });
}

void GetAppFriendsAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    // The id list is itself the single argument, so ids 5 and 7 go out as [[5, 7]] and not as [5,
    // 7].
    sendServiceCall(kCommand, Value::array({ m_actionParameter[kIdArraysKey] }));
}

bool GetAppFriendsAction::serviceCallFailure(const Value& reply)
{
    // The result of fail() is dropped and false is returned whatever it says; RequestsGetAction,
    // in contrast, passes it on.
    fail(reply);
    return false;
}

void MapSecondaryUserAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    sendServiceCall(kCommand, Value::array({ m_actionParameter[kUserIdKey], Value("facebook") }));
}

void AppFriendsOnSecondaryAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    sendServiceCall(kCommand, Value::array({ m_actionParameter[kIdsKey], Value("facebook") }));
}

SocialRequestSend::SocialRequestSend(Args args)
{
    m_actionParameter
        = Value::dictionary({ { kIdsKey, std::move(args.ids) }, { kTypeIdsKey, std::move(args.typeIds) } });
}

void SocialRequestSend::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    // A list of type ids takes precedence over the single type. With typeIds [1, 4] the second
    // argument is that list; when typeIds is absent or null, it is the value under kTypeKey.
    const Value* typeIds = m_actionParameter.find(kTypeIdsKey);
    Value second = typeIds && !typeIds->isNullish() ? *typeIds : m_actionParameter[kTypeKey];
    sendServiceCall(kCommand, Value::array({ m_actionParameter[kIdsKey], std::move(second) }));
}

void SocialRequestSend::serviceCallSuccess(const Value& reply)
{
    // The player is updated first, so whoever hears of the success already finds the new figures.
    storeSimpleUserOf(server(), reply);
    success(reply); // may free this action
}

bool SocialRequestSend::serviceCallFailure(const Value& reply)
{
    fail(reply);
    return false;
}

SocialRequestSendWithPlayID::SocialRequestSendWithPlayID(const Args& args)
{
    m_actionParameter = Value::dictionary({ { kPlayIdKey, args.playId } });
}

void SocialRequestSendWithPlayID::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    sendServiceCall(kCommand, Value::array({ m_actionParameter[kPlayIdKey] }));
}

void SocialRequestSendWithPlayID::serviceCallSuccess(const Value& reply)
{
    // The play ID goes back with the reply so that the receiver can tell which one was asked for.
    // A failure carries it in the same way.
    success(withPlayId(reply, m_actionParameter[kPlayIdKey])); // may free this action
}

bool SocialRequestSendWithPlayID::serviceCallFailure(const Value& reply)
{
    return fail(withPlayId(reply, m_actionParameter[kPlayIdKey]));
}

RequestsGetAction::RequestsGetAction(const Args& args)
{
    m_actionParameter = Value::dictionary({ { kTypeKey, wireText(args.filter) } });
}

void RequestsGetAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    // Every caller asks for all kinds; a missing type means the same.
    const Value& given = m_actionParameter[kTypeKey];
    // A null type is sent as the text "-1", and requestType then holds its number. The type
    // travels in a dictionary here, not in a positional list as in the other calls.
    const Value type = given.isNullish() ? Value("-1") : given;
    requestType = intValueOf(type);
    sendServiceCall(kCommand, Value::dictionary({ { kTypeKey, type } }));
}

void RequestsGetAction::serviceCallSuccess(const Value& reply)
{
    // The lists are filled before success is reported, so listeners can read them at once. A
    // failed load leaves them as they were.
    storeInbox(server(), reply);
    success(reply); // may free this action
}

bool RequestsGetAction::serviceCallFailure(const Value& reply)
{
    // The caller decides: the start-up's load claims it, so one loading-failed popup ends it.
    TRACE_LINE(kTraceWarn, "the requests inbox did not load");
    return fail(reply);
}

// Sorts the reply's requests by kind into four lists and hands them to the friend model, together
// with the two gift catalogues. Without a friend model nothing is stored.
void RequestsGetAction::storeInbox(ServerSession& server, const Value& reply)
{
    const Value& payload = reply["payload"];
    // Keeps a catalogue's values and drops its keys; anything that is not keyed gives an empty
    // list.
    auto valuesOf = [](const Value& catalogue) {
        std::vector<Value> values;
        if (catalogue.isKeyed())
            for (const auto& [key, value] : catalogue.entries())
                values.push_back(value);
        return values;
    };
    std::vector<Value> neighbours, gifts, challenges, materials;
    // The lists outlive the reply: each entry keeps its sender apart from it, one for each sender.
    std::map<std::string, Value> senders;
    for (const auto& request : recordsOf<RequestInboxVO>(payload["requestInboxVOList"])) {
        // Called only in the cases that keep the request, so a dropped kind costs no copy of its
        // sender. All kinds share `senders`: a user who sent both a gift and a challenge has one
        // record in both lists.
        auto entry = [&] { return request->entry(RequestInboxVO::keptSender(request->sender, senders)); };
        switch (request->request_type) {
        case RequestInboxVO::kNeighbourRequest: neighbours.push_back(entry()); break;
        case RequestInboxVO::kGift: gifts.push_back(entry()); break;
        case RequestInboxVO::kChallenge: challenges.push_back(entry()); break;
        case RequestInboxVO::kMaterialRequest: materials.push_back(entry()); break;
        default: TRACE_LINE(kTraceInfo, "inbox request of kind {} dropped", request->request_type); break;
        }
    }
    auto friends = FriendModel::of(server);
    if (!friends)
        return;
    // Lists are handed over even when empty, so a kind that is absent from this reply does not
    // keep entries from an earlier one.
    friends->setPendingUserRequestInboxVOList(std::move(neighbours));
    friends->setChallengeList(std::move(challenges));
    friends->setGiftsList(std::move(gifts));
    friends->setGiftDecorationsList(valuesOf(payload["decorations"]));
    friends->setGiftNormalGiftsList(valuesOf(payload["gifts"]));
    auto game = server.model<GameModel>();
    // With the rule off or the rules not loaded, the collected material requests are discarded and
    // the model's list is not touched.
    if (game && game->gameRules && game->gameRules->isUpgradeBuildingEnabled)
        friends->setMaterialRequestList(std::move(materials));
}

void SocialRequestAnswer::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    // The command is a member here rather than a constant, so one class can serve different kinds
    // of answer.
    sendServiceCall(m_command, Value::array({ m_actionParameter[kRequestIdKey] }));
}

void SocialRequestAnswer::serviceCallSuccess(const Value& reply)
{
    Value copy = reply.isKeyed() ? reply.deepCopy() : Value::dictionary();
    // Puts the request's own parameters into the copy, under the path that requestIdOf() reads.
    // After an answer to request 42, the receiver gets 42 back from the reply alone.
    copy.set(kActionKey, Value::dictionary({ { kParametersKey, m_actionParameter } }));
    success(copy); // may free this action
}

// Gives -1 when the reply holds no id at that path. serviceCallFailure() does not add the
// parameters, so a failed reply gives an id only if the server sent one there.
int SocialRequestAnswer::requestIdOf(const Value& reply)
{
    const Value& id = reply[kActionKey][kParametersKey][kRequestIdKey];
    return id.isNullish() ? -1 : intValueOf(id);
}

bool SocialRequestAnswer::serviceCallFailure(const Value& reply)
{
    fail(reply);
    return false;
}

void MuseumLoadAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    sendServiceCall(kCommand, Value::array({ m_actionParameter[kUserIdKey], m_actionParameter[kFriendIdKey] }));
}

void MuseumLoadAction::serviceCallSuccess(const Value& reply)
{
    // Listeners get the "dataVO" part alone, not the whole reply.
    success(reply["dataVO"]); // may free this action
}

bool MuseumLoadAction::serviceCallFailure(const Value& reply)
{
    fail(reply);
    return false;
}

ChangePlayIDAction::ChangePlayIDAction(const Args& args)
{
    m_actionParameter = Value::dictionary({ { kNewPlayIdKey, args.newPlayId } });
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

ChangeNetworkAction::ChangeNetworkAction(const Args& args)
{
    m_actionParameter = Value::dictionary({ { kNetworkIdKey, args.networkId }, { kNetworkTypeKey, args.networkType } });
}

void ChangeNetworkAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    sendServiceCall(kCommand, Value::array({ m_actionParameter[kNetworkIdKey], m_actionParameter[kNetworkTypeKey] }));
}

void ChangeNetworkAction::serviceCallSuccess(const Value& reply)
{
    storeSimpleUserOf(server(), reply);
    success(reply); // may free this action
}

// Listeners of success therefore also receive refusals and must look for the error before taking
// the network as bound. The player's figures are not updated on this path, and no member is used
// after the call.
bool ChangeNetworkAction::serviceCallFailure(const Value& reply)
{
    // The caller tells a refusal from a binding by the reply's error record.
    success(reply);
    return true;
}

CollectRewardAction::CollectRewardAction(const Args& args)
{
    m_actionParameter = Value::dictionary({ { kEventKey, args.event }, { kValueKey, args.value } });
}

void CollectRewardAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    const Value& event = m_actionParameter[kEventKey];
    const int eventId = intValueOf(event);
    Value detail = Value::dictionary();
    // The event decides the name under which the value travels: a game event with value 12 sends
    // {"game_id": 12}, an invite event {"total_receivers": 12}. Any other event is still sent,
    // with an empty detail and a warning.
    if (eventId == kGameEvent)
        detail.set("game_id", m_actionParameter[kValueKey]);
    else if (eventId == kInviteEvent)
        detail.set("total_receivers", m_actionParameter[kValueKey]);
    else
        TRACE_LINE(kTraceWarn, "reward event {} carries no detail", eventId);
    sendServiceCall(kCommand, Value::array({ event, std::move(detail) }));
}

void CollectRewardAction::serviceCallSuccess(const Value& reply)
{
    // The reply may carry the player's figures after the reward; they are stored before listeners
    // hear of it.
    storeSimpleUserOf(server(), reply);
    success(reply); // may free this action
}

bool CollectRewardAction::serviceCallFailure(const Value& reply)
{
    fail(reply);
    return false;
}

AddNetworkAction::AddNetworkAction(const Args& args)
{
    m_actionParameter = Value::dictionary({ { kNetworkIdKey, args.networkId }, { kNetworkTypeKey, args.networkType } });
}

void AddNetworkAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    // The id comes first and the network type second, the same order as in ChangeNetworkAction.
    sendServiceCall(kCommand, Value::array({ m_actionParameter[kNetworkIdKey], m_actionParameter[kNetworkTypeKey] }));
}

void AddNetworkAction::serviceCallSuccess(const Value& reply)
{
    // As with the other calls that change the player, the figures are stored before success is
    // reported.
    storeSimpleUserOf(server(), reply);
    success(reply); // may free this action
}

bool AddNetworkAction::serviceCallFailure(const Value& reply)
{
    TRACE_LINE(kTraceWarn, "the further network was not added");
    fail(reply);
    return false;
}

void GetCommunityNeighbourAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    // The ids go out as one argument, followed by the type; the reply is not stored here.
    sendServiceCall(kCommand, Value::array({ m_actionParameter[kIdsKey], m_actionParameter[kTypeKey] }));
}

bool GetCommunityNeighbourAction::serviceCallFailure(const Value& reply)
{
    TRACE_LINE(kTraceWarn, "the network's community did not load");
    fail(reply);
    return false;
}

} // namespace tessaly
