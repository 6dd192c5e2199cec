#include "social/FriendModel.h"
#include "social/NeighborVO.h"
#include "social/SocialStartup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly {
namespace {

Value neighbours(Value list)
{
    return Value::dictionary(
        { { "payload", Value::dictionary({ { "neighbors", Value::dictionary({ { "list", list } }) } }) } });
}

Value user(const char* userId, const char* garden)
{
    return Value::dictionary({ { "uid", userId }, { "garden_name", garden } });
}

std::vector<std::string> userIds(const std::vector<std::shared_ptr<NeighborVO>>& list)
{
    std::vector<std::string> ids;
    for (const auto& u : list)
        ids.push_back(u && u->userId ? *u->userId : "?");
    return ids;
}

// The wonders count neighbours from this list and the score panels name them from it; a reply
// without the list has none, and an entry that is no user record is left out.
TEST(SocialStartupTests, TheNeighboursAreTheUserRecordsOfTheRepliesNeighbourList)
{
    struct Case {
        const char* name;
        Value reply;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        { "the player and two neighbours",
            neighbours(Value::array({ user("10001", "a"), user("10002", "b"), user("10003", "c") })),
            { "10001", "10002", "10003" } },
        { "an entry that is no record", neighbours(Value::array({ Value("10004"), user("10005", "e") })), { "10005" } },
        { "an empty list", neighbours(Value::array()), {} },
        { "a list that is no list", neighbours(Value("3")), {} },
        { "no payload", Value::dictionary({ { "dataVO", Value::dictionary() } }), {} },
        { "no reply at all", Value(), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(userIds(SocialStartup::neighboursOf(c.reply)), c.ids);
    }
}

// A neighbour is found by the integer value of its user id, the last of several; a new list
// carries no challenge marks of the old one.
TEST(SocialStartupTests, TheFriendModelFindsANeighbourByItsIntegerUserId)
{
    FriendModel friends;
    friends.setNeighborList(SocialStartup::neighboursOf(
        neighbours(Value::array({ user("10002", "first"), user("10003", "other"), user("010002", "last") }))));
    EXPECT_EQ(friends.neighbourCount(), 3);
    auto found = friends.getNeighborObject(10002);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->garden_name, "last");
    EXPECT_EQ(friends.getNeighborObject(10009), nullptr);

    friends.addChallengedMission(10003, "1001");
    EXPECT_EQ(friends.challengedMissions(10003), std::vector<std::string> { "1001" });
    friends.setNeighborList(SocialStartup::neighboursOf(neighbours(Value::array({ user("10003", "other") }))));
    EXPECT_TRUE(friends.challengedMissions(10003).empty());
}

} // namespace
} // namespace tessaly
