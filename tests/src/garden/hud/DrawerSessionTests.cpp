// The expansion bought from the drawer in the whole client against the local server: the garden
// the world draws and the player the server keeps agree, after a purchase and after a refusal.

#include "support/GameSession.h"

#include "DemoGameData.h"
#include "DemoStartupReplies.h"
#include "app/links/GardenWorld.h"
#include "isoEngine/World.h"
#include "isoEngine/grid/GridControllerManager.h"
#include "quests/QuestUIManager.h"
#include "server/player/UserModel.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

class DrawerSession : public GameSessionFixture {
protected:
    // The player on an 8 x 8 garden with `entries` in the friends' neighbour list (the player
    // among them).
    void useSmallGarden(int entries)
    {
        auto bootstrap = content::DemoGameData::toFixtureJson(content::DemoGameData::smallGardenBootstrapReply());
        auto friends = content::DemoGameData::toFixtureJson(content::DemoStartupReplies::friendsReplyWith(entries));
        ASSERT_TRUE(bootstrap && friends);
        ASSERT_TRUE(server().writeReply("bootstrap.load", *bootstrap));
        ASSERT_TRUE(server().writeReply("friends.getAllFriends", *friends));
    }
    Json lastDrawerState()
    {
        Json last;
        std::istringstream lines(session().output());
        for (std::string line; std::getline(lines, line);) {
            auto parsed = Json::parse(line, nullptr, false);
            if (parsed.is_object() && parsed.contains("drawer"))
                last = parsed["drawer"];
        }
        return last;
    }
    static std::pair<int, int> grid()
    {
        World* world = GardenWorld::shared();
        GridControllerManager* cells = world ? world->gridControllerManager() : nullptr;
        return cells ? std::pair { cells->width(), cells->height() } : std::pair { 0, 0 };
    }
    // Whether the server's player owns a placed piece of this definition.
    bool serverOwns(const std::string& did)
    {
        auto state = server().playerState();
        EXPECT_TRUE(state.ok());
        return state.ok() && (*state)["museum_decorations"].dump().find("\"" + did + "\"") != std::string::npos;
    }
    void openExpansionTabAndBuy()
    {
        auto outcome = session().runScript("start\n"
                                           "wait notification system_ready\nclose-start-popups\n"
                                           "advance 2\n"
                                           "drawer-open 32\n"
                                           "advance 1\n"
                                           "state drawer\n"
                                           "drawer-tile 0 buy\n"
                                           "wait view id:GenericPopUp within 20\n"
                                           "advance 1\n"
                                           "state drawer\n");
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    }
};

TEST_F(DrawerSession, TheSmallGardenBuysTheNextSizeAndClientAndServerAgree)
{
    useSmallGarden(7);
    openExpansionTabAndBuy();
    EXPECT_EQ(grid(), (std::pair { 9, 9 }));
    EXPECT_TRUE(serverOwns("1501"));
    const Json drawer = lastDrawerState();
    ASSERT_EQ(drawer["rows"].size(), 1u) << drawer.dump();
    EXPECT_EQ(drawer["rows"][0]["did"], "1502");
    EXPECT_EQ(UserModel::shared()->ingameCash(), 0);
}

TEST_F(DrawerSession, ARefusedExpansionChangesNeitherSide)
{
    // The 9 x 9 garden needs three neighbours. The client counts the list's entries, the server
    // leaves the player out: three here, two there.
    useSmallGarden(3);
    openExpansionTabAndBuy();
    EXPECT_EQ(grid(), (std::pair { 8, 8 }));
    EXPECT_FALSE(serverOwns("1501"));
    const Json drawer = lastDrawerState();
    ASSERT_EQ(drawer["rows"].size(), 1u) << drawer.dump();
    EXPECT_EQ(drawer["rows"][0]["did"], "1501");
    EXPECT_EQ(drawer["rows"][0]["buyShown"], true);
    EXPECT_EQ(UserModel::shared()->ingameCash(), 5000);
}

// The drawer hides the quests' tap-me banners while it is open; closing it with either of its own
// buttons, 返回 or 编辑花园, brings them back.
TEST_F(DrawerSession, TheDrawersOwnButtonsBringTheQuestBannersBack)
{
    auto outcome = session().runScript("start\nwait notification system_ready\nclose-start-popups\nadvance 2\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    auto quests = QuestUIManager::sharedInstance();
    // 编辑花园 last: it leaves the garden in edit mode.
    for (const char* button : { "id:drawer.back", "id:drawer.edit" }) {
        SCOPED_TRACE(button);
        outcome = session().runScript("tap id:bottomHud.buildButton\nadvance 1\nwait view id:drawer.back within 5\n");
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
        EXPECT_FALSE(quests->tapMeBannerShouldShow);
        outcome = session().runScript(std::string("tap ") + button + "\nadvance 1\n");
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
        EXPECT_TRUE(quests->tapMeBannerShouldShow);
    }
}

} // namespace
} // namespace tessaly::test
