// The social manager in the whole client against the local server.
#include "support/GameSession.h"

#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "foundation/UserDefaults.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/UserModel.h"
#include "server/vo/GameRulesVO.h"
#include "shell/SharedNames.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "social/CommunityUserVO.h"
#include "social/FriendModel.h"
#include "social/GameCenterInviteController.h"
#include "social/ISocialStartup.h"
#include "social/InviteViewController.h"
#include "social/NeighborVO.h"
#include "social/SocialManager.h"
#include "social/SocialPopUp.h"
#include "social/SocialUser.h"
#include "social/network/KIVUser.h"
#include "ui/Label.h"
#include "ui/TextField.h"
#include "ui/Window.h"
#include "window/WindowHost.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

class SocialManagerSession : public GameSessionFixture {
protected:
    std::size_t calls(std::string_view command)
    {
        auto logged = server().requestsFor(command);
        return logged ? logged->size() : 0;
    }
    void ready()
    {
        auto outcome = session().runScript("start\nwait notification system_ready\nclose-start-popups\nadvance 2\n");
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    }
    void run(const std::string& script)
    {
        auto outcome = session().runScript(script);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    }
    // The demo's friends reply with three incoming neighbour requests.
    Status threeIncomingRequests()
    {
        std::ifstream in(DevServerProcess::demoContentFolder() / "replies" / "friends.getAllFriends.json");
        Json friends = Json::parse(in, nullptr, false);
        if (!friends.is_object())
            return Status::failure("no demo friends.getAllFriends");
        Json& incoming = friends["payload"]["nonNeighbors"]["pending"]["in"]["list"];
        if (!incoming.is_array() || incoming.empty())
            return Status::failure("the demo friends reply has no incoming request");
        const Json first = incoming[0];
        incoming = Json::array();
        for (int i = 0; i < 3; ++i) {
            Json request = first;
            request["req_id"] = 601 + i;
            request["uid"] = std::to_string(30011 + i);
            request["play_id"] = "TS" + std::to_string(30011 + i);
            incoming.push_back(request);
        }
        return server().writeReply("friends.getAllFriends", friends.dump());
    }
};

// The start-up's friends phase is the manager's: its load fills the friend model from the server.
// The Game Center stand-in a run can put in place is a player with several friends: logged in by
// a tap on its page of the invite tab (where the rules offer that page), the page lists them all,
// through the facade and the manager.
TEST_F(SocialManagerSession, TheGameCenterStandInsPageListsSeveralPeople)
{
    run("social-provider 8 out\n");
    ready();
    auto game = ModelManager::getModelManagerInstance()->getModelAs<GameModel>(GameModel::kClassName);
    ASSERT_TRUE(game && game->gameRules);
    game->gameRules->isGamecenterEnable = true;
    run("tap id:bottomHud.socialButton\nwait view GameCenterInvite within 10\nadvance 1\n"
        "tap gameCenterInvite.login\nadvance 2\n");
    auto popup = std::dynamic_pointer_cast<SocialPopUp>(
        ViewManager::sharedInstance()->getPopupIfOpen(SocialPopUp::kClassName));
    ASSERT_TRUE(popup && popup->inviteViewController);
    auto page = popup->inviteViewController->gameCenterInviteController;
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isLoggedInShown());
    std::multiset<std::string> shown;
    for (const auto& person : page->shownFriends())
        if (person && person->user)
            shown.insert(person->user->firstName);
    EXPECT_EQ(shown, (std::multiset<std::string> { "竹影", "石泉", "云雀", "松风" }));
}

TEST_F(SocialManagerSession, TheStartupLoadsTheNeighboursThroughTheManager)
{
    ready();
    EXPECT_EQ(
        ISocialStartup::sharedInstance().get(), static_cast<ISocialStartup*>(SocialManager::sharedInstance().get()));
    EXPECT_EQ(calls("friends.getAllFriends"), 1u);
    EXPECT_FALSE(FriendModel::sharedInstance()->neighborList().empty());
    EXPECT_FALSE(FriendModel::sharedInstance()->communityList().empty());
}

// Three answers in a row: the server's lists change, the inbox is asked once, and the neighbours
// are reloaded once, 5 s after the last reply.
TEST_F(SocialManagerSession, ThreeAnswersGiveOneNeighbourReload)
{
    ASSERT_TRUE(threeIncomingRequests());
    ready();
    const std::size_t neighbours = FriendModel::sharedInstance()->neighborList().size();
    ASSERT_EQ(FriendModel::sharedInstance()->inPendingUserList().size(), 3u);
    auto manager = SocialManager::sharedInstance();
    manager->acceptFriendRequest("601");
    manager->ignoreFriendRequest("602");
    manager->acceptFriendRequest("603");
    run("wait state social.manager.pendingAnswers 0 within 20\nadvance 4.5\n");
    EXPECT_EQ(calls("friends.getAllFriends"), 1u);
    EXPECT_EQ(calls("requests.get"), 2u) << "the start-up's and the one when the count came back to 0";
    run("advance 1\nwait state social.manager.lists.pendingIn 0 within 20\n");
    EXPECT_EQ(calls("friends.getAllFriends"), 2u);
    EXPECT_EQ(FriendModel::sharedInstance()->neighborList().size(), neighbours + 2);
    run("advance 10\n");
    EXPECT_EQ(calls("friends.getAllFriends"), 2u);
}

