#include "SocialManagerFixture.h"

#include "amf/KeyedDecoder.h"
#include "foundation/UserDefaults.h"
#include "server/vo/GameRulesVO.h"
#include "social/CommunityUserVO.h"
#include "social/NeighborVO.h"
#include "social/network/KIVResult.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using test::SocialManagerFixture;

class SocialManagerTests : public SocialManagerFixture {
protected:
    // A collected friends answer: provider bit -> its users.
    static Notification friendsNote(
        std::vector<std::pair<int, std::vector<std::shared_ptr<KIVUser>>>> networks, std::string key = "7")
    {
        std::vector<Value> objects, keys;
        for (auto& [bit, users] : networks) {
            std::vector<Value> list;
            for (const auto& u : users)
                list.push_back(KIVUser::toValue(u));
            objects.push_back(KIVResult::toValue(
                KIVResult::resultWithProvider(bit, key, Value::array(std::move(list)), Value(KIVResult::kUsersKey))));
            keys.push_back(Value(bit));
        }
        auto collected = std::make_shared<KIVResult>(objects, keys);
        collected->operationKey = key;
        return { KIV::kGetFriendsComplete, nullptr, KIVResult::toValue(collected) };
    }
    static Notification loginNote(std::vector<std::pair<int, int>> answers)
    {
        std::vector<Value> objects, keys;
        for (auto [bit, code] : answers) {
            objects.push_back(KIVResult::toValue(code ? KIVResult::errorResultWithProvider(bit, "1", code, "refused")
                                                      : KIVResult::resultWithProvider(bit, "1", {})));
            keys.push_back(Value(bit));
        }
        return { KIV::kLoginComplete, nullptr, KIVResult::toValue(std::make_shared<KIVResult>(objects, keys)) };
    }
    std::vector<std::string> callsOf(int bit)
    {
        std::vector<std::string> out;
        for (const auto& call : fakes[bit]->calls())
            out.push_back(call.operation
                + (call.operation == "getUsersWithFilter" ? " " + call.arguments["filter"].describe() : ""));
        return out;
    }
};

