/*
 * Sends challenge calls to the server and turns the answers into list updates, popups and screen
 * changes. Each public call goes through run, which starts an action by its class name with this
 * manager as the delegate. The action's execute sends the command, and the answer returns to
 * executionCompletedWithActionId, where the action id picks the reaction. Fetching, accepting and
 * declining all answer with a list that replaces the one in the friend model; sending answers with
 * a success flag.
 */
#include "social/ChallengeManager.h"

#include "foundation/NotificationCenter.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerCommands.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/player/UserModel.h"
#include "server/vo/RecordFields.h"
#include "shell/BasePanel.h"
#include "shell/SharedNames.h"
#include "shell/ViewManager.h"
#include "social/ChallengeVO.h"
#include "social/FriendModel.h"
#include "social/ISocialGameHost.h"
#include "social/SocialManager.h"
#include "social/SocialPopups.h"
#include "social/SocialSession.h"

namespace tessaly {

namespace {

constexpr const char* kChallengesGet = commandName(ServerCommand::ChallengesGet);

// The reply's challenges as list entries; an empty list for an empty or missing payload.
std::vector<Value> challengesOf(const Value& reply)
{
    std::vector<Value> list;
    for (const auto& challenge : recordsOf<ChallengeVO>(reply["payload"]))
        list.push_back(challenge->entry());
    return list;
}

} // namespace

std::shared_ptr<ChallengeManager> ChallengeManager::sharedInstance()
{
    return SocialSession::currentChallengeManager();
}

ChallengeManager::ChallengeManager(std::weak_ptr<ServerSession> server, std::weak_ptr<SocialSession> social)
    : m_server(std::move(server))
    , m_social(std::move(social))
{
}

// The action gets a weak delegate, so a pending call does not keep the manager alive. The
// parameter keys must be those the named action's execute reads, since nothing checks them here.
void ChallengeManager::run(int actionId, const char* name, Value parameters)
{
    ServerSession::of(m_server).actions()->executeActionId(actionId, name, weak_from_this(), std::move(parameters));
}

void ChallengeManager::sendChallenge(const std::string& receiverUid, const std::string& missionId)
{
    run(kSendId, ChallengeSendAction::kClassName,
        Value::dictionary(
            { { ChallengeSendAction::kReceiverKey, receiverUid }, { ChallengeSendAction::kMissionKey, missionId } }));
}

void ChallengeManager::acceptChallenge(const std::string& challengeId)
{
    run(kAcceptId, ChallengeAcceptAction::kClassName,
        Value::dictionary({ { ChallengeAcceptAction::kChallengeKey, challengeId } }));
}

void ChallengeManager::declineChallenge(const std::string& challengeId)
{
    // The decline action has no key of its own: this call and its execute both use the accept
    // action's key, so the two must change together.
    run(kDeclineId, ChallengeDeclineAction::kClassName,
        Value::dictionary({ { ChallengeAcceptAction::kChallengeKey, challengeId } }));
}

void ChallengeManager::getAllChallenge()
{
    run(kGetAllId, GetAllChallengesAction::kClassName, Value());
}

void ChallengeManager::executionCompletedWithActionId(int actionId, const Value& object)
{
    auto& centre = NotificationCenter::defaultCenter();
    // A missing friend model only skips storing the list; the notification, the popup and the
    // panel steps below still run.
    auto friends = FriendModel::of(ServerSession::of(m_server));
    auto social = m_social.lock();
    switch (actionId) {
    case kGetAllId:
        if (friends)
            friends->setChallengeList(challengesOf(object));
        return;
    case kSendId: {
        // A missing, null or false flag leads to the already-sent popup; only a true one confirms
        // the challenge.
        const Value& sent = object["payload"]["success"];
        if (!sent.isNullish() && sent.asBool())
            SocialPopups::showChallengeSentPopUp();
        else
            SocialPopups::showChallengeAlreadySentPopUp();
        return;
    }
    case kAcceptId: {
        // The list is stored before the notification is posted, so observers that read it find the
        // new one. The social popup is closed before the host starts its select panel.
        if (friends)
            friends->setChallengeList(challengesOf(object));
        centre.post(SocialManager::kUpdateSocialData, nullptr);
        auto views = social ? social->parts().views.lock() : nullptr;
        if (auto popup = views ? views->getPopupIfOpen(names::kSocialPopUp) : nullptr)
            popup->close();
        if (auto host = social ? social->parts().gameHost : nullptr)
            host->startSelectPanel();
        return;
    }
    case kDeclineId:
        if (friends)
            friends->setChallengeList(challengesOf(object));
        centre.post(SocialManager::kUpdateSocialData, nullptr);
        return;
    default: return;
    }
}

bool ChallengeAction::serviceCallFailure(const Value& reply)
{
    TRACE_LINE(kTraceWarn, "challenge call {} failed", actionId());
    fail(reply);
    return false;
}

void GetAllChallengesAction::execute()
{
    sendServiceCall(kChallengesGet, Value::array());
}

void ChallengeSendAction::execute()
{
    // The server takes the arguments by position, receiver first and mission second; the keys only
    // carry them from sendChallenge to here.
    sendServiceCall(commandName(ServerCommand::ChallengesSend),
        Value::array({ m_actionParameter[kReceiverKey], m_actionParameter[kMissionKey] }));
}

void ChallengeAcceptAction::execute()
{
    sendServiceCall(commandName(ServerCommand::ChallengesAccept), Value::array({ m_actionParameter[kChallengeKey] }));
}

void ChallengeDeclineAction::execute()
{
    sendServiceCall(commandName(ServerCommand::ChallengesDecline),
        Value::array({ m_actionParameter[ChallengeAcceptAction::kChallengeKey] }));
}

void GetFriendChallengeAction::execute()
{
    auto user = server().user();
    // Without a user or a user id the call still goes out, with a null "user_id".
    sendServiceCall(kChallengesGet,
        Value::array(
            { Value::dictionary({ { "user_id", user && user->userId() ? Value(*user->userId()) : Value() } }) }));
}

} // namespace tessaly
