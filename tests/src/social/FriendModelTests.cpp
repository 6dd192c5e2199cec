/*
 * Checks FriendModel, which keeps the player's neighbours, inbox lists and pending users and
 * answers lookups over them, and the records it holds. Each test builds records from keyed
 * dictionaries, hands them to the model's setters and asks by user id, network identity, request
 * id or mission. A setter replaces its whole list, and the lookups must follow at once. Most tests
 * use a model of their own; the last one uses the shared model, because it checks the registry and
 * the notification names.
 */
#include "SocialFixture.h"
#include "amf/KeyedDecoder.h"
#include "social/CommunityUserVO.h"
#include "social/FriendModel.h"
#include "social/NeighborVO.h"
#include "social/PendingUserVO.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using FriendModelTests = SocialFixture;

// Decodes a neighbour from the keys the server uses. The uid doubles as garden name, and
// secondaries stays null unless a test gives further network identities.
std::shared_ptr<NeighborVO> neighbour(const char* uid, const char* type, const char* id, Value secondaries = Value())
{
    return std::make_shared<NeighborVO>(KeyedDecoder(Value::dictionary({ { "uid", uid }, { "sn_type", type },
        { "sn_id", id }, { "garden_name", uid }, { "secondary_networks", secondaries } })));
}

// One shape serves pending, gift, material and challenge requests. Only challenges need a mission,
// so the others pass 0.
Value request(int requestId, int missionId, const char* sender)
{
    return Value::dictionary({ { "request_id", requestId }, { "mission_id", missionId },
        { "sender", Value::dictionary({ { "uid", sender } }) } });
}

TEST_F(FriendModelTests, NeighboursAreFoundByUidAndByEveryNetworkIdentity)
{
    FriendModel friends;
    // Has a main identity and a secondary one, so it must be found under both "7" on fbm and "G"
    // on gamecenter.
    auto first = neighbour("10002", "fbm", "7", Value::array({ mapping("gamecenter", "G") }));
    auto second = neighbour("10003", "openfeint", "O");
    friends.setNeighborList({ first, second });
    const struct {
        const char* uid;
        const char* id;
        const char* type;
        std::shared_ptr<NeighborVO> expected;
    } cases[] = {
        { "10002", "7", "fbm", first },
        { "10002", "G", "gamecenter", first },
        { "10003", "O", "openfeint", second },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(friends.getNeighborByUserId(c.uid), c.expected);
        EXPECT_EQ(friends.getNeighborBySocialId(c.id, c.type), c.expected);
    }
    // "7" exists only on fbm. The id and the network have to match together, since two networks
    // may use the same id for different people.
    EXPECT_EQ(friends.getNeighborBySocialId("7", "gamecenter"), nullptr);
    // The same lookup by a number instead of a string.
    EXPECT_EQ(friends.getNeighborObject(10003), second);

    // An emptied list must also empty whatever the lookups use, secondary identities included;
    // otherwise removed neighbours could still be found.
    friends.setNeighborList({});
    EXPECT_EQ(friends.getNeighborByUserId("10002"), nullptr);
    EXPECT_EQ(friends.getNeighborBySocialId("G", "gamecenter"), nullptr);
    // A model whose list was never set answers null as well.
    EXPECT_EQ(FriendModel().getNeighborByUserId("10002"), nullptr);
}