// An inbox reload the server refuses shows the server's message, whether the manager asked (the
// reload after the social popup closes) or the messages tab did.
TEST_F(SocialManagerSession, AFailedInboxReloadShowsTheFailurePopup)
{
    ready();
    struct Case {
        const char* name;
        std::function<void()> reload;
    };
    const Case cases[] = {
        { "the manager's reload", [] { SocialManager::sharedInstance()->sendRequestGetAction(); } },
        { "the messages tab", [this] { run("force-social open 1\n"); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server()
                        .addFault(Json { { "kind", "errorVO" }, { "command", "requests.get" }, { "times", 1 },
                            { "message", "收件箱暂时打不开" } })
                        .ok());
        const std::size_t before = calls("requests.get");
        c.reload();
        run("advance 2\n");
        EXPECT_EQ(calls("requests.get"), before + 1);
        auto popup
            = std::dynamic_pointer_cast<GenericPopUp>(ViewManager::sharedInstance()->getPopupIfOpen("GenericPopUp"));
        ASSERT_NE(popup, nullptr) << session().output();
        EXPECT_EQ(popup->messageText->text(), "收件箱暂时打不开");
        popup->close();
        ViewManager::sharedInstance()->closePopup(names::kSocialPopUp);
        run("advance 1\n");
    }
}

// The Facebook mapping calls against the local server: the player's Facebook account joins the
// user's further networks; the friends who play become the Facebook friends and the manager counts
// Facebook as connected.
TEST_F(SocialManagerSession, TheFacebookMappingCallsConnectFacebook)
{
    ready();
    auto manager = SocialManager::sharedInstance();
    ASSERT_FALSE(manager->isFacebookConnected);
    auto community = FriendModel::sharedInstance()->communityList();
    ASSERT_FALSE(community.empty());
    const std::string playing = community[0]->sn_id.value_or("");
    ASSERT_FALSE(playing.empty());

    manager->mapUserRequest("fb-777");
    run("advance 1\n");
    auto state = server().playerState();
    ASSERT_TRUE(state);
    EXPECT_NE((*state)["user"]["secondary_networks"].dump().find("fb-777"), std::string::npos);
    EXPECT_FALSE(manager->isFacebookConnected) << "the account alone connects nothing";

    int updates = 0;
    auto token = NotificationCenter::defaultCenter().observe(
        SocialManager::kUpdateSocialData, nullptr, [&](const Notification&) { ++updates; });
    manager->mapSecondaryRequest(Value::array({ Value(playing), Value("not-a-player") }));
    run("advance 1\n");
    EXPECT_TRUE(manager->isFacebookConnected);
    ASSERT_EQ(FriendModel::sharedInstance()->facebookFriendsList().size(), 1u);
    EXPECT_EQ(stringValueOf(FriendModel::sharedInstance()->facebookFriendsList()[0]["sn_id"]), playing);
    EXPECT_GE(updates, 1);
    EXPECT_EQ(calls("user.getAppFriendsOnSecondarySN"), 1u);
}

// A play ID another player holds is refused; a free one is stored and comes back with the player.
TEST_F(SocialManagerSession, ATakenPlayIdIsRefusedAndANewOneKept)
{
    ready();
    const std::string taken = FriendModel::sharedInstance()->communityList().at(0)->playId.value_or("");
    ASSERT_FALSE(taken.empty());
    run("force-social popup ChangePlayIDPopup\nadvance 0.3\nsocial type " + taken
        + "\ntap playId.submit\nwait gone ChangePlayIDPopup within 20\nwait view GenericPopUp within 20\n"
          "advance 0.5\ntap button1\nadvance 0.5\n");
    EXPECT_NE(UserModel::shared()->playID(), taken);
    auto refusals = server().requestsFor("user.setPlayID");
    ASSERT_TRUE(refusals);
    EXPECT_EQ(refusals->size(), 1u);
    run("force-social popup ChangePlayIDPopup\nadvance 0.3\nsocial type Lotus88\ntap playId.submit\n"
        "wait state social.manager.playID Lotus88 within 20\n");
    auto player = server().playerState();
    ASSERT_TRUE(player) << player.error();
    EXPECT_EQ((*player)["user"]["play_id"], "Lotus88") << "bootstrap.load answers this record";
}

// An invitation by play ID typed in the invite tab and sent by one tap on its add button: each
// refusal says its own reason (the player's own ID, an ID nobody holds, a neighbour's) in the
// edition's words, and a community player's ID is sent and answered.
struct PlayIdAnswers {
    const char* edition;
    const char* own;
    const char* unknown;
    const char* neighbour;
    const char* sent;
};

void PrintTo(const PlayIdAnswers& c, std::ostream* os)
{
    *os << c.edition;
}

class PlayIdInviteSession : public SocialManagerSession, public ::testing::WithParamInterface<PlayIdAnswers> {
protected:
    GameSessionOptions sessionOptions() const override
    {
        GameSessionOptions options;
        options.edition = GetParam().edition;
        return options;
    }
};

TEST_P(PlayIdInviteSession, EachRefusalSaysItsOwnReason)
{
    const PlayIdAnswers& answers = GetParam();
    ready();
    std::string neighbour;
    for (const auto& record : FriendModel::sharedInstance()->neighborList())
        if (record && record->playId && !record->playId->empty() && neighbour.empty())
            neighbour = *record->playId;
    ASSERT_FALSE(neighbour.empty()) << "the demo has a neighbour with a play ID";
    const std::string community = FriendModel::sharedInstance()->communityList().at(0)->playId.value_or("");
    ASSERT_FALSE(community.empty());
    run("force-social popup ChangePlayIDPopup\nadvance 0.3\nsocial type Lotus88\ntap playId.submit\n"
        "wait state social.manager.playID Lotus88 within 20\nwait view GenericPopUp within 20\nadvance 0.5\n"
        "tap button1\nadvance 1\n");
    struct Case {
        std::string typed;
        const char* shown;
    };
    const Case cases[] = {
        { "lotus88", answers.own },
        { "NOBODY77", answers.unknown },
        { neighbour, answers.neighbour },
        { community, answers.sent },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::size_t before = calls("requests.sendWithPlayId");
        run("tap id:bottomHud.socialButton\nwait view SocialPopUp within 10\nadvance 1\nsocial tab 4\nadvance 2\n"
            "tap id:freeInvites.field\nadvance 0.5\nsocial type "
            + c.typed + "\nadvance 0.2\ntap id:freeInvites.add\nadvance 2\n");
        EXPECT_EQ(calls("requests.sendWithPlayId"), before + 1) << "one tap on the add button sends";
        auto popup
            = std::dynamic_pointer_cast<GenericPopUp>(ViewManager::sharedInstance()->getPopupIfOpen("GenericPopUp"));
        ASSERT_NE(popup, nullptr) << session().output();
        EXPECT_EQ(popup->messageText->text(), c.shown);
        popup->close();
        ViewManager::sharedInstance()->closePopup(names::kSocialPopUp);
        run("advance 1\n");
    }
}

// A finger rests a moment on the add button after typing (a mouse's click takes a tenth of a
// second): the first press sends the invitation, the field's editing ends with it.
TEST_F(SocialManagerSession, TheFirstPressOnAddAfterTypingSends)
{
    ready();
    const std::string community = FriendModel::sharedInstance()->communityList().at(0)->playId.value_or("");
    ASSERT_FALSE(community.empty());
    run("tap id:bottomHud.socialButton\nwait view SocialPopUp within 10\nadvance 1\nsocial tab 4\nadvance 2\n"
        "tap id:freeInvites.field\nadvance 0.5\nsocial type "
        + community + "\nadvance 0.2\n");
    const std::size_t before = calls("requests.sendWithPlayId");
    Window& window = session().host().window();
    View* add = window.viewWithAccessibilityIdentifier("freeInvites.add");
    ASSERT_NE(add, nullptr);
    const Point at = add->convertPointTo(add->bounds().center(), nullptr);
    ASSERT_EQ(window.hitTest(at), add) << "the add button is under the finger";
    window.touchDown(1, at);
    run("advance 0.12\n");
    window.touchUp(1, at);
    run("advance 2\n");
    EXPECT_EQ(calls("requests.sendWithPlayId"), before + 1) << "the first press sends";
    EXPECT_EQ(TextField::currentEditor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Editions, PlayIdInviteSession,
    ::testing::Values(PlayIdAnswers { "zh_cn", "这是你自己的游戏编号。", "找不到这个游戏编号的玩家。",
                          "你们已经是邻居了。", "邻居请求已发送！" },
        PlayIdAnswers { "zh_tw", "這是你自己的遊戲編號。", "找不到這個遊戲編號的玩家。", "你們已經是鄰居了。",
            "鄰居請求已送出！" }),
    [](const auto& info) { return std::string(info.param.edition); });

// The window's free invites: ten are answered and counted, the eleventh is refused by the server.
TEST_F(SocialManagerSession, TheEleventhFreeInviteOfAWindowIsRefused)
{
    ready();
    const std::string playId = FriendModel::sharedInstance()->communityList().at(0)->playId.value_or("");
    auto manager = SocialManager::sharedInstance();
    for (int i = 0; i < 11; ++i) {
        manager->sendInviteRequestwithPlayid(playId);
        run("advance 0.5\n");
    }
    run("wait state social.manager.DailyInviteCount 10 within 20\nadvance 1\n");
    EXPECT_EQ(calls("requests.sendWithPlayId"), 11u);
    EXPECT_EQ(UserDefaults::standardUserDefaults()->integerForKey(SocialManager::kDailyInviteCount), 10);
}

} // namespace
} // namespace tessaly::test
