/*
 * Drives the settings menu controller directly, without the whole client, and checks what its
 * buttons and console commands do to audio, stored defaults, game model and player. The shared
 * fixture builds a server session over a model registry, an audio manager on a fake backend and a
 * bundle that names the environment. Popups, quest calls and process ends are recorded by
 * callbacks instead of carried out, and the tests compare those records. Three parameterized
 * suites cover device sizes, console lines and the build and environment pairs that decide between
 * console and help popup.
 */
#include "audio/AudioManager.h"
#include "audio/FakeAudioBackend.h"
#include "foundation/Bundle.h"
#include "foundation/UserDefaults.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/UserModel.h"
#include "shell/settings/SettingsMenuViewController.h"
#include "support/ConsoleCapture.h"
#include "support/TempHome.h"
#include "ui/Button.h"
#include "ui/ResourcePaths.h"
#include "ui/Switch.h"
#include "ui/TextField.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tessaly {
namespace {

class SettingsMenuTest : public ::testing::Test {
protected:
    // The models are registered before the session is built over the same registry, which the
    // fixture keeps so that game() can read what a command changed. Folders and bundle are
    // process-wide, so the earlier folders are saved here for TearDown.
    void SetUp() override
    {
        m_previousFolders = ResourcePaths::folders();
        ResourcePaths::setFolders({ TESSALY_TEST_RESOURCES });
        m_models = std::make_shared<ModelManager>();
        registerServerModels(*m_models);
        m_serverSession.emplace(ServerSession::Parts { .models = m_models });
        useEnvironment("local");
        AudioManager::Services services;
        services.backend = std::make_shared<FakeAudioBackend>();
        audio = std::make_unique<AudioManager>(services);
    }
    // The session goes first, while the test's bundle and folders are still installed. Then both
    // globals are put back, so the next test does not inherit them.
    void TearDown() override
    {
        m_serverSession.reset();
        Bundle::install(m_previousBundle);
        ResourcePaths::setFolders(m_previousFolders);
    }

    // Installs a bundle whose tsl_env is the given environment. SetUp calls this with "local" and
    // a test may call it again; an earlier bundle that was already saved is not overwritten, so
    // TearDown restores the one from before the test and not the "local" one.
    void useEnvironment(const std::string& environment)
    {
        auto previous = Bundle::install(std::make_shared<Bundle>(TESSALY_TEST_RESOURCES,
            Value::dictionary({ { "tsl_env", environment }, { "CFBundleIdentifier", "tessaly" } })));
        if (!m_previousBundle)
            m_previousBundle = previous;
    }

    // Builds a menu whose neighbours write into the fixture. The callbacks capture this, so the
    // menu must not outlive the fixture. The quest calls share one list and differ by form: a mock
    // of q1 with status 2 is recorded as "q1=2", a cheat as "cheat q2" and a trigger as "trigger
    // q3=0".
    std::shared_ptr<SettingsMenuViewController> makeMenu(bool pad = true, bool developer = true)
    {
        SettingsMenuViewController::Neighbours n;
        // Looked up on each call, so the menu gets whichever manager the fixture holds at that
        // moment.
        n.audio = [this] { return audio.get(); };
        n.showPopup = [this](const std::string& name, const Value&) { popups.push_back(name); };
        n.questMock
            = [this](const std::string& quest, int status) { quests.push_back(quest + "=" + std::to_string(status)); };
        n.questCheat = [this](const std::string& quest) { quests.push_back("cheat " + quest); };
        n.questTrigger = [this](const std::string& quest, int status) {
            quests.push_back("trigger " + quest + "=" + std::to_string(status));
        };
        n.endProcess = [this] { ++ends; };
        n.isPadDevice = pad;
        n.developerConsole = developer;
        auto menu = SettingsMenuViewController::create(std::move(n));
        EXPECT_TRUE(menu->loadStatus().ok()) << menu->loadStatus().error();
        return menu;
    }

