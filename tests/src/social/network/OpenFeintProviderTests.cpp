/*
 * Runs the OpenFeint provider against a scripted client. Each request carries an operation key;
 * the client's answer is matched to the waiting key and posted as a provider notification, which
 * the tests remove with take(). The script decides which client answers are held back, fail or are
 * refused, and records the calls that reached the client. Most tests log in first, because the
 * current user and the friends come from the login.
 */
#include "ProviderFixture.h"

#include "foundation/UserDefaults.h"
#include "services/fakes/FakeOpenFeintClient.h"
#include "social/network/KIVInviteInfo.h"
#include "social/network/KIVOpenFeintProvider.h"
#include "social/network/KIVPostInfo.h"
#include "social/network/KIVProviderInfo.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using OFP = KIVOpenFeintProvider;

// The product key and the secret have distinctive texts so that the login test can search the
// trace for them.
Value openFeintSettings()
{
    return Value::dictionary({ { "openFeintProductKey", Value("product-key-123") },
        { "openFeintSecret", Value("secret-456") }, { "openFeintDisplayName", Value("Tessaly") },
        { "openFeintDashboardOrientation", Value(3) }, { "openFeintEnablePushNotifications", Value(true) } });
}

class OpenFeintProvider : public ProviderFixture {
protected:
    // The fake client must be installed before the provider is made. The script gives user 42, who
    // is the one logged in, two friends.
    OpenFeintProvider()
    {
        previous = FakeOpenFeintClient::install(script);
        script->friends["42"] = { { "7", "Mei Lin" }, { "8", "Hao Chen" } };
        provider = std::make_shared<OFP>();
    }
    // The provider goes first, while the fake client's factory is still in place; then the factory
    // found at the start is put back for later tests.
    ~OpenFeintProvider() override
    {
        provider.reset();
        OpenFeintClient::installFactory(previous);
    }
    // Runs four passes without moving the clock, since one answer can start a step that needs
    // another pass. Timed work is not triggered.
    void settle()
    {
        for (int i = 0; i < 4; ++i)
            advance(0);
    }
    // Leaves the provider logged in with the login's answer taken and the call list empty, so a
    // test sees only the calls it causes itself.
    void logIn()
    {
        provider->loginWithSettings(openFeintSettings(), "login");
        settle();
        ASSERT_EQ(take().key(), "login");
        script->calls.clear();
    }
    // Gets the user through a real lookup and takes its answer, so that no extra notification is
    // left for the test.
    std::shared_ptr<KIVUser> ofUser(const std::string& id)
    {
        provider->getUserByID(id, "lookup");
        settle();
        return KIVUser::from(take()["user"]);
    }

    std::shared_ptr<FakeOpenFeintClient::Script> script = std::make_shared<FakeOpenFeintClient::Script>();
    OpenFeintClient::Factory previous;
    std::shared_ptr<OFP> provider;
};

TEST_F(OpenFeintProvider, LoginWaitsForTheDefinitionAndTheFriendsInEitherOrder)
{
    EXPECT_EQ(provider->getInfo()->caps, 0xCA87);
    for (bool definitionFirst : { true, false }) {
        SCOPED_TRACE(definitionFirst);
        // A fresh provider: the definition of an earlier login stays.
        script->held = { "friends", "definition" };
        // Offline at the start, since a client that is already online answers the login inside the
        // call and would skip the wait tested here.
        script->online = false;
        provider = std::make_shared<OFP>();
        provider->loginWithSettings(openFeintSettings(), "login");
        settle();
        EXPECT_TRUE(posted.empty());
        // One half alone must not complete the login. Both orders are tried because either the
        // definition or the friends can arrive last.
        script->release(definitionFirst ? "definition" : "friends");
        EXPECT_TRUE(posted.empty());
        script->release(definitionFirst ? "friends" : "definition");
        auto p = take();
        EXPECT_EQ(p.name, KIVProviderNotification::kLoginComplete);
        EXPECT_EQ(p.key(), "login");
        EXPECT_EQ(p.code(), 0);
        EXPECT_EQ(p.result->count(), 0u);
        EXPECT_EQ(provider->numberOfUsers(), 2); // the login's own fetch was never answered
        EXPECT_EQ(provider->currentUser()->userID, "42");
    }
    // One start for each round of the loop, as each made its own provider.
    ASSERT_EQ(script->starts.size(), 2u);
    EXPECT_EQ(script->starts[0].productKey, "product-key-123");
    EXPECT_EQ(script->starts[0].settings["openFeintDashboardOrientation"].asInt(), 3);
    // The trace may mention the login but never the values of the product key or the secret.
    for (const char* secret : { "product-key-123", "secret-456" })
        for (const auto& line : TraceLogger::shared().ringLines())
            EXPECT_EQ(line.find(secret), std::string::npos) << line;

    // Online already: answered inside the call.
    provider->loginWithSettings(openFeintSettings(), "again");
    EXPECT_EQ(take().key(), "again");
}

