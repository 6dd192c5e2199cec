// The social round of a new player's first session, in this process against the local server on
// the manual clock: after the start popups, a visit of a neighbour's garden (the visit popup, then
// the banner), a like, the way home, a gift to two neighbours and the answer to a pending neighbour
// request. After each step the client's neighbours, gift stamps, likes and balances equal what the
// server keeps, read through its control endpoint; every game-server command from "system_ready"
// on is compared with expected_social_requests.json (--rewrite-expected writes it anew).
#include "NewPlayerRun.h"

#include "server/player/UserModel.h"
#include "social/FriendModel.h"
#include "social/GiftManager.h"
#include "social/NeighborVO.h"
#include "support/GameSession.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tessaly::test::newplayer {
namespace {

constexpr const char* kNeighbour = "10002";
constexpr const char* kSecondNeighbour = "10003";

std::string idOf(const Json& value)
{
    return value.is_string() ? value.get<std::string>() : value.dump();
}

class SocialRound : public MarkedSessionFixture {
protected:
    GameSessionOptions sessionOptions() const override
    {
        GameSessionOptions options;
        // The run closes them itself, after the mark at "system_ready".
        options.closeStartPopups = false;
        return options;
    }

    void play(const std::string& lines)
    {
        ScriptOutcome outcome = session().runScript(lines);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << server().serverOutput();
    }

    // The last line "state" printed.
    Json lastStateLine()
    {
        std::string out = session().output();
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return Json::parse(out.substr(out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1), nullptr, false);
    }

    Json serverSocial()
    {
        auto social = server().socialState();
        return social && social->is_object() ? *social : Json::object();
    }

    // The likes the server counts for a neighbour's garden: its own score and one a visitor.
    long long serverLikes(const Json& social, const std::string& uid)
    {
        const Json& garden = social["gardens"].value(uid, Json::object());
        const long long base = numberOf(garden.value("user", Json::object()).value("garden_liking_score", Json(0)));
        return base + static_cast<long long>(social["likes"].value(uid, Json::array()).size());
    }