    std::shared_ptr<GameModel> game() { return m_models->getModelAs<GameModel>(GameModel::kClassName); }
    std::shared_ptr<UserDefaults> defaults() { return UserDefaults::standardUserDefaults(); }

    // Declared first, so it is destroyed last, after the audio manager and the models.
    test::TempHome home;
    std::unique_ptr<AudioManager> audio;
    std::vector<std::string> popups;
    std::vector<std::string> quests;
    int ends = 0;

private:
    std::vector<std::filesystem::path> m_previousFolders;
    std::shared_ptr<ModelManager> m_models;
    std::optional<ServerSession> m_serverSession;
    std::shared_ptr<Bundle> m_previousBundle;
};

// The folded figure serves as both width and height, as the folded menu is a square. The unfolded
// one is the height alone, four times as much: 4 x 42 = 168 on the pad and 4 x 56 = 224 on the
// phone.
struct HeightCase {
    const char* name;
    bool pad;
    double folded, unfolded;
};

void PrintTo(const HeightCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsMenuHeightTest : public SettingsMenuTest, public ::testing::WithParamInterface<HeightCase> { };

TEST_P(SettingsMenuHeightTest, TheMenuUnfoldsToFourTimesItsHeightInPlace)
{
    auto menu = makeMenu(GetParam().pad);
    const Point origin = menu->view()->frame().origin;
    EXPECT_DOUBLE_EQ(menu->view()->frame().size.width, GetParam().folded);
    EXPECT_DOUBLE_EQ(menu->view()->frame().size.height, GetParam().folded);
    EXPECT_TRUE(menu->musicButton()->isHidden());
    EXPECT_FALSE(menu->menuOpened());

    // The first touch unfolds and the second, further down, folds again. The origin is compared
    // with the one taken before the first touch, so the menu may grow in height but not move.
    menu->settingButtonTouched();
    EXPECT_TRUE(menu->menuOpened());
    EXPECT_TRUE(menu->settingsButton()->isSelected());
    EXPECT_DOUBLE_EQ(menu->view()->frame().size.height, GetParam().unfolded);
    EXPECT_EQ(menu->view()->frame().origin, origin);
    for (const auto& button : { menu->musicButton(), menu->soundButton(), menu->helpButton() })
        EXPECT_FALSE(button->isHidden());

    menu->settingButtonTouched();
    EXPECT_FALSE(menu->menuOpened());
    EXPECT_DOUBLE_EQ(menu->view()->frame().size.height, GetParam().folded);
    EXPECT_TRUE(menu->helpButton()->isHidden());
}

INSTANTIATE_TEST_SUITE_P(Devices, SettingsMenuHeightTest,
    ::testing::Values(HeightCase { "pad", true, 42, 168 }, HeightCase { "phone", false, 56, 224 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsMenuTest, TheStoredSettingsMuteAtStart)
{
    // The stored keys say "on" while the buttons and the audio manager say "muted", so the two are
    // opposite: a stored false gives a selected button and muted music, a stored true leaves sound
    // playing. The values must be written before makeMenu, as nothing is touched afterwards.
    defaults()->setBool(false, std::string(AudioManager::kMusicOnKey));
    defaults()->setBool(true, std::string(AudioManager::kSoundOnKey));
    auto menu = makeMenu();
    EXPECT_TRUE(menu->musicButton()->isSelected());
    EXPECT_TRUE(audio->isMusicMuted());
    EXPECT_FALSE(menu->soundButton()->isSelected());
    EXPECT_FALSE(audio->isSoundMuted());
}

TEST_F(SettingsMenuTest, TheSwitchesMuteAndStoreTheSettings)
{
    defaults()->setBool(true, std::string(AudioManager::kMusicOnKey));
    defaults()->setBool(true, std::string(AudioManager::kSoundOnKey));
    auto menu = makeMenu();

    menu->musicButtonTouched();
    menu->soundButtonTouched();
    EXPECT_TRUE(audio->isMusicMuted());
    EXPECT_TRUE(audio->isSoundMuted());
    // Written through to the file: a fresh read of the home's defaults sees them.
    UserDefaults reread(home.home().defaultsFile());
    // Compared as an optional value and not through boolForKey, so that a key missing from the
    // file fails the test instead of passing as false.
    EXPECT_EQ(reread.objectForKey(std::string(AudioManager::kMusicOnKey)), std::optional<Value>(Value(false)));
    EXPECT_EQ(reread.objectForKey(std::string(AudioManager::kSoundOnKey)), std::optional<Value>(Value(false)));

    // A second touch undoes the first: both settings go from false back to true and the audio
    // plays again.
    menu->musicButtonTouched();
    menu->soundButtonTouched();
    EXPECT_FALSE(audio->isMusicMuted());
    EXPECT_FALSE(audio->isSoundMuted());
    EXPECT_TRUE(defaults()->boolForKey(std::string(AudioManager::kMusicOnKey)));
    EXPECT_TRUE(defaults()->boolForKey(std::string(AudioManager::kSoundOnKey)));
}

// The name picks the effects the test expects, the line is what gets typed, and runs is the result
// expected from runCommand. A row whose name matches none of the checks, such as "unknown",
// expects no effect at all.
struct CommandCase {
    const char* name;
    const char* line;
    bool runs;
};

void PrintTo(const CommandCase& c, std::ostream* out)
{
    *out << c.name;
}

class ConsoleCommandTest : public SettingsMenuTest, public ::testing::WithParamInterface<CommandCase> { };

// Each line goes in through the console's command line and "Enter".
TEST_P(ConsoleCommandTest, TheConsoleRunsKnownCommandsWithEnoughArguments)
{
    // Both keys are filled beforehand so that a removal can be seen: setUDID has to drop the
    // Facebook id and restoreUDID the debug UDID, while the other rows must leave "old" in place.
    defaults()->setString("fb-1", SettingsMenuViewController::kFacebookIdKey);
    defaults()->setString("old", SettingsMenuViewController::kDebugUdidKey);
    auto menu = makeMenu();
    menu->helpButtonTouched();
    ASSERT_TRUE(menu->console());
    EXPECT_TRUE(popups.empty());
    EXPECT_EQ(menu->console()->title(), "Cheat Quest");
    menu->commandLine()->setText(GetParam().line);
    // Button 1 is "Enter", which runs the typed line; button 0 is cancel.
    menu->console()->dismissWithClickedButtonIndex(1, false);

    const std::string name = GetParam().name;
    auto g = game();
    // Each effect is compared with the row's name, so a row proves its own command and also that
    // it set off none of the others.
    EXPECT_EQ(g->unlockBuildingsCheat, name == "unlockAllBuildings");
    EXPECT_EQ(g->finishConstructionCheat, name == "finishAllConstruction");
    // The scene switch is left off in this test, so unlockAllScenes must enable the cheat even
    // though "Enter" also applies the switch.
    EXPECT_EQ(g->isSceneCheatEnabled, name == "unlockAllScenes");
    EXPECT_EQ(g->wonderToUnlock, name == "unlockWonder" ? std::optional<std::string>("w7") : std::nullopt);
    // Only the two UDID commands end the process, and exactly once. This has to be read before the
    // line is run again at the end of the test, which would count a second end.
    EXPECT_EQ(ends, name == "setUDID" || name == "restoreUDID" ? 1 : 0);
    const auto udid = defaults()->objectForKey(SettingsMenuViewController::kDebugUdidKey);
    if (name == "setUDID") {
        EXPECT_EQ(udid, std::optional<Value>(Value("player-2")));
        EXPECT_FALSE(defaults()->objectForKey(SettingsMenuViewController::kFacebookIdKey));
    } else if (name == "restoreUDID") {
        EXPECT_FALSE(udid);
    } else {
        EXPECT_EQ(udid, std::optional<Value>(Value("old")));
    }
    const auto user = defaults()->objectForKey(SettingsMenuViewController::kUserIdKey);
    // The expected user id is the line as typed, "createUser:" included. For the other rows the
    // key must be absent altogether.
    EXPECT_EQ(user.has_value(), name == "createUser");
    if (name == "createUser") {
        EXPECT_EQ(*user, Value("createUser:bob"));
    }
    const std::vector<std::string> expectedQuests = name == "playQuest" ? std::vector<std::string> { "q1=2" }
        : name == "cheatQuest"                                          ? std::vector<std::string> { "cheat q2" }
        : name == "triggerQuest"                                        ? std::vector<std::string> { "trigger q3=0" }
                                                                        : std::vector<std::string> {};
    EXPECT_EQ(quests, expectedQuests);
    // Runs the same line a second time, now directly, as the console does not hand back the
    // result. It comes last because it repeats the command's effects.
    EXPECT_EQ(menu->runCommand(GetParam().line), GetParam().runs);
}

// "SETUDID" and "restoreudid" show that case does not matter in a command's name. The two Without
// rows leave out an argument and must be refused: "playQuest:q1" has the quest but no status. The
// names become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, ConsoleCommandTest,
    ::testing::Values(CommandCase { "setUDID", "SETUDID:player-2", true },
        CommandCase { "setUDIDWithoutValue", "setUDID", false }, CommandCase { "restoreUDID", "restoreudid", true },
        CommandCase { "unlockAllBuildings", "unlockAllBuildings", true },
        CommandCase { "finishAllConstruction", "finishAllConstruction", true },
        CommandCase { "unlockAllScenes", "unlockAllScenes", true },
        CommandCase { "unlockWonder", "unlockWonder:w7", true }, CommandCase { "createUser", "createUser:bob", true },
        CommandCase { "playQuest", "playQuest:q1:2", true },
        CommandCase { "playQuestWithoutStatus", "playQuest:q1", false },
        CommandCase { "cheatQuest", "cheatQuest:q2", true }, CommandCase { "triggerQuest", "triggerQuest:q3:0", true },
        CommandCase { "unknown", "openSesame:1", false }, CommandCase { "empty", "", false }),
    [](const auto& info) { return std::string(info.param.name); });

// First pass: the switch is on and a command is typed, but button 0 discards both. Second pass:
// the reopened console shows the switch off again, and "Enter" takes it over with no command typed
// this time.
TEST_F(SettingsMenuTest, EnterSetsTheSceneCheatFromTheSwitchAndCancelDoesNothing)
{
    auto menu = makeMenu();
    menu->helpButtonTouched();
    menu->sceneCheatSwitch()->setOn(true);
    menu->commandLine()->setText("unlockAllBuildings");
    menu->console()->dismissWithClickedButtonIndex(0, false);
    EXPECT_FALSE(game()->isSceneCheatEnabled);
    EXPECT_FALSE(game()->unlockBuildingsCheat);

    menu->helpButtonTouched();
    EXPECT_TRUE(menu->sceneCheatSwitch()->isOn() == false);
    menu->sceneCheatSwitch()->setOn(true);
    menu->console()->dismissWithClickedButtonIndex(1, false);
    EXPECT_TRUE(game()->isSceneCheatEnabled);
}

// One build and environment pair, with developer passed to the menu as its developerConsole flag.
// The console flag is the expected outcome; where it is false, help shows the "HelpView" popup
// instead.
struct HelpCase {
    const char* name;
    const char* environment;
    bool developer;
    bool console;
};

void PrintTo(const HelpCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsHelpTest : public SettingsMenuTest, public ::testing::WithParamInterface<HelpCase> { };

// The console exists only in developer builds and outside production.
TEST_P(SettingsHelpTest, HelpOpensTheConsoleOnlyInADeveloperBuildOutsideProduction)
{
    // Replaces the "local" bundle from SetUp before the menu is made and help is touched.
    useEnvironment(GetParam().environment);
    auto menu = makeMenu(true, GetParam().developer);
    menu->helpButtonTouched();
    EXPECT_EQ(menu->console() != nullptr, GetParam().console);
    EXPECT_EQ(popups, GetParam().console ? std::vector<std::string> {} : std::vector<std::string> { "HelpView" });
    // Without the console no cheat runs, whatever asks.
    EXPECT_EQ(menu->runCommand("unlockAllBuildings"), GetParam().developer);
    // The expected result follows the developer flag alone, not the environment. In the
    // developerProduction row help gives no console, yet a direct runCommand still returns true
    // and sets the cheat.
    EXPECT_EQ(game()->unlockBuildingsCheat, GetParam().developer);
}

INSTANTIATE_TEST_SUITE_P(Builds, SettingsHelpTest,
    ::testing::Values(HelpCase { "developerLocal", "local", true, true },
        HelpCase { "developerProduction", "prod", true, false }, HelpCase { "releaseLocal", "local", false, false },
        HelpCase { "releaseStaging", "staging", false, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsMenuTest, TheBuildDecidesWhetherTheConsoleExists)
{
    // A default Neighbours takes its flag from the build, while makeMenu overrides it. The rest of
    // the test applies to release builds, so a developer build stops after this check.
    EXPECT_EQ(SettingsMenuViewController::Neighbours {}.developerConsole, isDeveloperBuild());
    if (isDeveloperBuild())
        return;
    // A release build opens help whatever the environment.
    SettingsMenuViewController::Neighbours n;
    // Only the popup callback is set, so creating the menu and touching help have to work with the
    // other callbacks empty.
    n.showPopup = [this](const std::string& name, const Value&) { popups.push_back(name); };
    auto menu = SettingsMenuViewController::create(std::move(n));
    menu->helpButtonTouched();
    EXPECT_FALSE(menu->console());
    EXPECT_EQ(popups, std::vector<std::string> { "HelpView" });
}

TEST_F(SettingsMenuTest, ADailyBonusReplyForAnOrdinaryDayUpdatesTheSilver)
{
    auto menu = makeMenu();
    // The command's argument is kept as the day count, which is read back as the number 3.
    menu->runCommand("collectDailyBonus:3");
    EXPECT_EQ(menu->cheatDayCount(), 3);
    menu->executionCompletedWithActionId(SettingsMenuViewController::kDailyBonusActionId,
        Value::dictionary({ { "dataVO",
            Value::dictionary({ { "user_entity",
                Value::dictionary({ { "ingame_cash", 4321 }, { "come_back_count", 3 },
                    { "daily_bonus_timestamp", 1000 }, { "last_login_date", 2000 } }) } }) } }));
    // Held across both replies, so the second one has to update this same model in place. There
    // "come_back_count" arrives as the string "4" and must read as the number 4, while the silver
    // stays at 4321.
    auto user = UserModel::shared();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->ingameCash(), 4321);
    EXPECT_EQ(user->comeBackCount(), 3);
    EXPECT_EQ(user->lastLoginDate(), 2000);

    // The player's row read as a user entity: a figure it leaves out stays as it was.
    menu->executionCompletedWithActionId(SettingsMenuViewController::kDailyBonusActionId,
        Value::dictionary({ { "dataVO",
            Value::dictionary({ { "user_entity", Value::dictionary({ { "come_back_count", "4" } }) } }) } }));
    EXPECT_EQ(user->ingameCash(), 4321);
    EXPECT_EQ(user->comeBackCount(), 4);
    EXPECT_EQ(user->lastLoginDate(), 2000);
}

} // namespace
} // namespace tessaly
