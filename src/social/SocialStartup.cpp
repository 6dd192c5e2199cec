/*
 * Loads the friends at start-up and sorts their reply into the friend model. The job runner is
 * given parseGetAllFriends as the reader of the reply; that finds the model and passes both to
 * fillFriendModel, which uses the list readers.
 */
#include "social/SocialStartup.h"

#include "server/Logger/TraceLog.h"
#include "server/vo/RecordFields.h"
#include "social/CommunityUserVO.h"
#include "social/FriendModel.h"
#include "social/GiftManager.h"
#include "social/NeighborVO.h"
#include "social/PendingUserVO.h"
#include "social/SocialManager.h"

namespace tessaly {

std::shared_ptr<ISocialStartup> ISocialStartup::sharedInstance()
{
    return SocialManager::sharedInstance();
}

void SocialStartup::initializeAllFriends(StartupDone done)
{
    // The reader is a static function, so the job needs no pointer back to this object to read the
    // reply.
    m_runner->run(
        kGetAllFriendsActionId, { names::kGetAllFriendsAction, Value(), false, &parseGetAllFriends, std::move(done) });
}

std::vector<std::shared_ptr<NeighborVO>> SocialStartup::neighboursOf(const Value& reply)
{
    return recordsOf<NeighborVO>(reply[kPayloadKey][kNeighborsKey][kListKey]);
}

std::vector<std::shared_ptr<CommunityUserVO>> SocialStartup::communityOf(const Value& reply)
{
    return recordsOf<CommunityUserVO>(reply[kPayloadKey][kNonNeighborsKey][kCommunityKey][kListKey]);
}

std::vector<std::shared_ptr<PendingUserVO>> SocialStartup::pendingOf(const Value& reply, const char* direction)
{
    // With kInKey the path is payload, nonNeighbors, pending, in, list.
    return recordsOf<PendingUserVO>(reply[kPayloadKey][kNonNeighborsKey][kPendingKey][direction][kListKey]);
}

void SocialStartup::parseGetAllFriends(const Value& reply)
{
    // Without a friend model the reply is dropped.
    if (auto friends = FriendModel::sharedInstance())
        fillFriendModel(*friends, reply);
}

void SocialStartup::fillFriendModel(FriendModel& friends, const Value& reply)
{
    // A list the reply lacks is still set, as an empty one, not skipped.
    friends.setNeighborList(neighboursOf(reply));
    friends.setCommunityList(communityOf(reply));
    friends.setInPendingUserList(pendingOf(reply, kInKey));
    friends.setOutPendingUserList(pendingOf(reply, kOutKey));
}

void SocialStartup::getAllGifts(StartupDone done)
{
    GiftManager::sharedInstance()->getAllGifts(std::move(done));
}

} // namespace tessaly