    // The client's and the server's neighbours, gift stamps, likes and balances, after `step`;
    // `onVisit`: in a neighbour's garden, whose banner shows its likes.
    void expectClientEqualsServer(const std::string& step, bool onVisit = false)
    {
        SCOPED_TRACE("after " + step);
        auto player = server().playerState();
        ASSERT_TRUE(player && player->is_object());
        const Json& user = (*player)["user"];
        auto model = UserModel::shared();
        EXPECT_EQ(model->ingameCash(), numberOf(user["ingame_cash"])) << "silver";
        EXPECT_EQ(model->realCash(), numberOf(user["real_cash"])) << "gold";
        EXPECT_EQ(model->xp(), numberOf(user["xp"])) << "experience";
        EXPECT_EQ(model->goggles(), numberOf(user["goggles"])) << "goggles";

        const Json social = serverSocial();
        std::set<std::string> clientNeighbours, serverNeighbours;
        for (const auto& neighbour : FriendModel::sharedInstance()->neighborList())
            if (neighbour && neighbour->userId)
                clientNeighbours.insert(*neighbour->userId);
        for (const Json& neighbour : social.value("neighbours", Json::array()))
            serverNeighbours.insert(idOf(neighbour.value("uid", Json(""))));
        EXPECT_EQ(clientNeighbours, serverNeighbours) << "neighbours";

        // Stamped today: every neighbour the server recorded a gift for, and no other.
        std::set<std::string> stamped, gifted;
        if (auto stamps = GiftStamps::load(); stamps && stamps->isKeyed())
            for (const std::string& uid : stamps->entries().keys())
                stamped.insert(uid);
        for (const Json& gift : social.value("giftsSent", Json::array()))
            gifted.insert(idOf(gift.value("uid", Json(""))));
        EXPECT_EQ(stamped, gifted) << "gift stamps";

        // Likes: the visited garden's banner, while a visit shows one.
        if (!onVisit)
            return;
        const auto visited = FriendModel::sharedInstance()->activeFriendUserId();
        ASSERT_TRUE(visited && !visited->empty()) << "no visited neighbour";
        ASSERT_NO_FATAL_FAILURE(play("state visit\n"));
        const Json state = lastStateLine();
        ASSERT_TRUE(state.is_object() && state["visit"].contains("banner")) << "no visit banner";
        EXPECT_EQ(numberOf(state["visit"]["banner"]["likes"]), serverLikes(social, *visited)) << "likes";
    }
};

TEST_F(SocialRound, AVisitALikeAGiftAndAnInboxAnswerLeaveClientAndServerEqual)
{
    auto launched = session().runToReady();
    ASSERT_TRUE(launched) << launched.error();
    ASSERT_TRUE(m_ready->isSet()) << "no \"system_ready\" reached the mark";
    ASSERT_NO_FATAL_FAILURE(play("close-start-popups\nadvance 2\n"));
    expectClientEqualsServer("the start popups");
    const Json before = serverSocial();
    const long long likesBefore = serverLikes(before, kNeighbour);
    const long long xpBefore = UserModel::shared()->xp();

    // The visit: its popup, then the neighbour's garden under the banner.
    ASSERT_NO_FATAL_FAILURE(play(std::string("visit ") + kNeighbour
        + "\nwait state visit.ownership 60002 within 20\nadvance 0.5\nexpect state visit.rewardPopup true\n"
          "tap visitReward.ok\nadvance 0.5\nexpect state visit.banner.likeButton true\n"));
    EXPECT_GT(UserModel::shared()->xp(), xpBefore) << "the day's first visit is rewarded";
    expectClientEqualsServer("the visit", true);

    ASSERT_NO_FATAL_FAILURE(play("visit like\nadvance 1\nexpect state visit.banner.likeButton false\n"));
    EXPECT_EQ(serverLikes(serverSocial(), kNeighbour), likesBefore + 1);
    expectClientEqualsServer("the like", true);

    ASSERT_NO_FATAL_FAILURE(play("visit home\nwait state visit.ownership 60001 within 20\nadvance 1\n"));
    expectClientEqualsServer("the way home");

    // A gift to two neighbours from the social popup's gift tab.
    ASSERT_NO_FATAL_FAILURE(play(
        std::string("tap id:bottomHud.socialButton\nwait view SocialPopUp within 10\nadvance 1\nsocial "
                    "tab 8\nwait state gifts.open true within 20\nadvance 1\n")
        + "gifts pick 1\ngifts neighbour " + kNeighbour + "\ngifts neighbour " + kSecondNeighbour
        + "\nwait state gifts.sendEnabled true within 5\ngifts send\nadvance 0.5\ntap id:giftSentOk\nadvance 0.5\n"));
    EXPECT_EQ(serverSocial().value("giftsSent", Json::array()).size(), 2u);
    expectClientEqualsServer("the gift");

    // The first pending neighbour request accepted: its sender becomes a neighbour on both sides.
    const std::size_t neighbours = FriendModel::sharedInstance()->neighborList().size();
    ASSERT_NO_FATAL_FAILURE(play("inbox answer 10010 0\nwait state inbox.pending 0 within 20\nadvance 6\n"));
    EXPECT_EQ(FriendModel::sharedInstance()->neighborList().size(), neighbours + 1);
    expectClientEqualsServer("the inbox answer");
    // The neighbours' records the answer brought carry the like the server counted.
    auto liked = FriendModel::sharedInstance()->getNeighborByUserId(kNeighbour);
    ASSERT_TRUE(liked);
    EXPECT_EQ(liked->garden_liking_score, serverLikes(serverSocial(), kNeighbour));

    EXPECT_TRUE(noUnknownCommands(server()));
    bool rewritten = false;
    EXPECT_TRUE(matchesExpectedLog(
        runFolder() / "expected_social_requests.json", gameCommandsAfter(server(), m_ready->seq()), rewritten));
    if (rewritten)
        GTEST_SKIP() << "wrote expected_social_requests.json";
}

} // namespace
} // namespace tessaly::test::newplayer
