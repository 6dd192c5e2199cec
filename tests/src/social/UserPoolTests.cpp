/*
 * Checks how the pool ties game users, network users, experience and photos together through
 * social keys such as Id=7,Type=fbm. Each test fills the pool through pool() and reads the links
 * back from the other side. The pool is shared state, so a test that runs several cases installs a
 * null pool before each one to start empty.
 */
#include "SocialFixture.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using UserPoolTests = SocialFixture;

TEST_F(UserPoolTests, AGameUserIsFoundByUidAndByItsCurrentKeysOnly)
{
    auto first = gameUser("1", "fbm", "7", Value::array({ mapping("gamecenter", "G") }));
    pool()->addBaseUserVO(first);
    pool()->addBaseUserVO(first); // the same object again changes nothing
    EXPECT_EQ(pool()->getBaseUserForUid("1"), first);
    EXPECT_EQ(pool()->getBaseUserForSocialKey("Id=G,Type=gamecenter"), first);

    // The same uid comes back without its Game Center mapping. The new object must replace the
    // first under uid 1 and Id=7, and Id=G must go, or that key would still lead to the replaced
    // user.
    auto second = gameUser("1", "fbm", "7");
    pool()->addBaseUserVO(second);
    EXPECT_EQ(pool()->getBaseUserForUid("1"), second);
    EXPECT_EQ(pool()->getBaseUserForSocialKey("Id=7,Type=fbm"), second);
    EXPECT_EQ(pool()->getBaseUserForSocialKey("Id=G,Type=gamecenter"), nullptr);
}

