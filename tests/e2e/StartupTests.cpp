#include "app/GameViewController.h"
#include "app/startup/LoadInitialResources.h"
#include "foundation/RunLoop.h"
#include "server/Backend/ProcessExit.h"
#include "support/GameSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

// The start-up jobs' game-server commands, in the order the phases run them. Those from the
// decorations on go out together (kTogetherFrom), so the server may see them in any order.
const std::vector<std::string> kStartupCommands = {
    "service_meta.get_meta_data",
    "bootstrap.load",
    "museum.get_decorations",
    "stories.get_stories",
    "friends.getAllFriends",
    "newspaper.getNewsPaperData",
    "quest.getAllAvailableQuests",
    "gift.getAllGifts",
    "requests.get",
    "user.getABTestValues",
    "museum.get_materials",
};
constexpr std::size_t kTogetherFrom = 2;

std::vector<std::string> commandsIn(DevServerProcess& server)
{
    std::vector<std::string> out;
    auto log = server.requestLog();
    if (!log)
        return out;
    for (const Json& entry : *log)
        if (entry.contains("command") && entry["command"].is_string())
            out.push_back(entry["command"].get<std::string>());
    return out;
}

std::string joined(const std::vector<std::string>& items)
{
    std::string out;
    for (const auto& item : items)
        out += (out.empty() ? "" : ", ") + item;
    return out;
}

class StartupTest : public GameSessionFixture { };

TEST_F(StartupTest, ReachesSystemReadyWithEveryJobOnceInOrder)
{
    const int reportsBefore = LoadInitialResources::countedReports();
    auto seconds = session().runToReady();
    ASSERT_TRUE(seconds) << seconds.error();
    EXPECT_TRUE(GameViewController::sharedInstance()->isSystemReady());
    EXPECT_FALSE(session().exitStatus());

    // Each start-up command went out exactly once, in the phases' order; those sent together after
    // the ones before them.
    const auto commands = commandsIn(server());
    std::vector<std::string> startup;
    for (const auto& command : commands)
        if (std::find(kStartupCommands.begin(), kStartupCommands.end(), command) != kStartupCommands.end())
            startup.push_back(command);
    ASSERT_EQ(startup.size(), kStartupCommands.size()) << "the server saw: " << joined(commands);
    EXPECT_TRUE(std::equal(kStartupCommands.begin(), kStartupCommands.begin() + kTogetherFrom, startup.begin()))
        << "the server saw: " << joined(commands);
    EXPECT_TRUE(std::is_permutation(
        kStartupCommands.begin() + kTogetherFrom, kStartupCommands.end(), startup.begin() + kTogetherFrom))
        << "the server saw: " << joined(commands);
    // One report per job: 14 waiting phases with upgrades on.
    EXPECT_EQ(
        LoadInitialResources::countedReports() - reportsBefore, (LoadInitialResources::kPhasesWithUpgrades - 1) / 2);

    // The script's own steps say the same.
    ASSERT_TRUE(session().step("server commands " + kStartupCommands[0] + " " + kStartupCommands[1]));
    for (std::size_t i = kTogetherFrom; i < kStartupCommands.size(); ++i)
        ASSERT_TRUE(
            session().step("server commands " + kStartupCommands[kTogetherFrom - 1] + " " + kStartupCommands[i]));
    Status reversed = session().step("server commands bootstrap.load service_meta.get_meta_data");
    EXPECT_NE(reversed.error().find("came before"), std::string::npos) << reversed.error();
    ASSERT_TRUE(session().step("expect state ready true"));
    ASSERT_TRUE(session().step("state ready"));
    EXPECT_NE(session().output().find("\"ready\":true"), std::string::npos) << session().output();
}

TEST_F(StartupTest, AHeldReplyHoldsStartUpUntilItIsReleased)
{
    ASSERT_TRUE(
        server().addFault({ { "kind", "none" }, { "command", "bootstrap.load" }, { "hold", true }, { "times", 1 } }));
    ASSERT_TRUE(session().start());
    // The reply is held: time may pass, start-up stays where it is.
    auto outcome = session().runScript("server held 1 within 20\nadvance 30\nexpect state ready false\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    // No start-up command after the held one (the push registration goes out on its own time).
    std::vector<std::string> startup;
    for (const auto& command : commandsIn(server()))
        if (std::find(kStartupCommands.begin(), kStartupCommands.end(), command) != kStartupCommands.end())
            startup.push_back(command);
    ASSERT_FALSE(startup.empty());
    EXPECT_EQ(startup.back(), "bootstrap.load") << joined(startup);
    outcome = session().runScript("server release\nwait notification system_ready within 300\nclose-start-popups\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_FALSE(session().exitStatus());
}

TEST_F(StartupTest, AServerFailingAfterTheMetaDataEndsInTheConnectionPopup)
{
    // The server fails every call after the meta data, of which the bootstrap's is the first: the
    // start-up steps on as soon as the meta data is in, so the fault is there from the start.
    ASSERT_TRUE(server().addFault({ { "kind", "status" }, { "status", 500 }, { "command", "bootstrap.load" } }));
    ASSERT_TRUE(session().start());

    auto outcome = session().runScript("wait view id:GenericPopUp within 120\n"
                                       "expect view id:genericTitle\n"
                                       "expect state ready false\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    // The first call after the meta data was sent three times: once and twice again.
    auto commands = commandsIn(server());
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "bootstrap.load"), 3) << joined(commands);
    EXPECT_FALSE(session().exitStatus());

    // Dismissing it ends the process with the connection error's status.
    ASSERT_TRUE(session().step("tap id:button1"));
    ASSERT_TRUE(session().exitStatus());
    EXPECT_EQ(*session().exitStatus(), ProcessExit::statusFor(FatalCause::ConnectionError));
    EXPECT_NE(*session().exitStatus(), 0);
}

// The demo player has finished the tutorial and left no scene unfinished: the first screen is the
// newspaper, not the tutorial.
TEST_F(StartupTest, AScriptFileDrivesTheSessionToTheFirstScreen)
{
    const auto script = session().home() / "first-screen.script";
    std::ofstream(script) << "start\n"
                             "wait notification system_ready\nclose-start-popups\n"
                             "advance 1\n"
                             "expect state ready true\n"
                             "expect notification LAUNCH_NEWSPAPER count 1\n"
                             "expect notification TutorialStepNotification count 0\n"
                             "state popups\n";
    auto outcome = session().runScriptFile(script);
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_EQ(session().output().rfind("{\"line\":8,\"popups\":", 0), 0u) << session().output();
}

TEST_F(StartupTest, BackAndForthFromTheBackgroundRefreshesThePlayer)
{
    ASSERT_TRUE(session().runToReady());
    ASSERT_TRUE(server().clearLog());
    auto outcome = session().runScript("background\n"
                                       "advance 60\n"
                                       "foreground\n"
                                       "wait notification userDataUpdatedInEnteringForeground within 30\n"
                                       "memory-warning\n"
                                       "expect state ready true\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    auto refreshes = server().requestsFor("user.getVO");
    ASSERT_TRUE(refreshes);
    EXPECT_EQ(refreshes->size(), 1u);
}

} // namespace
} // namespace tessaly::test
