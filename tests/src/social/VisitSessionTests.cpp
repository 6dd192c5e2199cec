// The requests inbox, a challenge and a neighbour visit in the whole client against the local
// server.
#include "support/GameSession.h"

#include "foundation/StringUtils.h"
#include "garden/hud/ISOBottomHudController.h"
#include "server/player/UserModel.h"
#include "server/vo/MuseumDecorationVO.h"
#include "shell/ViewManager.h"
#include "social/FriendModel.h"
#include "social/NeighborVO.h"
#include "social/SocialManager.h"
#include "social/VisitPopups.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tessaly::test {
namespace {

// Runs scripts against the client and reads the server's own records, so a test can compare what
// the player sees with what the server keeps.
class VisitSession : public GameSessionFixture {
protected:
    // A command with no log counts as zero calls.
    std::size_t calls(std::string_view command)
    {
        auto logged = server().requestsFor(command);
        return logged ? logged->size() : 0;
    }
    // A failed assertion leaves only this helper, and the calling test goes on with its next line.
    // The message carries the session's output to show how far the script got.
    void run(const std::string& script)
    {
        auto outcome = session().runScript(script);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    }
    // The record may hold a number as JSON text or as a JSON number, and both are brought to plain
    // digits first. Text is taken with get because dump would keep its quotes. Without a player
    // state the result is -1.
    std::int64_t serverUser(const char* key)
    {
        auto player = server().playerState();
        return player ? longLongValueOf(
                   Value(std::string((*player)["user"][key].is_string() ? (*player)["user"][key].get<std::string>()
                                                                        : (*player)["user"][key].dump())))
                      : -1;
    }
};

TEST_F(VisitSession, TheInboxAnswersReachTheServer)
{
    run("start\nwait notification system_ready\nclose-start-popups\nadvance 2\n");
    auto friends = FriendModel::sharedInstance();
    ASSERT_EQ(friends->pendingUserRequestInboxVOList().size(), 2u);
    ASSERT_EQ(friends->giftsList().size(), 3u);
    ASSERT_EQ(friends->challengeList().size(), 1u);
    // Taken before the first answer, so the later checks are differences and do not depend on the
    // demo's totals.
    const std::size_t neighbours = friends->neighborList().size();
    const std::int64_t goggles = serverUser("goggles");
    // The bottom bar's badge counts what still waits, after each answer and after each reload.
    auto bar = ISOBottomHudController::getSharedInstance();
    const int waiting = friends->getMessagesCount();
    ASSERT_EQ(bar->numMessagesLabel->text(), std::to_string(waiting));
    const auto badgeShows = [&](int count) {
        EXPECT_EQ(friends->getMessagesCount(), count);
        EXPECT_FALSE(bar->numMessagesLabel->isHidden());
        EXPECT_EQ(bar->numMessagesLabel->text(), std::to_string(count));
    };

    run("inbox answer 10010 0\nwait state inbox.pending 0 within 20\n");
    badgeShows(waiting - 1);
    // These seconds leave time for a reload. If the answered request came back with it, the count
    // would rise again.
    run("advance 6\n");
    badgeShows(waiting - 1);
    EXPECT_EQ(friends->neighborList().size(), neighbours + 1) << "the accepted sender is a neighbour";

    // Answering 10012 with 2 brings goggles, while the inventory test answers it with 0 and gets a
    // building.
    run("inbox answer 10012 2\nwait state inbox.pending 0 within 20\n");
    badgeShows(waiting - 2);
    run("advance 6\n");
    badgeShows(waiting - 2);
    EXPECT_EQ(serverUser("goggles"), goggles + 1) << "bootstrap.load answers this record";

    // The scene opens with its story dialogue, which waits for the player.
    run("inbox answer 10011 0\nwait state inbox.pending 0 within 20\ndialogue close within 20\nadvance 1\n");
    EXPECT_TRUE(friends->challengeList().empty());
    EXPECT_GE(calls("start_scene.start"), 1u) << "the challenged mission's scene starts";
    EXPECT_EQ(friends->getMessagesCount(), waiting - 3);
}

// The demo's first gift, the pavilion 1201, goes into the inventory with the record the server
// keeps for it.
TEST_F(VisitSession, AnAcceptedBuildingGiftIsInTheInventory)
{
    run("start\nwait notification system_ready\nclose-start-popups\nadvance 2\n");
    auto friends = FriendModel::sharedInstance();
    ASSERT_FALSE(friends->giftsList().empty());
    // Pins which gift comes first, as the rest of the test expects the building 1201 from it.
    ASSERT_EQ(longLongValueOf(friends->giftsList()[0]["request_id"]), 711);
    auto user = UserModel::shared();
    // Counted before the gift is accepted, because the player may already have stored pieces of
    // this kind.
    const std::size_t stored = user->getInventoryDataWithDid(Value("1201")).size();

    run("inbox answer 10012 0\nwait state inbox.pending 0 within 20\nadvance 1\n");
    const auto pieces = user->getInventoryDataWithDid(Value("1201"));
    ASSERT_EQ(pieces.size(), stored + 1);
    auto player = server().playerState();
    ASSERT_TRUE(player);
    std::set<std::int64_t> kept;
    // Reads a field that may be a number or text, so 1201 matches in either form. The word
    // template is needed because the JSON type is a parameter of this generic lambda.
    auto number = [](const auto& json) {
        return json.is_number() ? json.template get<std::int64_t>()
                                : longLongValueOf(Value(json.is_string() ? json.template get<std::string>() : ""));
    };
    // Gathers the mdid of each 1201 piece on the server. Entries without a did are passed over
    // before the field is read.
    for (const auto& piece : (*player)["user_inventory"])
        if (piece.contains("did") && number(piece["did"]) == 1201)
            kept.insert(number(piece["mdid"]));
    // Each piece the client shows must carry an id the server also has. An id made up by the
    // client would fail here even though the count is right.
    for (const auto& piece : pieces)
        EXPECT_TRUE(kept.count(piece->mdid)) << "the server keeps piece " << piece->mdid;
}

// The visit's reward leaves the experience a number on the server, so a new launch shows the
// level and the experience the visit left, and the drawer what that level unlocks.
TEST_F(VisitSession, AVisitsRewardKeepsTheLevelAtTheNextLaunch)
{
    run("start\nwait notification system_ready\nclose-start-popups\nadvance 2\n");
    run("visit 10002 2\nwait state visit.ownership 60002 within 20\nadvance 0.5\n"
        "expect state visit.rewardPopup true\ntap visitReward.ok\nadvance 0.5\n");
    auto user = UserModel::shared();
    // Experience and level are copied as plain numbers, so they can be compared after this session
    // has ended.
    const std::int32_t xp = user->xp();
    const std::int32_t level = user->level();
    auto kept = server().playerState();
    ASSERT_TRUE(kept);
    // The type matters as well as the value: experience kept as text would fail here even with the
    // right digits.
    ASSERT_TRUE((*kept)["user"]["xp"].is_number()) << (*kept)["user"]["xp"].dump();
    EXPECT_EQ((*kept)["user"]["xp"].get<std::int64_t>(), xp);

    // The first session ends before the second starts. The new one is given the same server, so
    // whatever the visit left there is what it loads.
    endSession();
    GameSession again(sessionOptions(), &server());
    ASSERT_TRUE(again.boot().ok());
    ASSERT_TRUE(again.runToReady());
    // The model is fetched again instead of using the pointer taken in the first session.
    EXPECT_EQ(UserModel::shared()->xp(), xp);
    EXPECT_EQ(UserModel::shared()->level(), level);
}

TEST_F(VisitSession, AVisitBuildsTheNeighboursGardenAndHomeTheOwn)
{
    run("start\nwait notification system_ready\nclose-start-popups\nadvance 2\n");
    auto user = UserModel::shared();
    // Both visits are measured from this value: 5 more after the first and still 5, not 10, after
    // the second.
    const std::int64_t xp = serverUser("xp");
    auto neighbour = FriendModel::sharedInstance()->getNeighborByUserId("10002");
    ASSERT_TRUE(neighbour);
    ASSERT_EQ(neighbour->garden_name.value_or(""), "竹林小筑");

    run("visit 10002 2\nwait state visit.ownership 60002 within 20\nadvance 0.5\n");
    // Exactly one load since the start, so the launch itself did not ask for a garden this way and
    // the visit asked once.
    EXPECT_EQ(calls("museum.load"), 1u);
    EXPECT_FALSE(user->neighborMuseumDecorations.empty());
    EXPECT_EQ(serverUser("xp"), xp + 5) << "the first visit of the day is rewarded";
    // The reward reads as Chinese: the thanks once, no Latin comma, no doubled or stray spaces.
    auto* reward = dynamic_cast<RewardVisitNeighbourPopUp*>(
        ViewManager::sharedInstance()->isPopupVisible(RewardVisitNeighbourPopUp::kClassName));
    // The cast gives null both when no such popup is visible and when it has another type, so this
    // stops the test before the labels are read.
    ASSERT_NE(reward, nullptr);
    std::string words;
    // The bar after each text keeps the three labels apart, so words in the wrong label also fail
    // the comparison below.
    for (const auto& label : { reward->titleText, reward->smallTitleText, reward->messageText }) {
        const std::string text = label->text();
        EXPECT_EQ(text.find(','), std::string::npos) << text;
        EXPECT_EQ(text.find(' '), std::string::npos) << text;
        words += text + "|";
    }
    EXPECT_EQ(words, "竹林小筑|送你一份拜訪獎勵|感謝你的拜訪！|") << "the traditional edition's words";
    run("expect state visit.rewardPopup true\ntap visitReward.ok\nadvance 0.5\nvisit like\nadvance 1\n"
        "expect state visit.banner.likes 6\n");

    // Home through the bottom bar's back button, answered by the social manager.
    run("tap bottomHud.backButton\nwait state visit.ownership 60001 within 20\nadvance 1\n");
    run("visit 10002 2\nwait state visit.ownership 60002 within 20\nadvance 0.5\n");
    EXPECT_EQ(serverUser("xp"), xp + 5) << "a second visit the same day brings nothing";
    // The like given on the first visit has lasted: the button is gone and the count is still 6.
    run("expect state visit.rewardPopup false\nexpect state visit.banner.likeButton false\n"
        "expect state visit.banner.likes 6\n");

    // The social popup the visit came from is put away before the bar's back button.
    run("tap socialDone\nadvance 0.5\nvisit home\nwait state visit.ownership 60001 within 20\nadvance 1\n");
    auto player = server().playerState();
    ASSERT_TRUE(player);
    // A multiset ignores order but keeps duplicates. If home built one piece twice, a plain set
    // would still look equal.
    std::multiset<std::string> own, served;
    // With no decorations loaded the loop runs over an empty list, and the comparison below then
    // fails if the server has pieces.
    for (const auto& piece : user->museumDecorations().value_or(UserModel::DecorationList {}))
        own.insert(std::to_string(piece->mdid));
    // Ids are compared as text. Dumping a number gives the same digits as to_string, while dumping
    // text would add quotes and never match.
    for (const auto& piece : (*player)["museum_decorations"])
        served.insert(piece["mdid"].is_string() ? piece["mdid"].get<std::string>() : piece["mdid"].dump());
    EXPECT_EQ(own, served) << "home shows the player's garden as the server keeps it";
}

} // namespace
} // namespace tessaly::test
