// What the composition root joins at start beside the start-up phases, each seen working in the
// whole client against the local server: the screens the player model reaches, the rating prompt's
// thresholds from the rules, the local notifications kept from the last run, the low-memory source,
// the render loop's frame interval, the launch ping's address and the developer-only overlay.
#include "app/GameDiagnostics.h"
#include "app/GameViewController.h"
#include "bldManager/BldManager.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "isoEngine/World.h"
#include "server/player/UserModel.h"
#include "services/AppRatingPrompt.h"
#include "services/LocalNotificationStore.h"
#include "shell/ViewManager.h"
#include "support/GameSession.h"
#include "ui/AlertView.h"
#include "ui/Window.h"
#include "window/Application.h"
#include "window/WindowHost.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

class StartupHooks : public GameSessionFixture {
protected:
    void play(const std::string& lines)
    {
        ScriptOutcome outcome = session().runScript(lines);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << server().serverOutput();
    }

    // The demo bootstrap with the rules changed by `change`.
    void changeRules(const std::function<void(Json&)>& change)
    {
        std::ifstream in(DevServerProcess::demoContentFolder() / "replies" / "bootstrap.load.json");
        Json bootstrap = Json::parse(in, nullptr, false);
        ASSERT_FALSE(bootstrap.is_discarded());
        change(bootstrap["dataVO"]["game_rules"]);
        ASSERT_TRUE(server().writeReply("bootstrap.load", bootstrap.dump()).ok());
    }
};

// With the work off the main thread the executable does (the launch ping) and memory warnings from
// 1 MB resident.
class StartupHooksAsTheExecutable : public StartupHooks {
protected:
    GameSessionOptions sessionOptions() const override
    {
        GameSessionOptions options;
        options.backgroundWork = true;
        options.applicationSettings = Value::dictionary({ { "memoryWarningMegabytes", 1 } });
        return options;
    }
};

// A level-up reaches the screens: its popup is queued, and from the rules' level on it counts for
// the rating prompt, whose days and launches are the rules' own.
TEST_F(StartupHooks, ALevelUpShowsItsPopupAndTheRatingPromptFollowsTheRules)
{
    ASSERT_NO_FATAL_FAILURE(changeRules([](Json& rules) {
        rules["rating_unlock_level"] = 1;
        rules["rating_unlock_days"] = 9;
        rules["rating_unlock_launches"] = 4;
    }));
    ASSERT_TRUE(session().runToReady());
    const auto thresholds = AppRatingPrompt::sharedPrompt()->thresholds();
    EXPECT_EQ(thresholds.days, 9);
    EXPECT_EQ(thresholds.launches, 4);

    auto defaults = UserDefaults::standardUserDefaults();
    const auto events = defaults->integerForKey(AppRatingPrompt::kSignificantEventCountKey);
    // The level-up popup's own class comes later; what the view manager is asked to make is seen.
    int levelUpsMade = 0;
    ViewManager::sharedInstance()->registerPopupClass(UserModel::kLevelUpPopup, [&]() -> std::shared_ptr<BasePanel> {
        ++levelUpsMade;
        return nullptr;
    });
    auto user = UserModel::shared();
    ASSERT_NE(user, nullptr);
    user->setXp(user->xp() + 100000);
    ASSERT_NO_FATAL_FAILURE(play("advance 0.5\n"));
    EXPECT_EQ(levelUpsMade, 1);
    EXPECT_EQ(defaults->integerForKey(AppRatingPrompt::kSignificantEventCountKey), events + 1);
}

// The rating question asks in the edition's words, once the start popups have gone, and its
// "rate" button, pressed by a finger, opens the game's own rating page.
TEST_F(StartupHooks, TheRatingQuestionSpeaksTheEditionsWordsAndRatesOnTheGamesPage)
{
    ASSERT_TRUE(session().runToReady());
    auto prompt = AppRatingPrompt::sharedPrompt();
    const std::string title = prompt->texts().title;
    EXPECT_TRUE(title == "给花园评分" || title == "給花園評分") << title;
    EXPECT_NE(prompt->texts().rate, AppRatingPrompt::kRateButton);

    auto defaults = UserDefaults::standardUserDefaults();
    defaults->setDate(RunLoop::main().now() - 30 * 86400.0, AppRatingPrompt::kFirstUseDateKey);
    defaults->setInteger(30, AppRatingPrompt::kUseCountKey);
    defaults->setInteger(3, AppRatingPrompt::kSignificantEventCountKey);
    prompt->appEnteredForeground(true);
    ASSERT_NO_FATAL_FAILURE(play("advance 1\nwait view id:alert-button-1 within 10\n"));
    ASSERT_NE(prompt->visibleAlert(), nullptr);
    EXPECT_EQ(prompt->visibleAlert()->title(), title);
    ASSERT_NO_FATAL_FAILURE(play("tap id:alert-button-1\nadvance 1\n"));
    EXPECT_EQ(Application::shared().openedURLs(), std::vector<std::string> { "https://apps.example.com/tessaly/rate" });
}

