/*
 * Runs a KIVGameCenterProvider against a scripted GameKit and checks the results it posts. A test
 * fills the script with players, friends, photos or errors, calls the provider, lets settle()
 * bring in the platform's answers, and takes the posted result with take(). What a login loads is
 * held in the provider, so later lookups can answer inside the call, while unknown ids go to the
 * platform and need settle() again.
 */
#include "ProviderFixture.h"

#include "foundation/UserDefaults.h"
#include "services/fakes/FakeGameKit.h"
#include "social/network/KIVGameCenterProvider.h"
#include "social/network/KIVInviteInfo.h"
#include "social/network/KIVPostInfo.h"
#include "social/network/KIVProviderInfo.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using GCP = KIVGameCenterProvider;

class GameCenterProvider : public ProviderFixture {
protected:
    GameCenterProvider()
    {
        previous = FakeGameKit::install(script);
        // Records for the three friends, with aliases such as "alias G:2"; the local player, G:1,
        // is not added here.
        for (const char* id : { "G:2", "G:3", "G:4" })
            script->players[id] = { id, std::string("alias ") + id };
        script->friendIDs = { "G:2", "G:3", "G:4" };
        // Made after install() so that it works with the fake. The destructor keeps the reverse
        // order and releases it before the earlier factory returns.
        provider = std::make_shared<GCP>();
    }
    ~GameCenterProvider() override
    {
        provider.reset();
        GameKit::installFactory(previous);
    }
    // A login goes through authentication, the friend list and the player records. Four rounds
    // give such a chain room to finish; a longer chain would need more.
    void settle()
    {
        for (int i = 0; i < 4; ++i)
            advance(0);
    }
    // Does not call settle(), so it relies on the friends already being held from a login.
    std::vector<std::string> friendIDs()
    {
        provider->getUsersWithFilter(1, nullptr, "friends");
        return idsOf(take()["users"]);
    }
    // For users the provider already holds. Another id would be loaded from the platform, and
    // take() would find no answer yet.
    std::shared_ptr<KIVUser> held(const std::string& id)
    {
        provider->getUserByID(id, "held");
        return KIVUser::from(take()["user"]);
    }

    std::shared_ptr<FakeGameKit::Script> script = std::make_shared<FakeGameKit::Script>();
    GameKit::Factory previous;
    std::shared_ptr<GCP> provider;
};

// Only the first authentication answers a login key. Later ones reload the friends without
// posting, and the new list replaces the old in the platform's order: G:4, G:2, with G:3 gone.
TEST_F(GameCenterProvider, AFirstLoginAnswersOnceAndALaterAuthenticationOnlyRefills)
{
    EXPECT_FALSE(provider->accountExistsOnDevice());
    provider->loginWithSettings({}, "login");
    settle();
    auto p = take();
    EXPECT_EQ(p.name, KIVProviderNotification::kLoginComplete);
    EXPECT_EQ(p.key(), "login");
    EXPECT_EQ(p.code(), 0);
    EXPECT_EQ(p.result->count(), 0u);
    EXPECT_EQ(UserDefaults::standardUserDefaults()->stringForKey("GameCenterUserID").value_or(""), "G:1");
    EXPECT_TRUE(provider->isApproved());
    EXPECT_EQ(provider->currentUser()->firstName, "Lan");
    EXPECT_EQ(friendIDs(), (std::vector<std::string> { "G:2", "G:3", "G:4" }));

    script->friendIDs = { "G:4", "G:2" };
    script->authenticateAgain();
    settle();
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(friendIDs(), (std::vector<std::string> { "G:4", "G:2" }));
    EXPECT_EQ(provider->numberOfUsers(), 2);

    script->friendIDs.clear();
    script->authenticateAgain();
    settle();
    EXPECT_TRUE(posted.empty());
    provider->getUsersWithFilter(1, nullptr, "none");
    p = take();
    // With no friends the entry is still there as an empty array, so readers need not handle an
    // absent one.
    EXPECT_TRUE(p["users"].isArray());
    EXPECT_EQ(p["users"].size(), 0u);
}

TEST_F(GameCenterProvider, ALoginThatCannotCompleteIsAnsweredFive)
{
    struct Case {
        const char* name;
        // Points to the script's error field that this case fills, so one loop can fail each stage
        // in turn.
        GameKit::Error FakeGameKit::Script::*failing;
        std::string message;
    };
    for (const Case& c :
        { Case { "authentication", &FakeGameKit::Script::authError, GCP::kAuthenticationFailedMessage },
            Case { "friends", &FakeGameKit::Script::friendsError, GCP::kFriendsFailedMessage },
            Case { "players", &FakeGameKit::Script::playersError, GCP::kPlayersFailedMessage } }) {
        SCOPED_TRACE(c.name);
        *script = FakeGameKit::Script {};
        // The script was overwritten in place rather than replaced, because the installed fake
        // shares this object. That also dropped the fixture's friends, so one is put back.
        script->friendIDs = { "G:2" };
        (*script).*c.failing = "offline";
        provider = std::make_shared<GCP>();
        provider->loginWithSettings({}, "login");
        settle();
        auto p = take();
        EXPECT_EQ(p.code(), 5);
        EXPECT_EQ(p.error(), "\"" + c.message + "offline\"");
        // Also holds for the friends and players cases: the id is stored only once the whole login
        // succeeds, not as soon as the player is authenticated.
        EXPECT_FALSE(UserDefaults::standardUserDefaults()->contains("GameCenterUserID"));
    }
}

