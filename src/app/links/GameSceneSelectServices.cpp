/*
 * Translates between scene selection's ids and small structs and the friend, challenge, quest and
 * scene managers, which are fetched anew on each call. Neighbours and challenge requests are
 * rebuilt as the structs the caller works with. The one thing kept is the dialogue link, through
 * which an outro is opened and its closing reported back to the caller.
 */
#include "app/links/GameSceneSelectServices.h"

#include "app/links/QuestDialogueLink.h"
#include "foundation/StringUtils.h"
#include "hog/scene/HOGManager.h"
#include "quests/CharacterConversationController.h"
#include "quests/QuestManager.h"
#include "server/Logger/TraceLog.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameServices.h"
#include "server/modelInterface/IStoryQuests.h"
#include "social/ChallengeManager.h"
#include "social/FriendModel.h"
#include "social/NeighborVO.h"
#include "social/SocialManager.h"

namespace tessaly {

namespace {

// A missing neighbour stays missing as nullopt, but missing fields do not: an absent user id or
// garden name is read as empty text.
std::optional<SceneNeighbor> sceneNeighborOf(const std::shared_ptr<NeighborVO>& neighbour)
{
    if (!neighbour)
        return std::nullopt;
    return SceneNeighbor { intValue(neighbour->userId.value_or("")), neighbour->garden_name.value_or(""),
        neighbour->challengedMissions };
}

} // namespace

// showOutroFor uses the link without a check, so it must not be null once a mission can have an
// outro.
GameSceneSelectServices::GameSceneSelectServices(std::shared_ptr<QuestDialogueLink> dialogues)
    : m_dialogues(std::move(dialogues))
{
}

GameSceneSelectServices::~GameSceneSelectServices() = default;

std::optional<SceneNeighbor> GameSceneSelectServices::getNeighborObject(std::int32_t uid)
{
    auto found = sceneNeighborOf(FriendModel::sharedInstance()->getNeighborObject(uid));
    // The id asked for replaces the one parsed from the neighbour's text, so the result carries
    // the caller's own key: for uid 42 it holds 42 even when the model's entry has no id.
    if (found)
        found->userId = uid;
    return found;
}

std::optional<SceneNeighbor> GameSceneSelectServices::checkIfTheMissionIsChallenged(std::int32_t missionId)
{
    // Here the user id stays the parsed one, since the caller knows only the mission.
    return sceneNeighborOf(FriendModel::sharedInstance()->checkIfTheMissionIsChallenged(missionId));
}

std::vector<SceneChallenge> GameSceneSelectServices::challengeList()
{
    std::vector<SceneChallenge> challenges;
    // One entry per request, in the model's order and unfiltered, so a mission challenged twice
    // appears twice.
    for (const Value& request : FriendModel::sharedInstance()->challengeList())
        challenges.push_back({ intValueOf(request["mission_id"]), intValueOf(request["request_id"]) });
    return challenges;
}

void GameSceneSelectServices::acceptFriendRequest(const std::string& requestId, int type)
{
    SocialManager::sharedInstance()->acceptFriendRequest(requestId, type);
}

void GameSceneSelectServices::sendChallenge(std::int32_t uid, std::int32_t missionId)
{
    // The challenge manager takes both ids as decimal text: uid 42 and mission 7 go as "42" and
    // "7".
    ChallengeManager::sharedInstance()->sendChallenge(std::to_string(uid), std::to_string(missionId));
}

void GameSceneSelectServices::addChallengedMission(std::int32_t uid, const std::string& missionId)
{
    FriendModel::sharedInstance()->addChallengedMission(uid, missionId);
}

void GameSceneSelectServices::parseGetAllFriends(const Value& reply)
{
    SocialManager::parseGetAllFriends(reply);
}

void GameSceneSelectServices::showPostPreview(const WallPostInfo& post)
{
    TRACE_LINE(kTraceInfo, "post preview of \"{}\" not shown (no social popup yet)", post.linkTitle);
}

bool GameSceneSelectServices::isAnyStoryQuestByMID(std::int32_t missionId)
{
    // Without a quest service no mission counts as a story mission.
    const auto& quests = GameServices::current().quests;
    return quests && quests->isAnyStoryQuestByMID(missionId);
}

int GameSceneSelectServices::remainingNumberOfQuestForMission(std::int32_t missionId)
{
    auto hog = HOGModel::shared();
    // The quest manager counts by mission object, so the id is resolved first; with no model or no
    // such mission the count is 0 and the quest manager is not asked.
    auto mission = hog ? hog->getMissionVO(missionId) : nullptr;
    return mission ? QuestManager::sharedInstance()->remainingNumberOfQuestForMission(*mission) : 0;
}

bool GameSceneSelectServices::showOutroFor(std::int32_t missionId, std::function<void()> closed)
{
    // The result tells the caller who goes on. False means there is no outro and `closed` will not
    // be called, so the caller continues by itself; true means the callback has been handed to the
    // dialogue link.
    auto action = QuestManager::sharedInstance()->showShowIntersticialsOutro(missionId);
    if (!action)
        return false;
    // The dialogue after the scene; the way home goes on when it closes.
    m_dialogues->showSceneDialogue(
        action, CharacterConversationController::kSceneOutroType, [closed = std::move(closed)](int) {
            // An empty callback is allowed, and the number the link reports is ignored.
            if (closed)
                closed();
        });
    return true;
}

void GameSceneSelectServices::sendFinishAllConstruction()
{
    HOGManager::sharedInstance()->sendFinishAllConstruction();
}

} // namespace tessaly