// Creation logs in to each network the edition offers and the facade approves, or asks a network
// already logged in for its friends and sets its bit; the address book is asked when contacts are on.
TEST_F(SocialManagerTests, CreationLogsInOrAsksFriendsOfTheEditionsNetworks)
{
    struct Case {
        const char* name;
        const char* folder;
        bool lowResolution;
        bool allOn; // every network and contacts switched on
        bool loggedIn;
        std::vector<std::string> facebook, addressBook, openFeint;
        int loginMask;
    };
    const Case cases[] = {
        { "zh_cn/: no Facebook", "zh_cn/", false, false, true, {}, {}, {}, 0 },
        { "zh_tw/, logged in: friends", "zh_tw/", false, false, true, { "getUsersWithFilter 1" }, {}, {}, 1 },
        { "zh_tw/, logged out: login", "zh_tw/", false, false, false, { "loginWithSettings" }, {}, {}, 0 },
        { "low-resolution phone: nothing", "zh_tw/", true, false, true, {}, {}, {}, 0 },
        { "not approved: no login, no friends", "zh_tw/", false, false, false, {}, {}, {}, 0 },
        { "every network on, logged in", "zh_tw/", false, true, true, { "getUsersWithFilter 1" },
            { "getUsersWithFilter 1" }, { "getUsersWithFilter 1" }, 1 | 4 | 8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KIV::install(nullptr);
        fakes.clear();
        addTheFive();
        for (auto& [bit, fake] : fakes) {
            fake->approved = std::string(c.name).rfind("not approved", 0) != 0;
            fake->loggedIn = c.loggedIn;
        }
        rules->applyClientNetworkRule(c.folder, true, c.lowResolution);
        if (c.allOn)
            rules->isFacebookEnable = rules->isOpenFientEnable = rules->isGamecenterEnable = rules->isContactsEnable
                = true;
        game->loginMask = 0;
        m_social->manager().reset();
        manager();
        EXPECT_EQ(callsOf(KIV::kFacebook), c.facebook);
        EXPECT_EQ(callsOf(KIV::kAddressBook), c.addressBook);
        EXPECT_EQ(callsOf(KIV::kOpenFeint), c.openFeint);
        EXPECT_EQ(game->loginMask, c.loginMask);
    }
}

// The logins' settings: Facebook's under bit 1 with the environment's application and the rules'
// switches; OpenFeint's under bit 4 with the rules' credentials.
TEST_F(SocialManagerTests, TheLoginsCarryTheirSettings)
{
    addTheFive();
    rules->FBAlbumName = "花园相册";
    rules->openfeintProductKey = "pk";
    rules->openfeintSecret = "secret-1";
    manager()->logInToFacebook();
    manager()->logInToOpenfeint();
    ASSERT_EQ(fakes[KIV::kFacebook]->calls().size(), 1u);
    EXPECT_EQ(fakes[KIV::kFacebook]->calls()[0].arguments["settings"].describe(),
        Value::dictionary({ { "appID", "fb-app-1" },
                              { "entitlements", Value::array({ Value("publish_stream"), Value("offline_access") }) },
                              { "photoAlbumName", "花园相册" }, { "useRequestsForInvite", Value::integer(1) },
                              { "useWallPostsForInvite", Value::integer(1) } })
            .describe());
    ASSERT_EQ(fakes[KIV::kOpenFeint]->calls().size(), 1u);
    EXPECT_EQ(fakes[KIV::kOpenFeint]->calls()[0].arguments["settings"].describe(),
        Value::dictionary(
            { { "openFeintDashboardOrientation", Value::integer(3) }, { "openFeintEnablePushNotifications", true },
                { "openFeintDisableUserGeneratedContent", false }, { "openFeintAlwaysAskForApprovalInDebug", true },
                { "openFeintDevelopmentMode", Value::integer(0) }, { "openFeintProductKey", "pk" },
                { "openFeintSecret", "secret-1" }, { "openFeintDisplayName", "Tessaly" },
                { "openFeintShortDisplayName", "Tessaly" } })
            .describe());
    EXPECT_FALSE(traced("secret-1")) << "the OpenFeint secret is never logged";
    // Without the publishing and offline switches no entitlement is asked.
    rules->requestPublishStreamAccessInFacebook = rules->requestOfflineAccessInFacebook = false;
    EXPECT_EQ(manager()->facebookLoginSettings()["entitlements"].size(), 0u);
}

// A login answer asks that network's friends, keeps the key and sets the bit; a failed one does
// neither (the network was not logged in).
TEST_F(SocialManagerTests, ALoginResultAsksFriendsUnlessItFailed)
{
    addTheFive();
    auto m = manager();
    m->getKivUserCall = true;
    m->loginComplete(loginNote({ { KIV::kFacebook, 0 }, { KIV::kGameCenter, 3 } }));
    EXPECT_FALSE(m->getKivUserCall);
    EXPECT_EQ(callsOf(KIV::kFacebook), (std::vector<std::string> { "getUsersWithFilter 1" }));
    EXPECT_TRUE(callsOf(KIV::kGameCenter).empty());
    EXPECT_EQ(game->loginMask, 1);
    ASSERT_TRUE(m->operationKey);
    EXPECT_EQ(*m->operationKey, fakes[KIV::kFacebook]->calls()[0].key);
}

// Friends results become social users in the order 1, 8, 4, then the address book; two users or
// more start one app-friend check, each asked user marked; the reply stores the experience.
TEST_F(SocialManagerTests, FriendsResultsBecomeSocialUsersAndAskWhoPlays)
{
    auto m = manager();
    // Muted while another part asks for friends: nothing at all.
    m->getKivUserCall = true;
    m->loadUserData(friendsNote({ { KIV::kFacebook, { networkUser(1, "f1") } } }));
    EXPECT_EQ(count("facebookLogin"), 0);
    EXPECT_FALSE(m->getSocialUsersWithKIV(16));
    m->getKivUserCall = false;

    // One user: no check.
    m->loadUserData(friendsNote({ { KIV::kGameCenter, { networkUser(8, "g1") } } }));
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(count("facebookLogin"), 0);
    EXPECT_EQ(count("SOCIAL_USER_DATA_UPDATED"), 1);

    // A key of a social user's own name lookup is left to that user.
    pool()->addNameLookupKey("lookup-1");
    m->loadUserData(friendsNote({ { KIV::kFacebook, { networkUser(1, "f9"), networkUser(1, "f8") } } }, "lookup-1"));
    EXPECT_EQ(count("SOCIAL_USER_DATA_UPDATED"), 1);

    m->loadUserData(
        friendsNote({ { KIV::kAddressBook, { networkUser(2, "c1") } }, { KIV::kOpenFeint, { networkUser(4, "o1") } },
            { KIV::kFacebook, { networkUser(1, "f1"), networkUser(1, "f2") } } }));
    EXPECT_EQ(m->contactCount(), 1u);
    EXPECT_TRUE(game->contactsUserData.isKeyed());
    EXPECT_EQ(count("facebookLogin"), 1);
    EXPECT_EQ(count("SOCIAL_USER_DATA_UPDATED"), 2);
    std::vector<std::string> ids;
    const auto all = m->getSocialUsersWithKIV(16);
    ASSERT_TRUE(all);
    for (const auto& user : *all)
        ids.push_back(user->user->userID);
    EXPECT_EQ(ids, (std::vector<std::string> { "g1", "f1", "f2", "o1" }));

    ASSERT_EQ(startedNames(), (std::vector<std::string> { "GetAppFriendsAction 10009" }));
    const Value arrays = started[0].parameters["sn_type_to_id_arrays"];
    EXPECT_EQ(arrays["fbm"].describe(), Value::array({ Value("f1"), Value("f2") }).describe());
    EXPECT_EQ(arrays["gamecenter"].describe(), Value::array({ Value("g1") }).describe());
    EXPECT_EQ(arrays["openfeint"].describe(), Value::array({ Value("o1") }).describe());
    for (auto [id, type] : { std::pair { "f1", "fbm" }, std::pair { "g1", "gamecenter" } })
        EXPECT_EQ(pool()->getAppFriendXPForSocialKey(SocialUser::getUniqueSocialKeyFromSocialId(id, type)),
            UserPool::kAppFriendAsked);

    complete(0,
        Value::dictionary({ { "payload",
            Value::dictionary(
                { { "fbm", Value::array({ Value::dictionary({ { "sn_id", "f1" }, { "xp", "1200" } }) }) } }) } }));
    EXPECT_EQ(pool()->getAppFriendXPForSocialKey(SocialUser::getUniqueSocialKeyFromSocialId("f1", "fbm")), 1200);
    EXPECT_EQ(pool()->getAppFriendXPForSocialKey(SocialUser::getUniqueSocialKeyFromSocialId("f2", "fbm")),
        UserPool::kAppFriendAsked);
    EXPECT_EQ(count("UPDATE_SOCIAL_DATA"), 1);
}

// A network friend who is already a neighbour counts as invited at once, its date written.
TEST_F(SocialManagerTests, ANeighbourNotYetInvitedIsMarkedInvited)
{
    FriendModel::sharedInstance()->setNeighborList({ std::make_shared<NeighborVO>(
        KeyedDecoder(Value::dictionary({ { "uid", "20001" }, { "sn_type", "fbm" }, { "sn_id", "f5" } }))) });
    auto m = manager();
    auto user = networkUser(1, "f5");
    m->loadUserData(friendsNote({ { KIV::kFacebook, { user } } }));
    auto stored = (*m->getSocialUsersWithKIV(1))[0];
    EXPECT_TRUE(stored->user->invited);
    EXPECT_TRUE(UserDefaults::standardUserDefaults()->dateForKey("u1_1_f5_date"));
}

// Answers are counted: three in a row give one neighbour reload 5 s after the third reply, and the
// inbox is reloaded when the count is back at 0 while the social popup is closed.
TEST_F(SocialManagerTests, AnswersAreCountedAndReloadTheNeighboursOnce)
{
    auto m = manager();
    m->acceptFriendRequest("41");
    m->ignoreFriendRequest("42");
    m->acceptFriendRequest("43", 10011);
    EXPECT_EQ(m->numPendingRequests(), 3);
    EXPECT_TRUE(m->m_isRequestProccessed);
    EXPECT_EQ(m->currentProcessedRequestId, 43);
    EXPECT_EQ(started[0].parameters["requestId"].asString(), "41");
    complete(0, friendsReply(2, 1));
    advance(3);
    complete(1, friendsReply(2, 0));
    advance(3);
    complete(2, Value::dictionary({ { "action", "accept" } }));
    EXPECT_EQ(m->numPendingRequests(), 0);
    EXPECT_EQ(startedNames(),
        (std::vector<std::string> { "SocialRequestAccept 10004", "SocialRequestIgnore 10005",
            "SocialRequestAccept 10011", "RequestsGetAction 100" }));
    EXPECT_EQ(started[3].parameters.describe(), Value::dictionary({ { "type", "-1" } }).describe());
    advance(4.9);
    EXPECT_EQ(started.size(), 4u);
    advance(0.2);
    ASSERT_EQ(started.size(), 5u);
    EXPECT_EQ(started[4].name + " " + std::to_string(started[4].id), "GetAllFriendsAction 10002");
    EXPECT_FALSE(m->isRefreshScheduled());
    // The accept showed the success popup and stored four lists; the ignore three.
    EXPECT_EQ(std::count_if(popups.begin(), popups.end(), [](auto& p) { return p.rfind("GenericPopUp", 0) == 0; }), 1);
    EXPECT_EQ(FriendModel::sharedInstance()->neighborList().size(), 2u);
    EXPECT_TRUE(FriendModel::sharedInstance()->communityList().empty());
    complete(4, friendsReply(3));
    EXPECT_EQ(FriendModel::sharedInstance()->neighborList().size(), 3u);

    // The inbox badge followed the challenge's answer at once, and follows the inbox reply.
    EXPECT_EQ(host->badgeRefreshes, 1);
    complete(3, Value::dictionary());
    EXPECT_EQ(host->badgeRefreshes, 2);

    // With the social popup open, a count back at 0 asks nothing.
    ViewManager::sharedInstance()->showSocialPopup(Value());
    m->acceptFriendRequest("44");
    complete(5, friendsReply(1));
    EXPECT_EQ(started.size(), 6u);
}

// Failures: the play-ID invite and the inbox reload are not claimed (the data manager shows the
// failure); failed answers give their count back and are claimed; every other failure is claimed
// without effect.
TEST_F(SocialManagerTests, FailuresGiveTheCountBackAndAreClaimed)
{
    struct Case {
        int id;
        bool claimed;
        int countAfter;
    };
    const Case cases[] = { { 2991, false, 1 }, { 10004, true, 0 }, { 10005, true, 0 }, { 10010, true, 0 },
        { 10015, true, 0 }, { 10002, true, 1 }, { 10009, true, 1 }, { 100, false, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto m = manager();
        m->setNumPendingRequests(1);
        EXPECT_EQ(m->executionFailedWithActionId(c.id, Value::dictionary()), c.claimed);
        EXPECT_EQ(m->numPendingRequests(), c.countAfter);
    }
}

// The start-up load: its reply fills the lists and lets the start-up go on; its failure lets the
// start-up go on without neighbours and asks again at the next return to the foreground.
TEST_F(SocialManagerTests, TheStartupFriendsLoadNeverLeavesTheStartupWaiting)
{
    auto m = manager();
    int reports = 0;
    StartupDone report([&] { ++reports; });
    m->initializeAllFriends(report);
    complete(0, friendsReply(2, 3));
    EXPECT_EQ(FriendModel::sharedInstance()->neighborList().size(), 2u);
    EXPECT_EQ(FriendModel::sharedInstance()->communityList().size(), 3u);
    EXPECT_EQ(reports, 1);
    // A late second answer reports nothing more.
    m->executionCompletedWithActionId(started[0].id, friendsReply(2, 3));
    EXPECT_EQ(reports, 1);

    m->initializeAllFriends(report);
    EXPECT_TRUE(failAt(1, Value::dictionary()));
    EXPECT_EQ(reports, 2);
    EXPECT_TRUE(m->friendsReloadOwed());
    EXPECT_TRUE(traced("start-up neighbour load failed"));
    NotificationCenter::defaultCenter().post("userDataUpdatedInEnteringForeground");
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[2].id, 10002);
    EXPECT_FALSE(m->friendsReloadOwed());
    NotificationCenter::defaultCenter().post("userDataUpdatedInEnteringForeground");
    EXPECT_EQ(started.size(), 3u);
}

// Social users by network: 16 all, a missing bit none, before any result none at all; removing
// compares the provider for equality.
TEST_F(SocialManagerTests, SocialUsersAreFilteredAndRemovedByNetwork)
{
    auto m = manager();
    EXPECT_FALSE(m->getSocialUsersWithKIV(16));
    EXPECT_TRUE(m->getUninvitedSocialUsersWithKIV(16).empty());
    auto invited = networkUser(4, "o1");
    m->loadUserData(friendsNote({ { KIV::kFacebook, { networkUser(1, "f1") } }, { KIV::kOpenFeint, { invited } } }));
    (*m->getSocialUsersWithKIV(4))[0]->user->invited = true;
    EXPECT_EQ(m->getSocialUsersWithKIV(16)->size(), 2u);
    EXPECT_EQ(m->getSocialUsersWithKIV(8)->size(), 0u);
    EXPECT_EQ(m->getSocialUsersWithKIV(5)->size(), 2u);
    EXPECT_EQ(m->getUninvitedSocialUsersWithKIV(16).size(), 1u);
    m->removeOldSocialUsers(5);
    EXPECT_EQ(m->socialUserCount(), 2u);
    m->removeOldSocialUsers(1);
    EXPECT_EQ(m->socialUserCount(), 1u);
}

// The first-time social popup: once per run; not with no messages once they were shown. It opens
// by name, so the answers already sent stay counted as they would through showSocialPopup not.
TEST_F(SocialManagerTests, TheFirstTimeSocialPopupOpensOncePerRun)
{
    auto m = manager();
    m->m_isRequestProccessed = true;
    m->launchFirstTimeSocial();
    m->launchFirstTimeSocial();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].rfind("SocialPopUp ", 0), 0u) << popups[0];
    EXPECT_TRUE(ViewManager::sharedInstance()->socialPopUpVisible());
    EXPECT_TRUE(m->m_isRequestProccessed);
    EXPECT_TRUE(UserDefaults::standardUserDefaults()->boolForKey("MESSAGES SHOWN ONCE"));
    game->firstNewspaperLoad = false;
    m->launchFirstTimeSocial();
    EXPECT_EQ(popups.size(), 1u) << "no messages, and they were shown once";
    game->firstNewspaperLoad = false;
    FriendModel::sharedInstance()->setGiftsList({ Value::dictionary() });
    m->launchFirstTimeSocial();
    EXPECT_EQ(popups.size(), 2u);
}