// The notifications the last run left with the system are scheduled again at launch (the past
// one is gone), and withdrawn as the game becomes active, as it does with any it finds.
TEST_F(StartupHooks, TheLocalNotificationsOfTheLastRunComeBackAtLaunch)
{
    LocalNotificationStore kept(Application::shared());
    kept.setFolder(session().home());
    const double now = session().loop().now();
    LocalNotification soon;
    soon.fireDate = now + 3600;
    soon.alertBody = "come back";
    LocalNotification past = soon;
    past.fireDate = now - 3600;
    ASSERT_TRUE(PropertyList::writeFile(kept.file(),
        Value::array({ LocalNotificationStore::toValue(soon), LocalNotificationStore::toValue(past) }),
        PropertyList::Format::Xml));

    std::vector<std::string> atLaunch;
    auto observer = NotificationCenter::defaultCenter().observe(
        Application::DidFinishLaunchingNotification, nullptr, [&](const Notification&) {
            for (const auto& n : Application::shared().scheduledLocalNotifications())
                atLaunch.push_back(n.alertBody);
        });
    ASSERT_TRUE(session().runToReady());
    EXPECT_EQ(atLaunch, std::vector<std::string> { "come back" });
    auto left = kept.list();
    ASSERT_TRUE(left);
    EXPECT_TRUE(left->empty()) << "withdrawn once the game is active";
}

// Going over the resident-size setting is the system's low-memory warning: it reaches the main view
// controller, which cuts the building-art cache.
TEST_F(StartupHooksAsTheExecutable, AResidentSizeOverTheSettingWarnsOfLowMemory)
{
    ASSERT_TRUE(session().runToReady());
    World* world = GameViewController::sharedInstance()->collaborators().world;
    ASSERT_TRUE(world && world->bldManager());
    const std::size_t budget = world->bldManager()->textureCacheSizeThreshold();
    ASSERT_NO_FATAL_FAILURE(play("advance 6\n"));
    EXPECT_LT(world->bldManager()->textureCacheSizeThreshold(), budget);
}

// The frame interval reaches the display link: six refreshes a frame tick ten times a second.
TEST_F(StartupHooks, TheAnimationFrameIntervalSetsTheRenderLoopsPace)
{
    ASSERT_TRUE(session().runToReady());
    auto controller = GameViewController::sharedInstance();
    controller->setAnimationFrameInterval(6);
    const auto before = controller->ticks();
    ASSERT_NO_FATAL_FAILURE(play("advance 2\n"));
    EXPECT_NEAR(double(controller->ticks() - before), 20, 1);
}

// The launch ping's address is read from the bundle's settings, which point it at the local server.
TEST_F(StartupHooksAsTheExecutable, TheLaunchPingReachesTheAddressInTheBundle)
{
    ASSERT_TRUE(session().runToReady());
    // The ping goes out on a thread of its own; real time only bounds the wait.
    const bool pinged = session().loop().runUntil(
        [&] {
            auto pings = server().requestsTo("/f0");
            return pings && !pings->empty();
        },
        60);
    EXPECT_TRUE(pinged);
}

// A player's build shows no debug overlay (device, identifier, memory); a developer's does.
TEST_F(StartupHooks, TheDebugOverlayShowsOnlyInDeveloperBuilds)
{
    ASSERT_TRUE(session().runToReady());
    ASSERT_NO_FATAL_FAILURE(play("advance 0.5\n"));
    View* overlay
        = session().host().window().viewWithAccessibilityIdentifier(GameDiagnostics::kBuildInformationAccessibilityId);
    EXPECT_EQ(overlay != nullptr, isDeveloperBuild());
}

} // namespace
} // namespace tessaly::test
