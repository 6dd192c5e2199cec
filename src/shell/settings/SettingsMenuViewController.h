#pragma once

#include "AssetManager/SceneAssetManager.h"
#include "audio/AudioManager.h"
#include "audio/SoundNames.h"
#include "foundation/BuildInfo.h"
#include "foundation/Value.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "shell/SharedNames.h"
#include "shell/popups/SentToInventory.h"
#include "ui/AlertView.h"
#include "ui/ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class AudioManager;
class Button;
class Control;
class ServerSession;
class Switch;
class TextField;

// The settings tool bar: a settings button that unfolds the music, sound-effect and help buttons.
// Outside production, a developer build's help button opens the developer console instead: an
// alert with a command line and a scene-cheat switch whose commands set cheat flags, switch the
// request identity and start scenes and quests.
class SettingsMenuViewController : public ViewController, public AlertViewDelegate, public ActionManagerDelegate {
public:
    static constexpr const char* kLayoutName = "ToolBar";
    static constexpr const char* kDebugUdidKey = "DebugUDID";
    static constexpr const char* kFacebookIdKey = "FacebookID";
    static constexpr const char* kUserIdKey = "USER_ID";
    static constexpr const char* kProductionEnvironment = "prod";
    static constexpr const char* kConsoleTitle = "Cheat Quest";
    static constexpr const char* kConsoleMessage = "\n\n\n\n\n";
    static constexpr const char* kCancelTitle = "Cancel";
    static constexpr const char* kEnterTitle = "Enter";
    static constexpr const char* kCommandPlaceholder = "FUE";
    static constexpr const char* kSceneCheatTitle = "Scene Cheat";
    static constexpr const char* kCommandLineId = "consoleCommandLine";
    static constexpr const char* kSceneCheatSwitchId = "consoleSceneCheat";
    // The first scene of the tutorial, whose start also closes tutorial step 6.
    static constexpr int kDailyBonusActionId = 2002;
    static constexpr int kDecorationDay = 5;
    static constexpr int kPadHeight = 42;
    static constexpr int kPhoneHeight = 56;
    // The items' titles on a phone, in the layout's points.
    static constexpr double kPhoneTitleSize = 22;

    // What the menu reaches beyond the shell; the composition root joins the real ones and an
    // empty hook does nothing.
    struct Neighbours {
        std::function<AudioManager*()> audio;
        // Opens a popup by class name with its data (the view manager's showPopup).
        std::function<void(const std::string& className, const Value& data)> showPopup;
        std::function<bool()> isTutorialMode;
        // Starts a hidden-object scene (the scene coordinator's start with "sceneName", "mid" and
        // "sceneURL"); the console's "playScene".
        std::function<void(const Value& scene)> startScene;
        // The quest cheats: a mocked quest state (1 start, 2 in progress, 3 complete) and a trigger.
        std::function<void(const std::string& quest, int status)> questMock;
        std::function<void(const std::string& quest)> questCheat;
        // The quest trigger with its status (0 alone, 1 beside the quests held).
        std::function<void(const std::string& quest, int status)> questTrigger;
        // The newspaper's daily-bonus tile of a day (1-based) is marked collected and shows its popup;
        // false when there is no such tile.
        std::function<bool(int day)> collectDailyBonusTile;
        // Ends the process after an identity change, so that the next start signs with it.
        std::function<void()> endProcess;
        // The game's server session: the models the cheats change and the executor that sends the
        // daily bonus (the innermost open session without one).
        std::weak_ptr<ServerSession> server;
        bool isPadDevice = true;
        // The console exists only in developer builds.
        bool developerConsole = isDeveloperBuild();
    };

    explicit SettingsMenuViewController(Neighbours neighbours);
    static std::shared_ptr<SettingsMenuViewController> create(Neighbours neighbours);

    void viewDidLoad() override;

    // Button actions.
    void settingButtonTouched();
    void musicButtonTouched();
    void soundButtonTouched();
    void helpButtonTouched();
    void toggleMenu();
    // Folds an open menu back to its button (the screen under it goes: a scene starts or ends).
    void closeMenu();

    void alertViewClickedButtonAtIndex(AlertView& alert, int buttonIndex) override;
    void executionCompletedWithActionId(int actionId, const Value& object) override;

    // Whether the help button opens the console rather than the help popup.
    bool opensConsole() const;
    // Runs one console line ("command:argument:..."); false for an empty line, an unknown command,
    // too few arguments, or a menu without the console.
    bool runCommand(const std::string& line);
    // The console's commands and how many arguments each needs, in table order.
    static const std::vector<std::pair<std::string, int>>& consoleCommands();

    // Console commands.
    void setUDID(const std::string& udid);
    void restoreUDID();
    void collectDailyBonuswithDay(const std::string& day);
    void unlockAllBuildings();
    void finishAllConstruction();
    void unlockAllScenes();
    void unlockWonder(const std::string& wonder);
    void createUser(const std::string& line);
    void playScene(const std::string& sceneName);
    void playQuest(const std::string& quest, int status);

    bool menuOpened() const { return m_menuOpened; }
    int height() const { return m_height; }
    int cheatDayCount() const { return m_cheatDayCount; }
    const std::shared_ptr<Button>& settingsButton() const { return m_settingsButton; }
    const std::shared_ptr<Button>& musicButton() const { return m_musicButton; }
    const std::shared_ptr<Button>& soundButton() const { return m_soundButton; }
    const std::shared_ptr<Button>& helpButton() const { return m_helpButton; }
    const std::shared_ptr<AlertView>& console() const { return m_console; }
    const std::shared_ptr<TextField>& commandLine() const { return m_fueTextField; }
    const std::shared_ptr<Switch>& sceneCheatSwitch() const { return m_switchView; }

private:
    void openConsole();
    void playClick();
    void setMenuSize(int rows);
    void showPopup(const std::string& className, const Value& data);

    ServerSession& server() const;

    Neighbours m_neighbours;
    std::shared_ptr<Button> m_settingsButton;
    std::shared_ptr<Button> m_musicButton;
    std::shared_ptr<Button> m_soundButton;
    std::shared_ptr<Button> m_helpButton;
    bool m_menuOpened = false;
    int m_height = kPadHeight;
    int m_cheatDayCount = 0;
    std::shared_ptr<AlertView> m_console;
    std::shared_ptr<TextField> m_fueTextField;
    std::shared_ptr<Switch> m_switchView;
};

} // namespace tessaly
