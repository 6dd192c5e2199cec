/*
 * Holds the player's social lists for one game session and answers lookups on them. The setters
 * replace a whole list and record the property's name as changed; setNeighborList also rebuilds
 * the map behind the lookups by string key. Lookups by integer id walk the neighbour list instead.
 * Challenges and challenge marks are tied to neighbours through those ids, so they depend on the
 * neighbour list being current.
 */
#include "social/FriendModel.h"

#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/ModelManager.h"
#include "social/CommunityUserVO.h"
#include "social/NeighborVO.h"
#include "social/PendingUserVO.h"
#include "social/RequestInboxVO.h"
#include "social/SocialUser.h"

namespace tessaly {

namespace {

// The names are handed to the IModel constructor, and the setters pass the same spellings to
// updateChangedList. A property added with a setter needs its name here too. The list is built
// once, on first use.
const std::vector<std::string>& friendModelProperties()
{
    static const std::vector<std::string> names { "pendingUserRequestInboxVOList", "giftsList", "activeFriend",
        "neighborList", "communityList", "inPendingUserList", "outPendingUserList", "facebookFriendsList",
        "challengeList", "giftDecorationsList", "giftNormalGiftsList", "materialRequestList", "neighborBonusVisitVO",
        "activeFriend_has_liked", "activeFriend_is_blitz_valid" };
    return names;
}

// The user id of an inbox request's sender, whether the sender came as a record or keyed.
std::string senderUserId(const Value& request)
{
    const Value& sender = request["sender"];
    // A sender record without a user id gives an empty string; the "uid" key is read only when the
    // sender is not a record.
    if (auto user = sender.recordAs<BaseUserVO>())
        return user->userId.value_or("");
    return stringValueOf(sender["uid"]);
}

} // namespace

FriendModel::FriendModel()
    : IModel(kClassName, friendModelProperties())
{
}

FriendModel::~FriendModel() = default;

std::shared_ptr<FriendModel> FriendModel::sharedInstance()
{
    // The result depends on which session is innermost at the time of the call. Code that works
    // for a particular session should use of() with it.
    return of(ServerSession::innermost());
}

std::shared_ptr<FriendModel> FriendModel::of(ServerSession& server)
{
    auto models = server.models();
    if (!models)
        return nullptr;
    // Registering only when absent keeps the existing instance and the lists it holds. Without a
    // model registry the result is null.
    if (!models->isRegistered(kClassName))
        models->registerModel<FriendModel>(kClassName);
    return models->getModelAs<FriendModel>(kClassName);
}

void FriendModel::setPendingUserRequestInboxVOList(std::vector<Value> list)
{
    // The list is taken by value and moved, so a caller that no longer needs its own can move it
    // in without a copy.
    m_pendingUserRequestInboxVOList = std::move(list);
    updateChangedList("pendingUserRequestInboxVOList");
}

void FriendModel::setGiftsList(std::vector<Value> list)
{
    m_giftsList = std::move(list);
    updateChangedList("giftsList");
}

void FriendModel::setActiveFriend(std::shared_ptr<NeighborVO> neighbour)
{
    m_activeFriend = std::move(neighbour);
    updateChangedList("activeFriend");
}

void FriendModel::setNeighborList(std::vector<std::shared_ptr<NeighborVO>> list)
{
    m_neighborList = std::move(list);
    updateChangedList("neighborList");
    // The map owns its neighbours through shared pointers. Without the clear, people no longer in
    // the list would still be found and kept alive.
    m_idToNeighbor.clear();
    for (const auto& neighbour : m_neighborList) {
        if (!neighbour)
            continue;
        // User ids and social keys share one map, so a neighbour can be found under several
        // strings. When two entries have the same key, the later one wins. Null entries are not
        // indexed but stay in the list, which is why the walks over it check for null. Changing a
        // neighbour's userId afterwards does not update the map.
        if (neighbour->userId)
            m_idToNeighbor[*neighbour->userId] = neighbour;
        for (const auto& key : SocialUser::getUniqueSocialKeysFromBaseUserVO(neighbour.get()))
            m_idToNeighbor[key] = neighbour;
    }
}

void FriendModel::setCommunityList(std::vector<std::shared_ptr<CommunityUserVO>> list)
{
    m_communityList = std::move(list);
    updateChangedList("communityList");
}

void FriendModel::setInPendingUserList(std::vector<std::shared_ptr<PendingUserVO>> list)
{
    m_inPendingUserList = std::move(list);
    updateChangedList("inPendingUserList");
}

void FriendModel::setOutPendingUserList(std::vector<std::shared_ptr<PendingUserVO>> list)
{
    m_outPendingUserList = std::move(list);
    updateChangedList("outPendingUserList");
}

void FriendModel::setFacebookFriendsList(std::vector<Value> list)
{
    m_facebookFriendsList = std::move(list);
    updateChangedList("facebookFriendsList");
}

void FriendModel::setChallengeList(std::vector<Value> list)
{
    m_challengeList = std::move(list);
    updateChangedList("challengeList");
}

void FriendModel::setGiftDecorationsList(std::vector<Value> list)
{
    m_giftDecorationsList = std::move(list);
    updateChangedList("giftDecorationsList");
}

void FriendModel::setGiftNormalGiftsList(std::vector<Value> list)
{
    m_giftNormalGiftsList = std::move(list);
    updateChangedList("giftNormalGiftsList");
}

void FriendModel::setMaterialRequestList(std::vector<Value> list)
{
    m_materialRequestList = std::move(list);
    updateChangedList("materialRequestList");
}

std::shared_ptr<NeighborVO> FriendModel::getNeighborByUserId(const std::string& uid) const
{
    auto found = m_idToNeighbor.find(uid);
    return found == m_idToNeighbor.end() ? nullptr : found->second;
}

std::shared_ptr<NeighborVO> FriendModel::getNeighborBySocialId(const std::string& id, const std::string& type) const
{
    // Social keys live in the same map as user ids, so the key built here must have the form that
    // setNeighborList stored.
    return getNeighborByUserId(SocialUser::getUniqueSocialKeyFromSocialId(id, type));
}

std::shared_ptr<NeighborVO> FriendModel::getNeighborObject(std::int32_t uid) const
{
    // Walking from the end makes the last duplicate win, as in the map. With user ids "7", "12"
    // and "7", both getNeighborObject(7) and getNeighborByUserId("7") give the third entry.
    for (auto it = m_neighborList.rbegin(); it != m_neighborList.rend(); ++it)
        if (*it && (*it)->userId && intValue(*(*it)->userId) == uid)
            return *it;
    return nullptr;
}

std::shared_ptr<PendingUserVO> FriendModel::getPendingNeighborVOwithUserId(const std::string& uid) const
{
    // Searches the incoming requests only and returns the first match; the outgoing ones have
    // their own list.
    for (const auto& pending : m_inPendingUserList)
        if (pending && pending->userId == uid)
            return pending;
    return nullptr;
}

std::shared_ptr<NeighborVO> FriendModel::checkIfTheMissionIsChallenged(std::int32_t missionId) const
{
    for (const Value& challenge : m_challengeList) {
        if (intValueOf(challenge["mission_id"]) != missionId)
            continue;
        // The first challenge on the mission decides. If missions 5 and 5 were sent by users 30
        // and 41 and only 41 is a neighbour, the answer is null, because the search stops at 30.
        const std::int32_t sender = intValue(senderUserId(challenge));
        for (const auto& neighbour : m_neighborList)
            if (neighbour && neighbour->userId && intValue(*neighbour->userId) == sender)
                return neighbour;
        return nullptr;
    }
    return nullptr;
}

Value FriendModel::getRequestForRequestId(std::int32_t requestId) const
{
    for (const Value& gift : m_giftsList)
        if (intValueOf(gift["request_id"]) == requestId)
            return gift;
    return Value();
}

int FriendModel::getMessagesCount() const
{
    // An entry answered already (kept, marked done, until the inbox reloads) waits no more.
    int count = 0;
    // Goes through pointers so that the lists are not copied. Entries that are not keyed cannot
    // carry the done mark and are counted. Two pending requests, three gifts of which one is done,
    // no challenges and one material request give 2 + 2 + 0 + 1 = 5.
    for (const auto* list :
        { &m_pendingUserRequestInboxVOList, &m_giftsList, &m_challengeList, &m_materialRequestList })
        for (const Value& entry : *list)
            if (!(entry.isKeyed() && intValueOf(entry[RequestInboxVO::kInProgressKey]) == RequestInboxVO::kAnswerDone))
                ++count;
    return count;
}

std::optional<std::string> FriendModel::activeFriendUserId() const
{
    if (!m_activeFriend)
        return std::nullopt;
    // This can be empty as well, when the visited neighbour has no user id, so an empty result
    // alone does not prove that the player is at home.
    return m_activeFriend->userId;
}

void FriendModel::addChallengedMission(std::int32_t uid, std::string missionId)
{
    // The marks are kept on the neighbour object, not in this model, so a new list made of new
    // objects starts without them unless they are copied over. Repeated mission ids are stored
    // again.
    if (auto neighbour = getNeighborObject(uid))
        neighbour->challengedMissions.push_back(std::move(missionId));
    else
        TRACE_LINE(kTraceWarn, "challenge mark for {} dropped: no such neighbour", uid);
}

std::vector<std::string> FriendModel::challengedMissions(std::int32_t uid) const
{
    auto neighbour = getNeighborObject(uid);
    // Returns a copy; marks added later do not appear in it.
    return neighbour ? neighbour->challengedMissions : std::vector<std::string> {};
}

void FriendModel::gardenSwitchCompleted()
{
    // Reports the state last set through setGardenOwnershipState and leaves it unchanged.
    TRACE_LINE(kTraceInfo, "garden switch completed, ownership {} (no invite tile or garden bars yet)",
        m_gardenOwnershipState);
}

} // namespace tessaly