// A neighbour request names its network by its kind, or carries the caller's network ids.
TEST_F(SocialManagerTests, ANeighbourRequestNamesItsNetwork)
{
    auto m = manager();
    m->sendFriendRequest(Value("30001"), 10007);
    m->sendFriendRequest(Value("30002"), 10006);
    m->sendFriendRequest(Value::array(), 10007, Value::dictionary({ { "fbm", Value::array({ Value("f1") }) } }));
    EXPECT_EQ(started[0].parameters["sn_type"].asString(), "community");
    EXPECT_EQ(started[1].parameters["sn_type"].asString(), "facebook");
    EXPECT_TRUE(started[2].parameters["sn_type_ids"].isKeyed());
    complete(0, friendsReply(4, 0));
    EXPECT_EQ(FriendModel::sharedInstance()->neighborList().size(), 4u);
    EXPECT_EQ(popups.size(), 1u);
}

// The managers a social session makes call the actions of the server session it was given, not of
// whichever session is innermost when they act.
TEST_F(SocialManagerTests, TheManagersReachTheServerSessionTheirSessionWasGiven)
{
    m_social.reset();
    SocialSession::Parts parts;
    parts.server = m_serverSession->handle();
    parts.managerHost = host;
    m_social = std::make_unique<SocialSession>(std::move(parts));
    ServerSession inner(ServerSession::Parts { .actions = std::make_shared<ActionManager>() });
    EXPECT_EQ(&m_social->server(), &*m_serverSession);
    EXPECT_EQ(&m_social->socialManager()->server(), &*m_serverSession);
    m_social->socialManager()->sendRequestGetAction();
    m_social->giftManager()->getAllGifts();
    EXPECT_EQ(startedNames(), (std::vector<std::string> { "RequestsGetAction 100", "GetAllGiftsAction 10001" }));
}

} // namespace
} // namespace tessaly