// The network user of a game user follows the rules' priority; an address-book contact never counts.
TEST_F(UserPoolTests, TheNetworkUserOfAGameUserFollowsThePriority)
{
    struct Case {
        const char* name;
        std::vector<int> pooled; // bits of network users pooled under the game user's ids
        std::optional<int> expected;
    };
    const Case cases[] = {
        { "Facebook and Game Center", { KIV::kFacebook, KIV::kGameCenter }, KIV::kFacebook },
        { "Game Center and OpenFeint", { KIV::kGameCenter, KIV::kOpenFeint }, KIV::kOpenFeint },
        { "the address book only", { KIV::kAddressBook }, std::nullopt },
        { "nothing", {}, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a fresh pool the Facebook user F of the first case would still be there in the
        // second and win over OpenFeint.
        UserPool::install(nullptr);
        auto user = gameUser("1", "fbm", "F",
            Value::array({ mapping("gamecenter", "G"), mapping("openfeint", "O"), mapping("addressbook", "A") }));
        pool()->addBaseUserVO(user);
        // These ids equal the ones in the game user's own key and mappings, which is what lets the
        // pool match the two. The map's at() throws for a bit that has no id here.
        const std::map<int, const char*> ids { { 1, "F" }, { 2, "A" }, { 4, "O" }, { 8, "G" } };
        for (int bit : c.pooled)
            pool()->addKIVUser(networkUser(bit, ids.at(bit)));
        auto found = pool()->getKIVUserForBaseUser(user.get());
        EXPECT_EQ(found ? std::optional(found->associatedProvider) : std::nullopt, c.expected);
        // The link must also lead back from the network user to the very same game user object.
        if (c.expected) {
            EXPECT_EQ(pool()->getBaseUserForKIVUser(found.get()), user);
        }
    }
}

TEST_F(UserPoolTests, NetworkFriendsAreAskedOnceAndTheGameUsersXpComesFirst)
{
    pool()->addKIVUser(networkUser(KIV::kFacebook, "1"));
    pool()->addKIVUser(networkUser(KIV::kGameCenter, "8"));
    pool()->addKIVUser(networkUser(KIV::kOpenFeint, "4"));
    pool()->addKIVUser(networkUser(KIV::kAddressBook, "2"));
    pool()->addKIVUser(networkUser(KIV::kFacebook, "known"));
    // An experience already stored takes this user off the list of those to ask about. The
    // address-book contact is left out of it too.
    pool()->setAppFriendXPForSocialKey("Id=known,Type=fbm", 300);
    std::vector<std::string> asked;
    for (const auto& user : pool()->getKIVUsersToCheckForAppFriend())
        asked.push_back(user->userID);
    // Sorted so that the order in which the pool hands out its users does not matter.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string> { "1", "4", "8" }));

    // Having asked is itself stored as a value, the largest 32-bit integer, so it differs from the
    // empty result of a key like Id=9 that has no value.
    pool()->setAppFriendXPForSocialKey("Id=1,Type=fbm", UserPool::kAppFriendAsked);
    EXPECT_EQ(pool()->getAppFriendXPForSocialKey("Id=1,Type=fbm"), 2147483647);
    EXPECT_EQ(pool()->getAppFriendXPForSocialKey("Id=known,Type=fbm"), 300);
    EXPECT_EQ(pool()->getAppFriendXPForSocialKey("Id=9,Type=fbm"), std::nullopt);
    auto player = gameUser("5", "fbm", "known");
    // The game user holds experience as text. It is read as the number 1540 and wins over the 300
    // stored for the same key.
    player->xp = "1540";
    pool()->addBaseUserVO(player);
    EXPECT_EQ(pool()->getAppFriendXPForSocialKey("Id=known,Type=fbm"), 1540);
}

TEST_F(UserPoolTests, ThePhotoCacheKeepsTheNewest)
{
    auto photo = Image::draw({ 1, 1 }, 1, [](GraphicsContext&) {});
    auto key = [](int i) { return "Id=" + std::to_string(i) + ",Type=fbm"; };
    // Starts an empty pool and adds keys 0 to count - 1, so key 0 is the oldest.
    auto fill = [&](int count) {
        UserPool::install(nullptr);
        for (int i = 0; i < count; ++i)
            pool()->addPhotoForSocialKey(key(i), photo);
    };
    fill(499);
    pool()->addPhotoForSocialKey(key(1000), photo);
    EXPECT_EQ(pool()->photoCount(), 500u);

    // The cache is full at 500, so this add first cuts it to the newest 75: keys 425 to 498, which
    // are 74, and key 1000. Key 1001 then makes 76.
    pool()->addPhotoForSocialKey(key(1001), photo);
    EXPECT_EQ(pool()->photoCount(), 76u);
    EXPECT_EQ(pool()->photoCacheSocialKeysAge().front(), key(425));
    EXPECT_EQ(pool()->photoCacheSocialKeysAge().back(), key(1001));
    EXPECT_EQ(pool()->photoForSocialKey(key(424)), nullptr);

    pool()->addPhotoForSocialKey(key(425), photo); // a re-add becomes the newest
    EXPECT_EQ(pool()->photoCacheSocialKeysAge().back(), key(425));
    EXPECT_EQ(pool()->photoCacheSocialKeysAge().front(), key(426));
    EXPECT_EQ(pool()->photoCount(), 76u);

    // A memory warning cuts to the same 75, so of the 76 photos only the oldest, key 426, goes.
    pool()->didReceiveMemoryWarning();
    EXPECT_EQ(pool()->photoCount(), 75u);
    EXPECT_EQ(pool()->photoCacheSocialKeysAge().size(), 75u);
    EXPECT_EQ(pool()->photoForSocialKey(key(426)), nullptr);

    pool()->addPhotoForSocialKey(key(2000), nullptr); // no picture, nothing
    EXPECT_EQ(pool()->photoCount(), 75u);
    // Ten photos are below the 75 that a warning keeps, so none is dropped.
    fill(10);
    pool()->didReceiveMemoryWarning();
    EXPECT_EQ(pool()->photoCount(), 10u);
}

TEST_F(UserPoolTests, ASocialUserByKeyCarriesTheCachedPhoto)
{
    auto photo = Image::draw({ 1, 1 }, 1, [](GraphicsContext&) {});
    pool()->addKIVUser(networkUser(KIV::kFacebook, "7", "Li"));
    pool()->addPhotoForSocialKey("Id=7,Type=fbm", photo);
    // No game user has this key yet, so the result is built from the network user alone.
    auto byKey = pool()->getSocialUserForSocialKey("Id=7,Type=fbm");
    ASSERT_NE(byKey, nullptr);
    EXPECT_EQ(byKey->photoFromKIV, photo);
    EXPECT_EQ(byKey->baseUser, nullptr);

    // Once a game user shares the key, the result must still carry the network user, known by the
    // name Li, and the photo.
    pool()->addBaseUserVO(gameUser("1", "fbm", "7"));
    auto byUid = pool()->getSocialUserForSocialKey("Id=7,Type=fbm");
    ASSERT_NE(byUid, nullptr);
    ASSERT_NE(byUid->user, nullptr);
    EXPECT_EQ(byUid->user->firstName, "Li");
    EXPECT_EQ(byUid->photoFromKIV, photo);
    EXPECT_EQ(pool()->getSocialUserForUid("2"), nullptr);
    EXPECT_EQ(pool()->getSocialUserForSocialKey("Id=8,Type=fbm"), nullptr);
}

} // namespace
} // namespace tessaly::test
