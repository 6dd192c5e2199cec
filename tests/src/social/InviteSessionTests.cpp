// The invite screen in the whole client against the local server and its Facebook stand-in.
#include "support/GameSession.h"

#include "server/actionInterface/ActionManager.h"
#include "server/player/UserModel.h"
#include "social/SocialActions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

class InviteSession : public GameSessionFixture {
protected:
    GameSessionOptions sessionOptions() const override
    {
        GameSessionOptions options;
        options.edition = "zh_tw";
        options.withGL = false;
        return options;
    }
    void run(const std::string& script)
    {
        auto outcome = session().runScript(script);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    }
    std::vector<Json> requests(std::string_view command)
    {
        auto logged = server().requestsFor(command);
        return logged ? *logged : std::vector<Json> {};
    }
};

// A Facebook login on the invite screen asks the first-login question; binding sends the account
// to the server; two friends chosen and sent reach it as one request 5 s later.
TEST_F(InviteSession, AFacebookLoginBindsAndInvitesInOneRequest)
{
    run("start\nwait notification system_ready\nclose-start-popups\nadvance 2\nforce-social popup "
        "InviteViewController\n"
        "wait view FacebookInvite within 10\ntap facebookInvite.login\n"
        "wait view FirstFacebookLoginPopUp within 30\nadvance 0.5\ntap firstLogin.continue\n"
        "wait gone FirstFacebookLoginPopUp within 10\nadvance 1\n");
    auto binds = requests("user.setNetwork");
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_EQ(binds[0]["arguments"], Json::parse(R"(["100001", "fbm"])"));
    const auto checks = requests("user.getAppFriends");
    EXPECT_TRUE(std::any_of(checks.begin(), checks.end(), [](const Json& check) {
        return check["arguments"] == Json::parse(R"([{"fbm": ["100001"]}])");
    })) << "the page asks which game the player's account has";

    run("wait view SocialTile within 30\nadvance 1\nsocial tile 0\nsocial tile 1\ntap facebookInvite.send\n"
        "wait state social.manager.inviteQueue 2 within 10\n");
    EXPECT_TRUE(requests("requests.send").empty());
    run("advance 5.5\n");
    auto sent = requests("requests.send");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["arguments"][1]["fbm"].size() + sent[0]["arguments"][0].size(), 2u);
}

// The e-mail reward: paid per receiver while rewarded invites are left, answered as new totals.
TEST_F(InviteSession, TheInviteRewardIsPaidWhileInvitesAreLeft)
{
    run("start\nwait notification system_ready\nclose-start-popups\nadvance 2\n");
    const auto silver = [] { return UserModel::shared()->ingameCash(); };
    const auto before = silver();
    for (int receivers : { 4, 4, 4 }) {
        ActionManager::sharedInstance()->execute<CollectRewardAction>(12313, {}, { .event = 1, .value = receivers });
        run("advance 2\n");
    }
    auto rewards = requests("user.collectReward");
    ASSERT_EQ(rewards.size(), 3u);
    EXPECT_EQ(rewards[0]["arguments"], Json::parse(R"([1, {"total_receivers": 4}])"));
    EXPECT_EQ(silver() - before, 10 * 50) << "ten rewarded invites of 50 silver";
}

} // namespace
} // namespace tessaly::test