// A held user is answered before the call returns, an unheld one after the platform has loaded it,
// and an id the platform does not know gives code 5.
TEST_F(GameCenterProvider, UsersAndPhotosFromTheTablesOrThePlatform)
{
    provider->loginWithSettings({}, "login");
    settle();
    posted.clear();
    provider->getUserByID("G:3", "held");
    EXPECT_EQ(KIVUser::from(take()["user"])->firstName, "alias G:3"); // before the call returned
    script->players["G:9"] = { "G:9", "Nine" };
    provider->getUserByID("G:9", "loaded");
    EXPECT_TRUE(posted.empty());
    settle();
    EXPECT_EQ(KIVUser::from(take()["user"])->userID, "G:9");
    provider->getUserByID("G:404", "lost");
    settle();
    auto p = take();
    EXPECT_EQ(p.code(), 5);
    EXPECT_EQ(p.error(), "\"GameCenter failed to get user\"");

    script->photos["G:2"] = { 0x89, 'P', 'N', 'G' };
    auto two = held("G:2");
    provider->getUserPhoto(two, "first");
    settle();
    EXPECT_EQ(take()["imgData"].asBytes().size(), 4u);
    // No settle() this time: the photo was kept from the first call, and the count below confirms
    // that the platform was asked once.
    provider->getUserPhoto(two, "second");
    EXPECT_EQ(take().key(), "second");
    EXPECT_EQ(std::count(script->calls.begin(), script->calls.end(), "loadPhoto G:2"), 1);
    provider->getUserPhoto(held("G:3"), "none");
    settle();
    EXPECT_EQ(take().error(), "\"GameCenter failed to get the user photo\"");
}

// Each request opens a composer over a host view that takes touches only while the composer is up.
// finishRequest() plays the user closing it, and only then is the answer posted.
TEST_F(GameCenterProvider, FriendRequestsAnswerZeroWithTheirRecipients)
{
    provider->loginWithSettings({}, "login");
    settle();
    posted.clear();
    EXPECT_EQ(script->hostViews, 0); // the host view comes with the first composer
    auto two = held("G:2"), three = held("G:3"), four = held("G:4");
    auto info = std::make_shared<KIVInviteInfo>();
    info->postInfo = std::make_shared<KIVPostInfo>();
    info->postInfo->body = "Be my neighbour";

    provider->sendInviteToUser(two, 2, info, "one");
    EXPECT_EQ(script->hostViews, 1);
    EXPECT_TRUE(script->hostTakesTouches);
    EXPECT_EQ(script->requests.back().playerIDs, (std::vector<std::string> { "G:2" }));
    EXPECT_EQ(script->requests.back().message.value_or(""), "Be my neighbour");
    script->finishRequest();
    auto p = take();
    EXPECT_EQ(p.key(), "one");
    EXPECT_EQ(p.code(), 0);
    EXPECT_EQ(p["userID"].asString(), "G:2");
    EXPECT_FALSE(script->hostTakesTouches);

    provider->sendInviteToUsers({ two, three, four }, 2, nullptr, "three");
    // Without invite info the composer gets no message at all, rather than an empty one.
    EXPECT_FALSE(script->requests.back().message);
    script->finishRequest();
    p = take();
    EXPECT_EQ(idsOf(p["userIDs"]), (std::vector<std::string> { "G:2", "G:3", "G:4" }));
    EXPECT_TRUE(two->invited && three->invited && four->invited);

    provider->sendInviteFreeformWithCommunicationType(2, "zoe@c.tw", nullptr, "free");
    EXPECT_EQ(script->requests.back().emailAddresses, (std::vector<std::string> { "zoe@c.tw" }));
    // Cancelling returns 0, but the composer is already open, so its answer is still posted when
    // it finishes.
    EXPECT_EQ(provider->cancelOperationWithKey("free"), 0);
    script->finishRequest();
    p = take();
    EXPECT_EQ(p.name, KIVProviderNotification::kSendFreeformInviteComplete);
    EXPECT_EQ(p["address"].asString(), "zoe@c.tw");
    // Three requests shared one host view, and each composer was dismissed once.
    EXPECT_EQ(script->hostViews, 1);
    EXPECT_EQ(script->dismissals, 3);
}

// The composer adds 0x80 and photos add 0x8000 to the base 0x4805, so both together give 0xC885. A
// new provider is made for each case, after the script has been set.
TEST_F(GameCenterProvider, CapabilitiesFollowWhatThePlatformOffers)
{
    struct Case {
        bool composer, photos;
        int caps;
    };
    for (const Case& c : { Case { false, false, 0x4805 }, Case { true, false, 0x4885 }, Case { false, true, 0xC805 },
             Case { true, true, 0xC885 } }) {
        script->composer = c.composer;
        script->photosOffered = c.photos;
        EXPECT_EQ(std::make_shared<GCP>()->getInfo()->caps, c.caps) << c.composer << c.photos;
    }
}

} // namespace
} // namespace tessaly::test
