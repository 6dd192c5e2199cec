#include "SocialManagerFixture.h"

#include "amf/KeyedDecoder.h"
#include "foundation/DeviceInfo.h"
#include "foundation/UserDefaults.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/IncentiveVO.h"
#include "social/CommunityUserVO.h"
#include "social/network/KIVInviteInfo.h"
#include "social/network/KIVPostInfo.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using test::SocialManagerFixture;

class SocialInviteTests : public SocialManagerFixture {
protected:
    void SetUp() override
    {
        addTheFive();
        for (auto& [bit, fake] : fakes)
            fake->script("sendInviteToUsers", Answer::never());
    }
};

// An invitation counts for 48 hours; a user marked not invited reads back as not invited.
TEST_F(SocialInviteTests, AnInvitationLastsFortyEightHours)
{
    auto m = manager();
    auto user = networkUser(1, "f1");
    EXPECT_EQ(m->getInviteDataKey(*user), "u1_1_f1_date");
    struct Case {
        const char* name;
        double age;
        bool invited;
    };
    const Case cases[] = { { "47 h", 47 * 3600.0, true }, { "48 h", 48 * 3600.0, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user->invited = true;
        m->setUserInviteData(*user);
        advance(c.age);
        EXPECT_EQ(m->getAndUpdateUserInviteData(*user), c.invited);
        EXPECT_EQ(user->invited, c.invited);
    }
    user->invited = false;
    m->setUserInviteData(*user);
    EXPECT_FALSE(m->getAndUpdateUserInviteData(*user));
    EXPECT_LT(*UserDefaults::standardUserDefaults()->dateForKey("u1_1_f1_date"), 0);
}

// An invitation the facade started is queued for the server and remembered; the address book's
// goes out without either; one no network could send records nothing.
TEST_F(SocialInviteTests, OnlyAStartedInvitationIsQueuedAndRemembered)
{
    auto m = manager();
    auto facebook = networkUser(1, "f1");
    auto contact = networkUser(2, "c1");
    auto stranger = networkUser(64, "x1");
    EXPECT_TRUE(m->sendSocialInvite(facebook));
    EXPECT_TRUE(m->sendSocialInvite(contact));
    EXPECT_FALSE(m->sendSocialInvite(stranger));
    ASSERT_EQ(m->requestList().size(), 1u);
    EXPECT_EQ(m->requestList()[0]->user->userID, "f1");
    auto defaults = UserDefaults::standardUserDefaults();
    EXPECT_TRUE(defaults->dateForKey("u1_1_f1_date"));
    EXPECT_FALSE(defaults->dateForKey("u1_2_c1_date"));
    EXPECT_FALSE(defaults->dateForKey("u1_64_x1_date"));
    EXPECT_TRUE(facebook->invited);
    EXPECT_FALSE(stranger->invited);
    const auto& call = fakes[KIV::kFacebook]->calls().back();
    EXPECT_EQ(call.operation, "sendInviteToUsers");
    EXPECT_EQ(call.arguments["type"].asInt(), 2);
}

// Invitations within one 5 s period reach the server as one request by network; the timer stops at
// the next tick with nothing queued and starts again with the next invitation.
TEST_F(SocialInviteTests, InvitationsAreBatchedEveryFiveSeconds)
{
    auto m = manager();
    m->sendSocialInvite(networkUser(1, "f1"));
    advance(1);
    // Game Center invites through its own screen, which queues the request itself.
    m->addInviteRequestToList(SocialUser::initWithKIVuser(networkUser(8, "g1")));
    advance(1);
    m->sendSocialInvite(networkUser(1, "f2"));
    EXPECT_TRUE(started.empty());
    advance(3.1);
    ASSERT_EQ(startedNames(), (std::vector<std::string> { "SocialRequestSend 10008" }));
    EXPECT_EQ(started[0].parameters.describe(),
        Value::dictionary({ { "ids", Value::array() },
                              { "sn_type_ids",
                                  Value::dictionary({ { "fbm", Value::array({ Value("f1"), Value("f2") }) },
                                      { "gamecenter", Value::array({ Value("g1") }) } }) } })
            .describe());
    EXPECT_TRUE(m->requestList().empty());
    EXPECT_TRUE(m->isInviteTimerRunning());
    advance(5);
    EXPECT_FALSE(m->isInviteTimerRunning());
    EXPECT_EQ(started.size(), 1u);
    m->sendSocialInvite(networkUser(4, "o1"));
    EXPECT_TRUE(m->isInviteTimerRunning());
    advance(5.1);
    EXPECT_EQ(started.size(), 2u);
}

// A batch stays with the manager until the server answers it: a refused one goes out again with
// the next batch, a taken one is dropped.
TEST_F(SocialInviteTests, AFailedBatchGoesOutAgainWithTheNext)
{
    auto m = manager();
    m->sendSocialInvite(networkUser(1, "f1"));
    advance(5.1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(m->requestsInFlight().size(), 1u) << "kept until the server answers";
    m->sendSocialInvite(networkUser(1, "f2"));
    EXPECT_TRUE(failAt(0, Value::dictionary()));
    EXPECT_TRUE(m->requestsInFlight().empty());
    ASSERT_EQ(m->requestList().size(), 2u);
    EXPECT_EQ(m->requestList()[0]->user->userID, "f1");
    EXPECT_TRUE(m->isInviteTimerRunning());
    advance(5);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].parameters["sn_type_ids"].describe(),
        Value::dictionary({ { "fbm", Value::array({ Value("f1"), Value("f2") }) } }).describe());
    complete(1, Value::dictionary());
    EXPECT_TRUE(m->requestsInFlight().empty());
    EXPECT_TRUE(m->requestList().empty());
    advance(10);
    EXPECT_EQ(started.size(), 2u) << "nothing is sent twice once taken";
}

