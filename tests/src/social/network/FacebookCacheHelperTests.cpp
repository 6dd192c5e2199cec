/*
 * Checks the cache that keeps the Facebook friends, photos and properties in the user defaults and
 * the login token in a session file. The helper is one shared instance, and its owner must be set
 * first because the keys are built from it. The fixture therefore sets owner 42 before each test.
 * A manual clock drives both the ageing of entries and the delayed writing of photos, so no test
 * has to wait.
 */
#include "foundation/UserDefaults.h"
#include "social/network/FacebookCacheHelper.h"
#include "social/network/KIVUser.h"
#include "support/ManualClockFixture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tessaly::test {
namespace {

std::shared_ptr<KIVUser> fbUser(const std::string& id, const std::string& name)
{
    auto user = std::make_shared<KIVUser>();
    user->userID = id;
    user->firstName = name;
    user->associatedProvider = 1;
    return user;
}

std::string fileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class FacebookCache : public ManualClockFixture {
protected:
    FacebookCache() { cache().setCacheOwner("42"); }
    ~FacebookCache() override { cache().setCacheOwner(""); }
    static FacebookCacheHelper& cache() { return FacebookCacheHelper::sharedInstance(); }
    static bool inDefaults(const std::string& key) { return UserDefaults::standardUserDefaults()->contains(key); }

    // As a member it is in place before the constructor's body sets the owner and is still there
    // when the destructor's body runs, so both work on the temporary home.
    TempHome home;
};

TEST_F(FacebookCache, KeysAreMadeFromTheOwner)
{
    EXPECT_EQ(cache().getOwnerSpecificCacheKey("FBFriends"), "FBProvider_42_FBFriends");
    EXPECT_EQ(cache().getPhotoCacheKey("7"), "FBProvider_42_7_photo");
    EXPECT_EQ(cache().getOwnerSpecificCacheKey("FBProperties", ""), "FBProvider_42_FBProperties");
    cache().setCacheOwner("");
    EXPECT_EQ(cache().getOwnerSpecificCacheKey("FBFriends"), "");
    EXPECT_FALSE(cache().getFriends());
    EXPECT_TRUE(cache().getProperty("photoAlbumName").isNull());
}

// The limit belongs to the lifetime: two days are 172800 s, at which an entry is still good, and
// at 172801 s it is not.
TEST_F(FacebookCache, DatedEntriesLiveExactlyTheirDays)
{
    struct Case {
        const char* name;
        double age;
        bool fresh;
    };
    const Case cases[] = { { "just written", 0, true }, { "exactly two days", 2 * 86400.0, true },
        { "two days and a second", 2 * 86400.0 + 1, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes its entries anew, so its age counts from here and not from an earlier
        // case.
        cache().cacheFriends({ { "7", fbUser("7", "Mei") } }, 2);
        cache().cachePhoto({ 1, 2, 3 }, "7", 2);
        advance(c.age);
        // The reads come before the checks of the defaults on purpose, as it is the read that
        // removes a stale entry.
        auto friends = cache().getFriends();
        auto photo = cache().getPhoto("7");
        EXPECT_EQ(friends.has_value(), c.fresh);
        EXPECT_EQ(photo.has_value(), c.fresh);
        EXPECT_EQ(cache().isFriendsCacheInvalidated(), !c.fresh);
        EXPECT_EQ(cache().isPhotoCacheInvalidatedForUser("7"), !c.fresh);
        // A stale entry is gone from the defaults once read.
        EXPECT_EQ(inDefaults("FBProvider_42_FBFriends"), c.fresh);
        EXPECT_EQ(inDefaults("FBProvider_42_7_photo"), c.fresh);
        if (c.fresh) {
            ASSERT_EQ(friends->count("7"), 1u);
            EXPECT_EQ(friends->at("7")->firstName, "Mei");
            EXPECT_EQ(*photo, (std::vector<std::uint8_t> { 1, 2, 3 }));
        }
    }
}

TEST_F(FacebookCache, PropertiesAreSetAndRemoved)
{
    cache().cacheProperty("photoAlbumName", Value("Garden"));
    cache().cacheProperty("useRequestsForInvite", Value(true));
    EXPECT_EQ(cache().getProperty("photoAlbumName"), Value("Garden"));
    EXPECT_TRUE(cache().getProperty("useRequestsForInvite").asBool());
    // A null value takes out this one property. The other one lies in the same defaults entry,
    // FBProperties, and must survive the rewrite.
    cache().cacheProperty("photoAlbumName", Value());
    EXPECT_TRUE(cache().getProperty("photoAlbumName").isNull());
    EXPECT_TRUE(cache().getProperty("useRequestsForInvite").asBool());
    // Another owner reads none of it, and the first owner's entries stay.
    cache().setCacheOwner("43");
    // The new owner's keys begin with FBProvider_43, so the entries of 42 are out of reach but not
    // deleted.
    EXPECT_TRUE(cache().getProperty("useRequestsForInvite").isNull());
    EXPECT_TRUE(inDefaults("FBProvider_42_FBProperties"));
}

TEST_F(FacebookCache, TheTokenLivesOnlyInTheOwnerOnlyFile)
{
    cache().cacheAppId("1234");
    cache().cacheCurrentUser(fbUser("42", "Lan"));
    cache().cacheFacebookToken("SECRET-TOKEN-abc", 1300000000.0);
    cache().cacheFriends({ { "7", fbUser("7", "Mei") } }, 2);

    EXPECT_EQ(cache().getAccessToken(), "SECRET-TOKEN-abc");
    EXPECT_EQ(cache().getAccessTokenExpiration(), 1300000000.0);
    EXPECT_EQ(cache().getAppId(), "1234");
    ASSERT_TRUE(cache().getCurrentUser());
    EXPECT_EQ(cache().getCurrentUser()->firstName, "Lan");

    auto defaultsFile = home.home().defaultsFile();
    // The file is searched as raw text, which would find the token under whatever key it had been
    // stored.
    EXPECT_EQ(fileText(defaultsFile).find("SECRET-TOKEN"), std::string::npos);
    EXPECT_FALSE(inDefaults(FacebookCacheHelper::kAccessTokenKey));
    EXPECT_FALSE(inDefaults(FacebookCacheHelper::kExpirationDateKey));
    auto session = FacebookCacheHelper::sessionFile();
    EXPECT_NE(fileText(session).find("SECRET-TOKEN"), std::string::npos);
    namespace fs = std::filesystem;
    // All the rights of group and others together; masked with these, the mode must leave nothing.
    // The owner's own bits are not judged.
    const auto others = fs::perms::group_all | fs::perms::others_all;
    EXPECT_EQ(fs::status(session).permissions() & others, fs::perms::none);
    // The folder is held to the same rule as the file in it.
    EXPECT_EQ(fs::status(session.parent_path()).permissions() & others, fs::perms::none);

    // Deleting the token and the user keeps the rest.
    cache().deleteFacebookToken();
    cache().deleteCurrentUser();
    EXPECT_FALSE(cache().getAccessToken());
    EXPECT_FALSE(cache().getAccessTokenExpiration());
    EXPECT_FALSE(cache().getCurrentUser());
    // The app id is cached apart from the token and the user, and so outlives a logout that
    // deletes those two.
    EXPECT_EQ(cache().getAppId(), "1234");
    EXPECT_TRUE(cache().getFriends());
}

// Photos arriving together are written to the defaults file once, a moment after the first,
// instead of one rewrite of the whole file each; they read back at once all the same.
TEST_F(FacebookCache, ABatchOfPhotosIsWrittenOnce)
{
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->setString("kept", "before");
    // Brings the file up to date before the first photo, so that what is missing from it later can
    // be put down to the delay.
    ASSERT_TRUE(defaults->synchronize());
    // Opens the file a second time as a separate object. The shared defaults have a photo at once,
    // so asking them would not show whether it is on disk.
    auto onDisk
        = [&](const std::string& id) { return UserDefaults(defaults->file()).contains(cache().getPhotoCacheKey(id)); };
    // Five photos, 0.1 s apart. When the loop ends, 0.5 s have passed since the first and none may
    // be on disk yet, so kPhotoWriteDelay has to stay above that for this test to hold.
    for (int i = 0; i < 5; ++i) {
        cache().cachePhoto({ 1, 2, std::uint8_t(i) }, std::to_string(i), 3);
        advance(0.1);
    }
    for (int i = 0; i < 5; ++i) {
        // Read through the cache, the photo is there, although the file does not have it yet.
        EXPECT_TRUE(cache().getPhoto(std::to_string(i))) << i;
        EXPECT_FALSE(onDisk(std::to_string(i))) << "not yet written: " << i;
    }
    advance(FacebookCacheHelper::kPhotoWriteDelay);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(onDisk(std::to_string(i))) << i;
    // The next photo starts a batch of its own.
    cache().cachePhoto({ 9 }, "9", 3);
    // The earlier write is done with; this photo must start a new delay rather than wait for
    // something that has already run.
    EXPECT_FALSE(onDisk("9"));
    advance(FacebookCacheHelper::kPhotoWriteDelay);
    EXPECT_TRUE(onDisk("9"));
}

} // namespace
} // namespace tessaly::test
