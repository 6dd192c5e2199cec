/*
 * Runs a fold-out settings menu with music, sound and help buttons, plus a command console that
 * can take the place of help. Switch states pass between the buttons, UserDefaults and the audio
 * manager: a selected button means muted, while the stored value means on. A console line goes
 * from the alert to runCommand, which checks it against a table and calls a cheat; cheats set
 * flags on the game model, write defaults or call hooks in m_neighbours. The daily-bonus cheat
 * instead sends a server action, and executionCompletedWithActionId applies the answer using the
 * remembered day.
 */
#include "shell/settings/SettingsMenuViewController.h"

#include "audio/AudioManager.h"
#include "foundation/Bundle.h"
#include "foundation/ConsoleLog.h"
#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "foundation/UserDefaults.h"
#include "isoEngine/World.h"
#include "server/Backend/ProcessExit.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/UserModel.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "server/vo/RecordFields.h"
#include "server/vo/SceneVO.h"
#include "server/vo/UserEntity.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Label.h"
#include "ui/Switch.h"
#include "ui/TextField.h"

#include <algorithm>
#include <cctype>

namespace tessaly {

namespace {

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Empty pieces are kept and the result has at least one element: "playScene:" gives "playScene"
// and an empty string, and an empty line gives one empty string. runCommand relies on that when it
// takes the first part.
std::vector<std::string> split(const std::string& line, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = line.find(separator, start);
        parts.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

SettingsMenuViewController::SettingsMenuViewController(Neighbours neighbours)
    : ViewController(kLayoutName)
    , m_neighbours(std::move(neighbours))
{
    outlet("settingsButton", m_settingsButton);
    outlet("musicButton", m_musicButton);
    outlet("soundButton", m_soundButton);
    outlet("helpButton", m_helpButton);
    action("settingButtonTouched:", [this](Control&) { settingButtonTouched(); });
    action("musicButtonTouched:", [this](Control&) { musicButtonTouched(); });
    action("soundButtonTouched:", [this](Control&) { soundButtonTouched(); });
    action("helpButtonTouched:", [this](Control&) { helpButtonTouched(); });
}

std::shared_ptr<SettingsMenuViewController> SettingsMenuViewController::create(Neighbours neighbours)
{
    auto menu = std::make_shared<SettingsMenuViewController>(std::move(neighbours));
    // The returned view is dropped: the call is there to get the layout loaded, so that
    // viewDidLoad has set up the buttons before the caller uses the menu.
    menu->view();
    return menu;
}

void SettingsMenuViewController::viewDidLoad()
{
    for (const auto& button : { m_musicButton, m_soundButton, m_helpButton })
        if (button)
            button->setHidden(true);
    auto defaults = UserDefaults::standardUserDefaults();
    AudioManager* audio = m_neighbours.audio ? m_neighbours.audio() : nullptr;
    // The stored switch says on and the button's selected state says muted, so a false value
    // selects the button and mutes the audio. Without an audio manager the button still shows the
    // stored state.
    if (!defaults->boolForKey(std::string(AudioManager::kSoundOnKey))) {
        if (m_soundButton)
            m_soundButton->setSelected(true);
        if (audio)
            audio->setSoundMuted(true);
    }
    if (!defaults->boolForKey(std::string(AudioManager::kMusicOnKey))) {
        if (m_musicButton)
            m_musicButton->setSelected(true);
        if (audio)
            audio->setMusicMuted(true);
    }
    m_height = m_neighbours.isPadDevice ? kPadHeight : kPhoneHeight;
    // The buttons stack in squares of the menu's height.
    int row = 0;
    // The row counts on even past a missing button, so each button has a fixed place: with a
    // height of 40 they would sit at 0, 40, 80 and 120.
    for (const auto& button : { m_settingsButton, m_musicButton, m_soundButton, m_helpButton }) {
        if (button)
            button->setFrame({ 0, double(m_height * row), double(m_height), double(m_height) });
        ++row;
    }
    setMenuSize(1);
    m_menuOpened = false;
    ViewManager::setCustomFontAndShadow(*view());
    if (!m_neighbours.isPadDevice) {
        // The phone shows the layout's points at about two fifths: the titles grow to stay
        // readable, and a muted switch's three characters take a second line in the square.
        for (const auto& button : { m_settingsButton, m_musicButton, m_soundButton, m_helpButton }) {
            if (!button)
                continue;
            Label& title = button->titleLabel();
            title.setFont(title.font().withSize(kPhoneTitleSize));
            title.setNumberOfLines(2);
            title.setLineBreakMode(LineBreakMode::CharacterWrap);
        }
    }
}

void SettingsMenuViewController::setMenuSize(int rows)
{
    // Keeps the origin wherever the menu was placed and changes only the size: one square wide,
    // and with 4 rows and a height of 40, 160 tall.
    auto root = view();
    const Rect frame = root->frame();
    root->setFrame({ frame.origin.x, frame.origin.y, double(m_height), double(m_height * rows) });
}

void SettingsMenuViewController::playClick()
{
    if (AudioManager* audio = m_neighbours.audio ? m_neighbours.audio() : nullptr)
        audio->playSound(sounds::kButtonClickYes);
}

void SettingsMenuViewController::showPopup(const std::string& className, const Value& data)
{
    if (m_neighbours.showPopup)
        m_neighbours.showPopup(className, data);
}

// ---- Menu ----------------------------------------------------------------------------------------

void SettingsMenuViewController::settingButtonTouched()
{
    playClick();
    // The selected state and m_menuOpened flip separately, so they must start equal; closeMenu
    // puts both back to false.
    if (m_settingsButton)
        m_settingsButton->setSelected(!m_settingsButton->isSelected());
    toggleMenu();
}

void SettingsMenuViewController::toggleMenu()
{
    m_menuOpened = !m_menuOpened;
    for (const auto& button : { m_musicButton, m_soundButton, m_helpButton })
        if (button)
            button->setHidden(!m_menuOpened);
    setMenuSize(m_menuOpened ? 4 : 1);
}

void SettingsMenuViewController::closeMenu()
{
    // Without this check toggleMenu would open a menu that is already closed.
    if (!m_menuOpened)
        return;
    if (m_settingsButton)
        m_settingsButton->setSelected(false);
    toggleMenu();
}

void SettingsMenuViewController::musicButtonTouched()
{
    // A tap inverts the muted state the button shows; if the button is missing, the tap counts as
    // switching the music on.
    const bool muted = m_musicButton ? !m_musicButton->isSelected() : false;
    if (m_musicButton)
        m_musicButton->setSelected(muted);
    // Stored first: without a track loaded, the audio manager starts the music by the stored switch.
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->setBool(!muted, std::string(AudioManager::kMusicOnKey));
    defaults->synchronize();
    if (AudioManager* audio = m_neighbours.audio ? m_neighbours.audio() : nullptr)
        audio->setMusicMuted(muted);
}

void SettingsMenuViewController::soundButtonTouched()
{
    const bool muted = m_soundButton ? !m_soundButton->isSelected() : false;
    if (m_soundButton)
        m_soundButton->setSelected(muted);
    if (AudioManager* audio = m_neighbours.audio ? m_neighbours.audio() : nullptr) {
        // Unmuting comes before the click so that the player hears it; switching the sound off
        // plays nothing.
        audio->setSoundMuted(muted);
        if (!muted)
            audio->playSound(sounds::kButtonClickYes);
    }
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->setBool(!muted, std::string(AudioManager::kSoundOnKey));
    defaults->synchronize();
}

// Three conditions must hold: the developerConsole setting, a tsl_env other than the production
// one and a non-empty bundle identifier. Otherwise the help button opens the help view.
bool SettingsMenuViewController::opensConsole() const
{
    if (!m_neighbours.developerConsole)
        return false;
    const auto bundle = Bundle::mainBundle();
    return bundle->infoString("tsl_env") != kProductionEnvironment && !bundle->infoString("CFBundleIdentifier").empty();
}

void SettingsMenuViewController::helpButtonTouched()
{
    playClick();
    if (opensConsole())
        openConsole();
    else
        showPopup(names::kHelpView, Value());
}

// ---- Developer console ---------------------------------------------------------------------------

void SettingsMenuViewController::openConsole()
{
    // The alert takes this menu as its delegate, and the pressed button comes back through
    // alertViewClickedButtonAtIndex. shared_from_this yields a base pointer, hence the cast.
    auto self = std::dynamic_pointer_cast<SettingsMenuViewController>(shared_from_this());
    m_console = AlertView::create(kConsoleTitle, kConsoleMessage, self, kCancelTitle, { kEnterTitle });
    m_fueTextField = std::make_shared<TextField>(Rect { 12, 90, 260, 25 });
    m_fueTextField->setBackgroundColor(Color::whiteColor());
    m_fueTextField->setPlaceholder(kCommandPlaceholder);
    m_fueTextField->setAccessibilityIdentifier(kCommandLineId);
    auto label = std::make_shared<Label>(Rect { 12, 120, 100, 25 });
    label->setText(kSceneCheatTitle);
    label->setTextColor(Color::whiteColor());
    label->setBackgroundColor(Color::clear());
    m_switchView = std::make_shared<Switch>(Rect { 150, 120, 100, 25 });
    m_switchView->setAccessibilityIdentifier(kSceneCheatSwitchId);
    auto game = server().model<GameModel>();
    // Starts from the game's present flag, or off without a game model, so confirming without
    // touching the switch doesn't change the flag.
    m_switchView->setOn(game && game->isSceneCheatEnabled);
    m_console->addSubview(m_fueTextField);
    m_console->addSubview(label);
    m_console->addSubview(m_switchView);
    m_console->show();
}

void SettingsMenuViewController::alertViewClickedButtonAtIndex(AlertView&, int buttonIndex)
{
    // Cancel is button 0 and discards the switch as well as the typed command.
    if (buttonIndex == 0)
        return;
    // The switch is applied before the command, so a playScene or unlockAllScenes typed with the
    // switch off still ends with the flag on.
    if (auto game = server().model<GameModel>(); game && m_switchView)
        game->isSceneCheatEnabled = m_switchView->isOn();
    if (m_fueTextField)
        runCommand(m_fueTextField->text());
}

// Each number is the least count of arguments a command needs; runCommand refuses a line with
// fewer and accepts one with more.
const std::vector<std::pair<std::string, int>>& SettingsMenuViewController::consoleCommands()
{
    static const std::vector<std::pair<std::string, int>> commands { { "setUDID", 1 }, { "restoreUDID", 0 },
        { "collectDailyBonus", 1 }, { "unlockAllBuildings", 0 }, { "finishAllConstruction", 0 },
        { "unlockAllScenes", 0 }, { "unlockWonder", 1 }, { "createUser", 1 }, { "playScene", 1 }, { "playQuest", 2 },
        { "cheatQuest", 1 }, { "triggerQuest", 2 } };
    return commands;
}

// Commands match in any letter case and arguments are split by colons: "PLAYQUEST:intro:2" becomes
// playquest with intro and 2, meets the table's count of two and calls playQuest("intro", 2). A
// result of true means the line was accepted, not that the cheat had an effect.
bool SettingsMenuViewController::runCommand(const std::string& line)
{
    // Cheats and identity switches exist only where the console does.
    if (line.empty() || !m_neighbours.developerConsole)
        return false;
    const auto parts = split(line, ':');
    const std::string command = lowercase(parts.front());
    const std::vector<std::string> args(parts.begin() + 1, parts.end());
    const auto& table = consoleCommands();
    auto entry = std::find_if(
        table.begin(), table.end(), [&](const auto& known) { return lowercase(known.first) == command; });
    // "playQuest:intro" stops here with one argument of two. "playScene:" passes, since its empty
    // argument counts.
    if (entry == table.end() || args.size() < std::size_t(entry->second))
        return false;
    // From here on the table's spelling is compared, so the names below must match consoleCommands
    // exactly; a table entry without a branch would return true and do nothing.
    const std::string& name = entry->first;
    if (name == "setUDID")
        setUDID(args[0]);
    else if (name == "restoreUDID")
        restoreUDID();
    else if (name == "collectDailyBonus")
        collectDailyBonuswithDay(args[0]);
    else if (name == "unlockAllBuildings")
        unlockAllBuildings();
    else if (name == "finishAllConstruction")
        finishAllConstruction();
    else if (name == "unlockAllScenes")
        unlockAllScenes();
    else if (name == "unlockWonder")
        unlockWonder(args[0]);
    else if (name == "createUser")
        createUser(line);
    else if (name == "playScene")
        playScene(args[0]);
    else if (name == "playQuest")
        playQuest(args[0], intValue(args[1]));
    else if (name == "cheatQuest" && m_neighbours.questCheat)
        m_neighbours.questCheat(args[0]);
    else if (name == "triggerQuest" && m_neighbours.questTrigger)
        m_neighbours.questTrigger(args[0], intValue(args[1]));
    return true;
}

// The defaults are synchronized before endProcess, because the hook may not return. The Facebook
// id is removed along with the change, while restoreUDID leaves that key alone.
void SettingsMenuViewController::setUDID(const std::string& udid)
{
    ConsoleLog::info("Setting City UDID \"" + udid + "\"");
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->setString(udid, kDebugUdidKey);
    defaults->removeObjectForKey(kFacebookIdKey);
    defaults->synchronize();
    if (m_neighbours.endProcess)
        m_neighbours.endProcess();
}

void SettingsMenuViewController::restoreUDID()
{
    ConsoleLog::info("Restoring Default UDID");
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(kDebugUdidKey);
    defaults->synchronize();
    if (m_neighbours.endProcess)
        m_neighbours.endProcess();
}

ServerSession& SettingsMenuViewController::server() const
{
    return ServerSession::of(m_neighbours.server);
}

void SettingsMenuViewController::collectDailyBonuswithDay(const std::string& day)
{
    // Set before the action is sent, because executionCompletedWithActionId reads it to tell the
    // decoration day from the others. The action carries the day as typed, not the parsed number.
    m_cheatDayCount = intValue(day);
    auto self = std::dynamic_pointer_cast<SettingsMenuViewController>(shared_from_this());
    server().actions()->executeActionId(
        kDailyBonusActionId, names::kDailyBonusCountAction, self, Value::dictionary({ { "dayCount", day } }));
}

void SettingsMenuViewController::unlockAllBuildings()
{
    if (auto game = server().model<GameModel>())
        game->unlockBuildingsCheat = true;
}

void SettingsMenuViewController::finishAllConstruction()
{
    if (auto game = server().model<GameModel>())
        game->finishConstructionCheat = true;
}

void SettingsMenuViewController::unlockAllScenes()
{
    if (auto game = server().model<GameModel>())
        game->isSceneCheatEnabled = true;
}

void SettingsMenuViewController::unlockWonder(const std::string& wonder)
{
    if (auto game = server().model<GameModel>())
        game->wonderToUnlock = wonder;
}

void SettingsMenuViewController::createUser(const std::string& line)
{
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->setString(line, kUserIdKey);
    defaults->synchronize();
}

void SettingsMenuViewController::playQuest(const std::string& quest, int status)
{
    if (m_neighbours.questMock)
        m_neighbours.questMock(quest, status);
}

void SettingsMenuViewController::playScene(const std::string& sceneName)
{
    // This flag stays on even when one of the checks below stops the scene.
    unlockAllScenes();
    auto hog = server().missions();
    auto mission = hog ? hog->getMissionVOWithName(sceneName) : nullptr;
    if (!mission)
        return;
    auto user = server().user();
    // A missing cost counts as 0, and energy equal to the cost is enough: 10 passes for a scene
    // costing 10, 9 opens the popup. A missing user is treated like too little energy.
    const int cost = mission->energy_cost ? intValue(*mission->energy_cost) : 0;
    if (!user || user->energy() < cost) {
        ConsoleLog::info("Not enough energy.....");
        showPopup(names::kNotEnoughEnergyPopUp, Value());
        return;
    }
    auto scene = mission->sceneRecord();
    if (!m_neighbours.startScene)
        return;
    // The scene record's own name wins over the typed one, which fills in when the record or its
    // name is missing. A missing mid or background path is passed as a null value instead.
    m_neighbours.startScene(Value::dictionary({
        { "sceneName", scene && scene->name ? Value(*scene->name) : Value(sceneName) },
        { "mid", mission->mid ? Value(*mission->mid) : Value() },
        { "sceneURL", scene && scene->background_path ? Value(*scene->background_path) : Value() },
    }));
    if (m_neighbours.isTutorialMode && m_neighbours.isTutorialMode()
        && mission->name == SceneAssetManager::kBundledScene)
        NotificationCenter::defaultCenter().post(names::kTutorialStepNotification, nullptr,
            Value::dictionary({ { names::kTutorialStepKey, 6 }, { names::kStepModeKey, 1 } }));
}

void SettingsMenuViewController::executionCompletedWithActionId(int actionId, const Value& object)
{
    if (actionId != kDailyBonusActionId)
        return;
    const Value& data = object["dataVO"];
    auto user = server().user();
    if (!user)
        return;
    // The player's row as the server now keeps it; a figure it leaves out (-1) stays as it is.
    auto entity = singleRecordOf<UserEntity>(data["user_entity"], "the daily bonus's user_entity");
    // Lets the code below read entity without null checks when the answer has no such row.
    if (!entity)
        entity = std::make_shared<UserEntity>();
    // Both branches call this between beginEdit and update, so the login figures belong to the
    // same edit as the other changes.
    auto applyLoginFacts = [&] {
        if (entity->come_back_count != -1)
            user->setComeBackCount(entity->come_back_count);
        if (entity->daily_bonus_timestamp != -1)
            user->setDailyBonusStamp(entity->daily_bonus_timestamp);
        if (entity->last_login_date != -1)
            user->setLastLoginDate(entity->last_login_date);
    };
    // Days other than kDecorationDay can change the cash balance. The test uses the day remembered
    // from the command, not a figure in the answer.
    if (m_cheatDayCount != kDecorationDay) {
        user->beginEdit();
        if (entity->ingame_cash != -1)
            user->setIngameCash(entity->ingame_cash);
        applyLoginFacts();
        user->update();
        // The newspaper is launched here only if the tile hook exists and returns true; the
        // decoration day posts it without that test.
        if (m_neighbours.collectDailyBonusTile && m_neighbours.collectDailyBonusTile(m_cheatDayCount))
            NotificationCenter::defaultCenter().post(names::kLaunchNewspaper);
        return;
    }
    // The fifth day rewards a decoration, which goes to the inventory.
    auto placed = singleRecordOf<MuseumDecorationVO>(data["museum_deco"], "the daily bonus's museum_deco");
    auto definition = singleRecordOf<DecorationVO>(data["deco_vo"], "the daily bonus's deco_vo");
    auto game = server().model<GameModel>();
    // If one of the three is missing, the inventory and the popup are skipped, but the login
    // figures and the newspaper still follow.
    if (placed && definition && game) {
        // The definition is handed to the game before the getDecorationWithDid lookup below, and
        // the piece joins the user's list before its mdid is used to move it to the inventory.
        game->setDecorationDictionary({ definition });
        user->addToUserMuseumDecorationList(placed);
        user->moveToInventoryWithMdid(placed->mdid);
        // If the game model finds no definition for the placed piece's did, the popup gets a null
        // decoration.
        const bool known = game->getDecorationWithDid(intValueOf(placed->did)) != nullptr;
        showPopup(
            SentToInventory::kClassName, Value::dictionary({ { "decoration", known ? data["deco_vo"] : Value() } }));
    }
    user->beginEdit();
    applyLoginFacts();
    user->update();
    NotificationCenter::defaultCenter().post(names::kLaunchNewspaper);
}

} // namespace tessaly
