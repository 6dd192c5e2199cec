// The friend model as the whole client fills it at start-up from the local server's circle.
#include "social/CommunityUserVO.h"
#include "social/FriendModel.h"
#include "social/NeighborVO.h"
#include "social/PendingUserVO.h"
#include "support/GameSession.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using FriendsStartup = GameSessionFixture;

TEST_F(FriendsStartup, TheStartUpReplyFillsNeighboursCommunityAndBothPendingLists)
{
    // The model is read only once the start-up has succeeded; a failed launch stops the test here
    // instead of failing every check below.
    ASSERT_TRUE(session().runToReady());
    auto friends = FriendModel::sharedInstance();
    // Two is a lower bound, yet the order matters: 10002 must come first.
    ASSERT_GE(friends->neighborList().size(), 2u);
    auto first = friends->neighborList().front();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->userId, "10002");
    EXPECT_EQ(first->profile_pic_id, 1);
    EXPECT_TRUE(first->picSquare.has_value());
    // One neighbour answers to a separate id on each network, and both lookups must return the
    // very object in the list, not an equal copy.
    EXPECT_EQ(friends->getNeighborBySocialId("G:10002", "gamecenter"), first);
    EXPECT_EQ(friends->getNeighborBySocialId("1000010002", "fbm"), first);
    EXPECT_EQ(friends->neighbourCount(), int(friends->neighborList().size()));

    // The sizes are asserted, not just expected, because front() on an empty list is undefined.
    ASSERT_EQ(friends->communityList().size(), 2u);
    EXPECT_EQ(friends->communityList().front()->garden_name, "桃花坞");
    ASSERT_EQ(friends->inPendingUserList().size(), 1u);
    EXPECT_EQ(friends->inPendingUserList().front()->requestId, 501);
    ASSERT_EQ(friends->outPendingUserList().size(), 1u);
    EXPECT_EQ(friends->outPendingUserList().front()->requestId, 502);
    // 30001 is the sender of the incoming request 501, so the lookup by user id must yield that
    // list's own record.
    EXPECT_EQ(friends->getPendingNeighborVOwithUserId("30001"), friends->inPendingUserList().front());
}

} // namespace
} // namespace tessaly::test