// Whom the player invited is on the disk as soon as it changes, not only at the next background.
TEST_F(SocialInviteTests, AnInvitationIsWrittenAtOnce)
{
    auto m = manager();
    m->sendSocialInvite(networkUser(1, "f1"));
    UserDefaults fromDisk(UserDefaults::standardUserDefaults()->file());
    EXPECT_TRUE(fromDisk.dateForKey("u1_1_f1_date"));
}

// The invitation's text by network: Facebook's link post, the e-mail's HTML body with the level and
// mission, and with both the e-mail's fields over the Facebook ones, picture and link kept.
TEST_F(SocialInviteTests, TheInvitationTextFollowsTheNetworks)
{
    rules->genericFacebookWallpostImageURL = "img/wallpost.png";
    rules->linkBodyInviteViral = "来玩吧";
    rules->linkTitleFacebook = "Tessaly";
    rules->appstoreLinkUrl = "http://store/app";
    rules->emailSubject = "邀请";
    rules->emailContent = "I am level %level% on %mission%, %level%!";
    struct Case {
        int mask;
        const char* subject;
        const char* body;
        const char* image;
        const char* link;
    };
    const Case cases[] = {
        { 1, "", "来玩吧", "http://cdn/img/wallpost.png", "http://store/app" },
        { 2, "邀请", "<html><body>I am level 1 on .title, 1!</body></html>", "", "" },
        { 3, "邀请", "<html><body>I am level 1 on .title, 1!</body></html>", "http://cdn/img/wallpost.png",
            "http://store/app" },
        { 4, "Let's play Tessaly Mobile!", "来玩吧", "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        auto info = SocialManager::getInviteInfo(*m_serverSession, c.mask);
        ASSERT_TRUE(info && info->postInfo);
        EXPECT_EQ(info->postInfo->subject, c.subject);
        EXPECT_EQ(info->postInfo->body, c.body);
        EXPECT_EQ(info->postInfo->imageURL, c.image);
        EXPECT_EQ(info->postInfo->linkURL, c.link);
        EXPECT_EQ(info->imageMimeType, "image/png");
        EXPECT_EQ(info->imageName, "MyGarden");
        EXPECT_TRUE(info->imageData);
    }
}

// The reward line: an amount and the reward's icon, laid out by event group; none without amount.
TEST_F(SocialInviteTests, TheRewardLineShowsTheAmountAndIcon)
{
    auto incentive = [](const char* event, int type, int amount) {
        auto vo = std::make_shared<IncentiveVO>();
        vo->event_name = event;
        vo->reward_type = type;
        vo->reward_amount = amount;
        return vo;
    };
    rules->updateGameRulesWithIncentive(
        { incentive("invite_email", 2, 5), incentive("join_fb", 1, 100), incentive("send_invite_fb", 0, 0) });
    EXPECT_FALSE(SocialManager::getInviteIncentiveText(*m_serverSession, "send_invite_fb"));
    EXPECT_FALSE(SocialManager::getInviteIncentiveText(*m_serverSession, "unknown"));
    struct Case {
        const char* event;
        double labelWidth;
        const char* icon;
        bool white;
    };
    const Case cases[] = { { "invite_email", 70, "icon_gold.png", false }, { "join_fb", 90, "icon_silver.png", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        auto line = SocialManager::getInviteIncentiveText(*m_serverSession, c.event);
        ASSERT_TRUE(line);
        ASSERT_EQ(line->subviews().size(), 3u);
        auto label = std::dynamic_pointer_cast<Label>(line->subviews()[0]);
        auto icon = std::dynamic_pointer_cast<ImageView>(line->subviews()[2]);
        ASSERT_TRUE(label && icon);
        EXPECT_EQ(label->frame().size.width, c.labelWidth);
        EXPECT_EQ(icon->frame().origin.x, c.labelWidth);
        EXPECT_EQ(icon->accessibilityIdentifier(), c.icon);
        EXPECT_EQ(label->textColor().red, c.white ? 1.0 : 0.0);
        const bool pad = DeviceInfo::current()->isPad();
        EXPECT_EQ(label->font().size(), c.white && !pad ? 16.0 : 14.0) << "the phone's join line is larger";
    }
}

TEST_F(SocialInviteTests, ProvidersHaveTheServersNames)
{
    EXPECT_EQ(SocialManager::getProviderString(1), "fbm");
    EXPECT_EQ(SocialManager::getProviderString(2), "iphone");
    EXPECT_EQ(SocialManager::getProviderString(4), "openfeint");
    EXPECT_EQ(SocialManager::getProviderString(8), "gamecenter");
}

// A play-ID invite: the answer counts it, removes the invited player from the community (case
// ignored) and refreshes the free invites; a refusal removes without counting and is not claimed.
TEST_F(SocialInviteTests, APlayIdInviteCountsAndLeavesTheCommunity)
{
    auto member = [](const char* uid, const char* playId) {
        return std::make_shared<CommunityUserVO>(
            KeyedDecoder(Value::dictionary({ { "uid", uid }, { "play_id", playId } })));
    };
    auto friends = FriendModel::sharedInstance();
    friends->setCommunityList({ member("1", "ts10001"), member("2", "ts10002"), member("3", "ts10003") });
    auto m = manager();
    m->sendInviteRequestwithPlayid("TS10002");
    ASSERT_EQ(startedNames(), (std::vector<std::string> { "SocialRequestSendWithPlayID 2991" }));
    EXPECT_EQ(started[0].parameters["playId"].asString(), "TS10002");
    complete(0, Value::dictionary({ { "playid", "TS10002" } }));
    EXPECT_EQ(UserDefaults::standardUserDefaults()->integerForKey("DailyInviteCount"), 1);
    ASSERT_EQ(friends->communityList().size(), 2u);
    EXPECT_EQ(friends->communityList()[1]->playId, "ts10003");
    EXPECT_EQ(count("UpdateFreeInvite"), 1);

    m->sendInviteRequestwithPlayid("ts10003");
    EXPECT_FALSE(failAt(1, Value::dictionary({ { "playid", "ts10003" } })));
    EXPECT_EQ(UserDefaults::standardUserDefaults()->integerForKey("DailyInviteCount"), 1);
    EXPECT_EQ(friends->communityList().size(), 1u);
    EXPECT_EQ(count("UpdateFreeInvite"), 2);
}

} // namespace
} // namespace tessaly