TEST_F(OpenFeintProvider, ALoginThatCannotCompleteIsAnsweredFive)
{
    // One half of the login fails in each case while the other loads; the message tells which one
    // it was.
    struct Case {
        const char* name;
        bool definitionLoads;
        bool friendsLoad;
        const char* message;
    };
    for (const Case& c : { Case { "definition", false, true, OFP::kDefinitionFailedMessage },
             Case { "friends", true, false, OFP::kFriendsFailedMessage } }) {
        SCOPED_TRACE(c.name);
        // Ends the login state of the round before, and the next line discards whatever the logout
        // posted.
        provider->logoutUsingOperationKey("out");
        posted.clear();
        script->definitionLoads = c.definitionLoads;
        // An empty friend list still counts as loaded. Only a user without any entry makes the
        // fetch fail.
        if (c.friendsLoad)
            script->friends["42"] = {};
        else
            script->friends.erase("42");
        provider->loginWithSettings(openFeintSettings(), "login");
        settle();
        auto p = take();
        EXPECT_EQ(p.code(), 5);
        EXPECT_EQ(p.key(), "login");
        // The provider puts the message in quotation marks, so they are part of the expected text.
        EXPECT_EQ(p.error(), std::string("\"") + c.message + "\"");
    }
}

TEST_F(OpenFeintProvider, KeysWaitInOrderPerOperationAndNamesSplitAtTheEnds)
{
    logIn();
    script->users = { { "9", { "9", "A B C" } }, { "10", { "10", "A" } } };
    // Both lookups are for the same user, so their keys queue under one operation. The first
    // answer takes "first", the next takes "second".
    provider->getUserByID("9", "first");
    provider->getUserByID("9", "second");
    settle();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].key(), "first");
    EXPECT_EQ(posted[1].key(), "second");
    posted.clear();
    struct Case {
        const char* id;
        const char* first;
        const char* last;
    };
    // The first word becomes the first name and the last word the last name: "A B C" gives A and
    // C, dropping B, and a single "A" leaves the last name empty.
    for (const Case& c : { Case { "9", "A", "C" }, Case { "10", "A", "" }, Case { "7", "Mei", "Lin" } }) {
        auto user = ofUser(c.id);
        ASSERT_TRUE(user) << c.id;
        EXPECT_EQ(user->firstName, c.first);
        EXPECT_EQ(user->lastName, c.last);
        EXPECT_EQ(user->associatedProvider, 4);
    }
    // A failed lookup names nobody and stays unanswered.
    provider->getUserByID("404", "lost");
    settle();
    EXPECT_TRUE(posted.empty());

    // Answered inside the call from the friends loaded at login, so the client is not asked for
    // them again.
    provider->getUsersWithFilter(1, nullptr, "friends");
    EXPECT_EQ(idsOf(take()["users"]), (std::vector<std::string> { "7", "8" }));
    EXPECT_TRUE(script->calls.empty() || script->calls.back() != "getFriends 42");
}

TEST_F(OpenFeintProvider, OnlyNotificationsOfCategoriesTwoToSixAreShown)
{
    std::vector<int> shown;
    // The range runs past both ends, so that 1, 7 and 8 are seen to be refused.
    for (int category = 1; category <= 8; ++category)
        if (OFP::isNotificationAllowed(category))
            shown.push_back(category);
    EXPECT_EQ(shown, (std::vector<int> { 2, 3, 4, 5, 6 }));
}

