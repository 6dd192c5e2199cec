// Likes and the neighbours' leaderboard in the whole client against the local server.
#include "support/GameSession.h"

#include "hog/scene/HOGManager.h"
#include "server/vo/BaseUserVO.h"
#include "shell/ViewManager.h"
#include "social/FriendLeaderBoardViewController.h"
#include "social/FriendModel.h"
#include "social/LeaderBoardViewController.h"
#include "social/NeighborVO.h"
#include "social/SocialManager.h"
#include "social/SocialPopUp.h"
#include "social/VisitFriendsGardenController.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaly::test {
namespace {

class LeaderboardSession : public GameSessionFixture {
protected:
    void run(const std::string& script)
    {
        auto outcome = session().runScript(script);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    }
    std::size_t calls(std::string_view command)
    {
        auto logged = server().requestsFor(command);
        return logged ? logged->size() : 0;
    }
    // The neighbours' board of the open leaderboard tab: uid and likes, in order.
    std::vector<std::string> friendsBoard()
    {
        auto popup = std::dynamic_pointer_cast<SocialPopUp>(
            ViewManager::sharedInstance()->getPopupIfOpen(SocialPopUp::kClassName));
        std::vector<std::string> rows;
        if (!popup || !popup->leaderBoardController || !popup->leaderBoardController->friendLeaderBoard)
            return rows;
        for (const auto& entry : popup->leaderBoardController->friendLeaderBoard->tilesData)
            rows.push_back(entry->userId.value_or("") + " " + std::to_string(entry->garden_liking_score));
        return rows;
    }
};

// A like on a neighbour's garden: the banner shows the server's figure, a second visit offers no
// like, and the neighbours' board shows the new likes once the friends are asked again.
TEST_F(LeaderboardSession, ALikeReachesTheBannerAndTheBoard)
{
    run("start\nwait notification system_ready\nclose-start-popups\nadvance 2\n");
    run("force-social open 16\nadvance 1\n");
    EXPECT_EQ(friendsBoard(), (std::vector<std::string> { "10003 12", "10001 7", "10002 5", "10004 0" }));
    run("advance 1\n");
    ViewManager::sharedInstance()->closePopup(SocialPopUp::kClassName);
    // The board's first-opening message is answered as a player does.
    run("popup-button main\nadvance 0.5\n");

    run("visit 10002\nwait state visit.ownership 60002 within 20\nadvance 0.5\n"
        "expect state visit.banner.likeButton true\nexpect state visit.banner.likes 5\n");
    // The banner says the likes in one word before and after the player's like.
    auto wordOf = [] {
        auto banner = SocialManager::sharedInstance()->visitFriendsGardenController();
        const std::string text = banner ? banner->likes->text() : std::string();
        return text.substr(0, text.rfind(' '));
    };
    const std::string before = wordOf();
    run("tap visitReward.ok\nadvance 0.5\nvisit like\nadvance 1\nexpect state visit.banner.likes 6\nexpect state "
        "visit.banner.likeButton false\n");
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(wordOf(), before);
    EXPECT_EQ(calls("user.likedAGarden"), 1u);
    // The scene coordinator's hide reaches the banner through the game's wiring.
    run("expect state visit.banner.exclamation.shown true\nexpect state visit.banner.exclamation.hopping true\n");
    HOGManager::sharedInstance()->hideBlitzExclamation();
    run("expect state visit.banner.exclamation.shown false\nexpect state visit.banner.exclamation.hopping false\n");
    run("visit home\nwait state visit.ownership 60001 within 20\nadvance 1\n");
    run("visit 10002\nwait state visit.ownership 60002 within 20\nadvance 0.5\n"
        "expect state visit.banner.likeButton false\nexpect state visit.banner.likesShown true\n"
        "expect state visit.banner.likes 6\n");
    run("visit home\nwait state visit.ownership 60001 within 20\nadvance 1\n");

    const std::size_t asked = calls("friends.getAllFriends");
    SocialManager::sharedInstance()->updateMessageCounter();
    run("advance 2\n");
    EXPECT_GT(calls("friends.getAllFriends"), asked);
    run("force-social open 16\nadvance 1\n");
    EXPECT_EQ(friendsBoard(), (std::vector<std::string> { "10003 12", "10001 7", "10002 6", "10004 0" }));
}

} // namespace
} // namespace tessaly::test