TEST_F(FriendModelTests, InboxListsAnswerCountsRequestsAndChallengers)
{
    FriendModel friends;
    friends.setNeighborList({ neighbour("10002", "fbm", "7"), neighbour("10003", "fbm", "8") });
    friends.setPendingUserRequestInboxVOList({ request(1, 0, "1"), request(2, 0, "1") });
    friends.setGiftsList({ request(11, 0, "10002"), request(12, 0, "10002"), request(13, 0, "10003") });
    friends.setMaterialRequestList({ request(21, 0, "10002") });
    // The total adds up the lists: 2 pending requests, 3 gifts and 1 material request make 6.
    EXPECT_EQ(friends.getMessagesCount(), 6);

    // Three challenges raise the count from 6 to 9. The one from "20000" counts too, although its
    // sender is not a neighbour.
    friends.setChallengeList({ request(31, 1001, "10003"), request(32, 1002, "20000"), request(33, 1001, "10002") });
    EXPECT_EQ(friends.getMessagesCount(), 9);
    // Requests 31 and 33 both name mission 1001, and the earlier one in the list wins, so the
    // answer is "10003" and not "10002".
    auto challenger = friends.checkIfTheMissionIsChallenged(1001);
    ASSERT_NE(challenger, nullptr);
    EXPECT_EQ(challenger->userId, "10003");
    EXPECT_EQ(friends.checkIfTheMissionIsChallenged(1002), nullptr); // no longer a neighbour
    EXPECT_EQ(friends.checkIfTheMissionIsChallenged(1003), nullptr);

    // Request ids are unique across the lists used here, so an id from another list shows clearly
    // that only gifts are searched.
    EXPECT_EQ(intValueOf(friends.getRequestForRequestId(12)["request_id"]), 12);
    EXPECT_TRUE(friends.getRequestForRequestId(31).isNullish()); // gifts only
    EXPECT_TRUE(friends.getRequestForRequestId(1).isNullish());

    auto pending = std::make_shared<PendingUserVO>(KeyedDecoder(Value::dictionary({ { "uid", "30001" } })));
    friends.setInPendingUserList({ pending });
    friends.setOutPendingUserList(
        { std::make_shared<PendingUserVO>(KeyedDecoder(Value::dictionary({ { "uid", "30002" } }))) });
    // Only the incoming list is searched: "30001" asked the player and is found, while "30002" was
    // asked by the player and is not.
    EXPECT_EQ(friends.getPendingNeighborVOwithUserId("30001"), pending);
    EXPECT_EQ(friends.getPendingNeighborVOwithUserId("30002"), nullptr);
}

TEST_F(FriendModelTests, RecordsDecodeTheirOwnKeysAndDefaultTheRest)
{
    // Only the uid is given, so every other value here is a default. A missing picture stays
    // nullopt, while missing names become empty strings.
    auto plain = std::make_shared<NeighborVO>(KeyedDecoder(Value::dictionary({ { "uid", "1" } })));
    EXPECT_EQ(plain->picSquare, std::nullopt);
    EXPECT_EQ(plain->firstName, "");
    EXPECT_EQ(plain->lastName, "");
    EXPECT_TRUE(plain->challengedMissions.empty());
    auto pictured = std::make_shared<NeighborVO>(
        KeyedDecoder(Value::dictionary({ { "uid", "1" }, { "pic_square", "http://p/1.png" } })));
    EXPECT_EQ(pictured->picSquare, "http://p/1.png");

    auto pending = PendingUserVO(KeyedDecoder(Value::dictionary({ { "uid", "2" } })));
    EXPECT_EQ(pending.requestId, 0);
    // Unlike a neighbour, a pending user without a picture has an empty string, so callers cannot
    // test both records in the same way.
    EXPECT_EQ(pending.picSquare, "");
    // This record reads its id from "req_id", not from the "request_id" that the inbox requests
    // use.
    EXPECT_EQ(PendingUserVO(KeyedDecoder(Value::dictionary({ { "req_id", 77 } }))).requestId, 77);

    auto community = CommunityUserVO(KeyedDecoder(Value::dictionary({ { "uid", "3" }, { "garden_name", "g" } })));
    EXPECT_EQ(community.invitationStatus, 0);
    EXPECT_EQ(community.garden_name, "g");
    EXPECT_EQ(community.recordClass(), "CommunityUserVO");
}

TEST_F(FriendModelTests, TheRegistryHoldsTheModelAndItsSettersPostNothing)
{
    auto friends = FriendModel::sharedInstance();
    EXPECT_EQ(ModelManager::getModelManagerInstance()->getModel("FriendModel"), friends);
    // The name is made of the model's name and the property's index, here 3. Moving a property in
    // the model would change the name observers listen to.
    EXPECT_EQ(friends->getNotificationNameFromProperties("neighborList#"), "FriendModel#3#");
    EXPECT_EQ(friends->returnPropertyIndex("activeFriend_is_blitz_valid"), 14);

    int posts = 0;
    // Listens under the very name checked above, so a post by setNeighborList() would be counted.
    NotificationCenter::defaultCenter().addObserver(
        "FriendModel#3#", nullptr, this, [&](const Notification&) { ++posts; });
    friends->setNeighborList({ neighbour("10002", "fbm", "7") });
    // Needs the list set just before, because front() has no element in an empty list.
    friends->setActiveFriend(friends->neighborList().front());
    friends->setCommunityList({});
    friends->setChallengeList({});
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(friends->activeFriendUserId(), "10002");
}

} // namespace
} // namespace tessaly::test