TEST_F(OpenFeintProvider, ALogoutInTheDashboardTearsDownAfterItCloses)
{
    auto defaults = UserDefaults::standardUserDefaults();
    // One setting that the teardown has to remove and one of another network that it must leave
    // alone.
    defaults->setString("x", "OpenFeintUserOptions");
    defaults->setString("kept", "GameCenterUserID");
    logIn();
    provider->setMainUIVisible(true, "show");
    settle();
    EXPECT_EQ(take().key(), "show");
    EXPECT_TRUE(provider->isMainUIVisible());

    script->logOutInDashboard();
    auto p = take();
    EXPECT_EQ(p.name, KIVProviderNotification::kLogoutComplete);
    // The player logged out in the dashboard and no call asked for it, so the notification has no
    // key.
    EXPECT_EQ(p.key(), "<none>");
    provider->setMainUIVisible(false, "hide");
    settle();
    EXPECT_EQ(take().key(), "hide");
    // The teardown waits about 0.2 seconds after the dashboard closes. At 0.19 the client still
    // runs and the setting is there; at 0.21 both are gone. The passes in settle() add no time.
    advance(0.19);
    EXPECT_EQ(std::count(script->calls.begin(), script->calls.end(), "shutdown"), 0);
    EXPECT_TRUE(defaults->contains("OpenFeintUserOptions"));
    advance(0.02);
    EXPECT_EQ(std::count(script->calls.begin(), script->calls.end(), "shutdown"), 1);
    EXPECT_FALSE(defaults->contains("OpenFeintUserOptions"));
    EXPECT_TRUE(defaults->contains("GameCenterUserID"));
    EXPECT_EQ(provider->numberOfUsers(), 0);

    // The client starts again after the teardown.
    logIn();
    // Answered inside the call, unlike the teardown above, which follows a delay.
    provider->logoutUsingOperationKey("out");
    EXPECT_EQ(take().key(), "out");
    EXPECT_FALSE(provider->isLoggedIn());
}

TEST_F(OpenFeintProvider, OneInviteeIsAnsweredUnmarkedAndSeveralMarked)
{
    logIn();
    auto mei = ofUser("7"), hao = ofUser("8");
    auto info = std::make_shared<KIVInviteInfo>();
    info->postInfo = std::make_shared<KIVPostInfo>();
    info->postInfo->body = "Visit my garden";
    // A single invitee comes back as "userID" and is not marked as invited; the call for several
    // answers with the list "userIDs" and marks each user.
    provider->sendInviteToUser(mei, 2, info, "one");
    settle();
    auto p = take();
    EXPECT_EQ(p["userID"].asString(), "7");
    EXPECT_FALSE(mei->invited);
    provider->sendInviteToUsers({ mei, hao }, 2, nullptr, "two");
    settle();
    p = take();
    EXPECT_EQ(idsOf(p["userIDs"]), (std::vector<std::string> { "7", "8" }));
    EXPECT_TRUE(mei->invited && hao->invited);
    // The brackets hold the body of the post, or a dash when no invite info was given.
    EXPECT_EQ(script->calls[script->calls.size() - 2], "sendInvite primary [Visit my garden] 7");
    EXPECT_EQ(script->calls.back(), "sendInvite primary [-] 7,8");
    // Makes the next invitation fail.
    script->invitations = { false };
    provider->sendInviteToUser(hao, 2, nullptr, "failing");
    settle();
    p = take();
    EXPECT_EQ(p.code(), 5);
    EXPECT_EQ(p.error(), "\"OpenFeint failed to send invite\"");
    // The failure has already answered this key, so there is nothing left to cancel and the
    // provider returns 4.
    EXPECT_EQ(provider->cancelOperationWithKey("failing"), 4);
}

TEST_F(OpenFeintProvider, ARefusedPhotoTakesItsKeyAlong)
{
    logIn();
    auto mei = ofUser("7");
    script->refusedPictures = { "7" };
    provider->getUserPhoto(mei, "refused");
    // No settle() here: the client refuses the request at once, so the answer with code 4 comes
    // inside the call.
    auto p = take();
    EXPECT_EQ(p.code(), 4);
    EXPECT_EQ(p.error(), std::string("\"") + OFP::kInvalidHandleMessage + "\"");
    // If the key stayed in the queue for user 7, the next photo would be answered as "refused" and
    // not as "loaded".
    EXPECT_FALSE(provider->getOperationKeyFromOperationId("7_GetUserPhoto"));

    script->refusedPictures.clear();
    script->pictures["7"] = { 0x89, 'P', 'N', 'G' };
    provider->getUserPhoto(mei, "loaded");
    settle();
    p = take();
    EXPECT_EQ(p.key(), "loaded");
    EXPECT_EQ(p["imgData"].asBytes().size(), 4u);
    script->calls.clear();
    // The picture was kept from the request before, so the answer comes inside the call and the
    // client sees no request.
    provider->getUserPhoto(mei, "remembered");
    EXPECT_EQ(take().key(), "remembered");
    EXPECT_TRUE(script->calls.empty());

    // User 8 has no picture in the script. The client accepts the request and fails later, which
    // gives code 5 where a refusal gives 4.
    provider->getUserPhoto(ofUser("8"), "missing");
    settle();
    p = take();
    EXPECT_EQ(p.code(), 5);
    EXPECT_EQ(p.error(), "\"OpenFeint failed to get the user photo\"");
}

} // namespace
} // namespace tessaly::test
