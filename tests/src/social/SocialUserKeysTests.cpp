/*
 * Fixes the text keys under which people are pooled and the mapping between network names and
 * provider bits. A key joins an id and a network type, and the pool's lookups take such keys, so a
 * record that yields no valid key cannot be entered. The tests call the static helpers directly
 * and then hand incomplete records to the pool to see them left out.
 */
#include "SocialFixture.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using KeysTests = SocialFixture;

TEST_F(KeysTests, AnIdentityIsOneKeyAndAGameUserHasOneKeyPerNetwork)
{
    EXPECT_EQ(SocialUser::getUniqueSocialKeyFromSocialId("42", "fbm"), "Id=42,Type=fbm");
    auto network = networkUser(KIV::kGameCenter, "G");
    EXPECT_EQ(SocialUser::getUniqueSocialKeyFromKIVUser(network.get()), "Id=G,Type=gamecenter");

    struct Case {
        const char* name;
        std::shared_ptr<BaseUserVO> user;
        std::vector<std::string> keys;
    };
    // The primary identity comes first, then the secondary ones, with one key per type. With "7"
    // as primary and "8" as secondary, both of type fbm, only the key for 8 remains. A missing,
    // null or empty secondary list changes nothing.
    const Case cases[] = {
        { "primary and a secondary", gameUser("1", "fbm", "7", Value::array({ mapping("gamecenter", "G") })),
            { "Id=7,Type=fbm", "Id=G,Type=gamecenter" } },
        { "a secondary of the primary's type replaces it",
            gameUser("1", "fbm", "7", Value::array({ mapping("fbm", "8") })), { "Id=8,Type=fbm" } },
        { "secondary missing", gameUser("1", "fbm", "7", Value::undefined()), { "Id=7,Type=fbm" } },
        { "secondary null", gameUser("1", "fbm", "7", Value()), { "Id=7,Type=fbm" } },
        { "secondary empty", gameUser("1", "fbm", "7", Value::array()), { "Id=7,Type=fbm" } },
        { "the address book's own name", gameUser("1", "iphone", "555"), { "Id=555,Type=iphone" } },
        { "an unknown network is left out", gameUser("1", "fbm", "7", Value::array({ mapping("myspace", "9") })),
            { "Id=7,Type=fbm" } },
        { "no network id", gameUser("1", "fbm", nullptr), {} },
        { "no user", nullptr, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case passes a null pointer, which must give an empty list.
        EXPECT_EQ(SocialUser::getUniqueSocialKeysFromBaseUserVO(c.user.get()), c.keys);
    }
}

TEST_F(KeysTests, TypesAndBitsMapOneToOneAndAnythingElseIsNoNetwork)
{
    const std::pair<const char*, int> table[]
        = { { "fbm", 1 }, { "addressbook", 2 }, { "openfeint", 4 }, { "gamecenter", 8 } };
    // Each pair is checked both ways, so neither direction can change without the other.
    for (const auto& [type, bit] : table) {
        EXPECT_EQ(SocialUser::getKivProvider(type), bit);
        EXPECT_EQ(SocialUser::getSocialNetworkType(bit), type);
    }
    EXPECT_EQ(SocialUser::getKivProvider("myspace"), std::nullopt);
    // Not every provider constant has a type name; a bit without one gives nullopt, just as the
    // unused bit 16 does.
    EXPECT_EQ(SocialUser::getSocialNetworkType(KIV::kAddressBook2), std::nullopt);
    EXPECT_EQ(SocialUser::getSocialNetworkType(16), std::nullopt);
}

// Records that break the pool's invariants are traced and not entered; nothing stops.
TEST_F(KeysTests, ARecordOfNoKnownIdentityIsNotEntered)
{
    // Each record fails for one reason: a provider without a type, an empty network id, an unknown
    // network, a missing user id, and no record at all.
    pool()->addKIVUser(networkUser(KIV::kAddressBook2, "A1"));
    pool()->addKIVUser(networkUser(KIV::kFacebook, ""));
    pool()->addBaseUserVO(gameUser("1", "myspace", "9"));
    pool()->addBaseUserVO(gameUser(nullptr, "fbm", "7"));
    pool()->addBaseUserVO(nullptr);
    EXPECT_EQ(pool()->getKIVUserForSocialKey("Id=A1,Type=addressbook"), nullptr);
    EXPECT_EQ(pool()->getBaseUserForUid("1"), nullptr);
    EXPECT_EQ(pool()->getBaseUserForSocialKey("Id=7,Type=fbm"), nullptr);
    EXPECT_TRUE(pool()->getKIVUsersToCheckForAppFriend().empty());
    EXPECT_TRUE(traced("not pooled"));
}

TEST_F(KeysTests, TheFullNameIsBothNamesOrTheOneSet)
{
    // The space is added only between two names, and two empty names give no value rather than an
    // empty text.
    const struct {
        const char* first;
        const char* last;
        std::optional<std::string> name;
    } cases[] = { { "Li", "Bai", "Li Bai" }, { "Li", "", "Li" }, { "", "Bai", "Bai" }, { "", "", std::nullopt } };
    for (const auto& c : cases) {
        auto user = networkUser(1, "1", c.first, c.last);
        EXPECT_EQ(SocialUser::getFullNameFromKIVUser(user.get()), c.name);
    }
}

} // namespace
} // namespace tessaly::test
