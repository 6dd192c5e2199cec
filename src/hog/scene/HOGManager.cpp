/*
 * Runs a hidden-object play from the choice of a scene to the return to the garden.
 * startHOGSceneSetup starts the loads of record, art and item texts; partCompleted and countPart
 * gather them until startGame can run, with an intro dialogue first if there is one. startGamePlay
 * then creates the mode object, which receives the taps and supplies the record to save. m_play
 * numbers the plays, and answers and delayed callbacks carrying an older number are dropped.
 */
#include "hog/scene/HOGManager.h"
#include "hog/scene/SceneSession.h"

#include "foundation/UserDefaults.h"
#include "hog/play/GamePlayInterface.h"
#include "hog/play/HogLoadingAnimationController.h"
#include "hog/play/ProgressStatusVO.h"
#include "hog/play/ScenePlayCalls.h"
#include "hog/play/SceneProgressAction.h"
#include "hog/play/SceneProgressBlitzAction.h"
#include "hog/scene/HOGLoadSceneAssetAction.h"
#include "hog/scene/HOGLoadSceneDataAction.h"
#include "hog/scene/HogBottomHudController.h"
#include "hog/scene/HogTopHudController.h"
#include "hog/scene/MovieClip.h"
#include "hog/scene/MovieClipHandle.h"
#include "hog/scene/SceneItemsVO.h"
#include "hog/scene/SceneModel.h"
#include "hog/scene/SceneScrollView.h"
#include "hog/scene/UIHOGScene.h"
#include "server/ErrorVO.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/UserModel.h"
#include "server/texts/UITextManager.h"
#include "server/texts/UITextManagerDelegate.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/MissionVO.h"
#include "shell/BasePanel.h"
#include "shell/IMainViewController.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "ui/ScrollView.h"

#include <cstdlib>
#include <mutex>

namespace tessaly {

namespace {

constexpr std::string_view kMusicExtension = ".mp3";
constexpr const char* kFailedTitleKey = "scene_failed_title";
constexpr const char* kFailedMessageKey = "scene_failed_message";
constexpr const char* kFailedButtonKey = "scene_failed_okay";
// Built-in wording for the failure notice, used when the text store has none under the three keys
// above.
constexpr const char* kFailedTitle = "场景暂时无法打开";
constexpr const char* kFailedMessage = "场景没有加载成功，请稍后再试。";
constexpr const char* kFailedButton = "确定";

std::shared_ptr<GameModel> gameModel(ServerSession& server)
{
    return server.model<GameModel>();
}

// The modes a play-mode object exists for.
bool isPlayableMode(int mode)
{
    return mode == SceneItemsVO::kModeStandard || mode == SceneItemsVO::kModeFlashlight
        || mode == SceneItemsVO::kModeParadox || mode == SceneItemsVO::kModeBlitz;
}

// Ids and names may come as text or as a number. A value of another kind gives an empty text,
// which atoi later reads as mission 0.
std::string textOf(const Value& value)
{
    if (value.isString())
        return value.asString();
    if (value.isNumber())
        return std::to_string(value.asInt());
    return {};
}

std::string uiText(const char* key, const char* className, const char* fallback)
{
    auto text = UITextManager::getUITextByKey(key, className);
    // The store answers a missing text with its own key path.
    if (!text || text->find(key) != std::string::npos)
        return fallback;
    return *text;
}

} // namespace

// The delegate of one play's actions and item-text load: parts of an earlier play are dropped.
class HOGManager::PlayLink : public ActionManagerDelegate, public UITextManagerDelegate {
public:
    PlayLink(std::weak_ptr<HOGManager> manager, int play)
        : m_manager(std::move(manager))
        , m_play(play)
    {
    }
    void executionCompletedWithActionId(int actionId, const Value& object) override
    {
        if (auto manager = current())
            manager->partCompleted(actionId, object);
    }
    bool executionFailedWithActionId(int actionId, const Value& object) override
    {
        // Unless the coordinator deals with it, the gateway's default handling says what went wrong.
        auto manager = current();
        return manager && manager->partFailed(actionId, object);
    }
    void isXmlLoaded() override
    {
        if (auto manager = current())
            manager->itemTextsLoaded();
    }
    void isXmlLoadFailed() override
    {
        if (auto manager = current())
            manager->itemTextsFailed();
    }

private:
    // Null once the manager is gone or m_play has moved on, and the callers then drop the answer.
    // The pointer returned also keeps the manager alive during the call.
    std::shared_ptr<HOGManager> current() const
    {
        auto manager = m_manager.lock();
        return manager && manager->m_play == m_play ? manager : nullptr;
    }
    std::weak_ptr<HOGManager> m_manager;
    int m_play;
};

std::shared_ptr<HOGManager> HOGManager::sharedInstance()
{
    return SceneSession::answer([](SceneSession& scenes) { return scenes.coordinator(); });
}

std::shared_ptr<HOGManager> HOGManager::of(const std::shared_ptr<ViewManager>& views)
{
    return SceneSession::coordinatorOn(views.get());
}

// Returns the pointer the session holds, which can be null, instead of asking coordinator() for
// one.
std::shared_ptr<HOGManager> HOGManager::existingInstance()
{
    return SceneSession::answer([](SceneSession& scenes) { return scenes.objects().manager; });
}

HOGManager::HOGManager(std::weak_ptr<ServerSession> server, SceneSession& scenes)
    : m_server(std::move(server))
    , m_scenes(&scenes)
{
    // Taps are observed for the coordinator's whole life, not per play; onValidMovieClipTap
    // ignores those that arrive while there is no mode object.
    m_tapObserver = NotificationCenter::defaultCenter().observe(
        UIHOGScene::kValidMovieClipTapped, nullptr, [this](const Notification& n) { onValidMovieClipTap(n.userInfo); });
    observeStartupNotifications();
}

HOGManager::~HOGManager() = default;

// ---- Helpers

ServerSession& HOGManager::server() const
{
    return ServerSession::of(m_server);
}

bool HOGManager::isTutorial() const
{
    return m_collaborators.isTutorialMode && m_collaborators.isTutorialMode();
}

// Tells a preference never stored from one stored as off. musicOn is false for both, but startGame
// leaves the music alone only in the first case.
bool HOGManager::musicDefaultExists() const
{
    auto defaults = UserDefaults::standardUserDefaults();
    return defaults && defaults->contains(std::string(AudioManager::kMusicOnKey));
}

bool HOGManager::musicOn() const
{
    return musicDefaultExists()
        && UserDefaults::standardUserDefaults()->boolForKey(std::string(AudioManager::kMusicOnKey));
}

void HOGManager::switchMusic(const std::string& track)
{
    if (m_collaborators.setMusicMuted)
        m_collaborators.setMusicMuted(true);
    if (m_collaborators.playMusicTrack)
        m_collaborators.playMusicTrack(track);
}

// Differs from switchMusic only in passing false to setMusicMuted before the track is chosen.
void HOGManager::playMusicLoop(const std::string& track)
{
    if (m_collaborators.setMusicMuted)
        m_collaborators.setMusicMuted(false);
    if (m_collaborators.playMusicTrack)
        m_collaborators.playMusicTrack(track);
}

// The collaborator's view comes first, then the main controller's. The result can be null, in
// which case startLoadingScreen leaves its view unattached.
std::shared_ptr<View> HOGManager::rootView() const
{
    if (m_collaborators.rootView)
        return m_collaborators.rootView();
    auto controller = IMainViewController::shared();
    return controller ? controller->view() : nullptr;
}

// Read from the scene model, so it belongs to the current play only after the data action has
// completed. Before that it is 0 or the id of whatever record the model still holds.
int HOGManager::sceneId() const
{
    auto model = server().model<SceneModel>();
    return model && model->sceneItemsVO() ? model->sceneItemsVO()->sceneId : 0;
}

// Gives the action the current play's link as its delegate, so that its answer is checked against
// m_play on arrival.
void HOGManager::execute(int actionId, const char* actionName, const Value& parameters)
{
    server().actions()->executeActionId(actionId, actionName, m_link, parameters);
}

// ---- Scene selection

void HOGManager::startSelectPanel(const std::optional<std::string>& storyId)
{
    auto& center = NotificationCenter::defaultCenter();
    auto views = this->views();
    center.post(ViewManager::kInactivateIsoLayer, this);
    if (views && views->hooks().playSound)
        views->hooks().playSound(kSelectSound);
    center.post(names::kResetModes, this);
    views->showSceneSelect(storyId ? Value::dictionary({ { "stid", *storyId } }) : Value());
    center.post(ViewManager::kActivateIsoLayer, this);
    // Opening the selection is reported as tutorial step 6; startGamePlay reports step 7.
    if (isTutorial())
        center.post(names::kTutorialStepNotification, nullptr,
            Value::dictionary({ { names::kTutorialStepKey, 6 }, { names::kStepModeKey, 0 } }));
    if (const auto& garden = views->isoLayer()) {
        if (View* overlay = garden->viewWithTag(kGardenOverlayTag))
            overlay->removeFromSuperview();
    }
}

void HOGManager::showOfferTimeExpired()
{
    // The selection panel is closed before the notice opens; the notice's main button opens a new
    // one through onButtonClick.
    if (auto panel = views() ? views()->getPopupIfOpen(names::kSceneSelectPanel) : nullptr)
        panel->close();
    GenericPopUp::open(
        { Value::dictionary({ { "style", 0 },
              { "title", UITextManager::getUITextByKey("expire_popup_title", kFeaturedTexts).value_or("") },
              { "message", UITextManager::getUITextByKey("expire_popup_description", kFeaturedTexts).value_or("") },
              { "button1Text", UITextManager::getUITextByKey("expire_popup_okay", kFeaturedTexts).value_or("") } }),
            false },
        weak_from_this());
}

// The close button closes the notice, and the main button goes to scene selection without closing
// the notice here. Other ids do nothing.
void HOGManager::onButtonClick(Control*, int buttonId, GenericPopUp& popup)
{
    if (buttonId == GenericPopUpDelegate::kCloseButtonId) {
        popup.close();
    } else if (buttonId == GenericPopUpDelegate::kMainButtonId) {
        startSelectPanel(std::nullopt);
    }
}

// ---- Starting a play

void HOGManager::startHOGScene(const Value& record)
{
    // Cached at the start because the interstitial may be wanted when this play's save reply
    // arrives in partCompleted.
    if (m_collaborators.ad)
        m_collaborators.ad->preCacheInterstitial();
    if (auto views = this->views()) {
        if (auto panel = views->getPopupIfOpen(names::kSceneSelectPanel))
            panel->close();
        views->switchToMode(ViewManager::kViewModeScene);
    }
    currentMissionId = textOf(record["mid"]);
    if (musicOn())
        switchMusic(kSceneTrack);
    startHOGSceneSetup(record, SceneItemsVO::kModeStandard);
}

// Unlike the standard start, this one caches no ad and leaves an open selection panel alone.
void HOGManager::startHOGBlitzScene(const Value& record)
{
    if (auto views = this->views())
        views->switchToMode(ViewManager::kViewModeScene);
    currentMissionId = textOf(record["mid"]);
    if (musicOn())
        switchMusic(kSceneTrack);
    startHOGSceneSetup(record, SceneItemsVO::kModeBlitz);
}

void HOGManager::startHOGSceneSetup(Value record, int type)
{
    // A new play: whatever an earlier one still has on its way is dropped.
    ++m_play;
    // Made after the increment, because a link keeps the number it is given: one made before it
    // would never match m_play, and its answers would be dropped.
    m_link = std::make_shared<PlayLink>(weak_from_this(), m_play);
    if (m_collaborators.emptyArtCaches)
        m_collaborators.emptyArtCaches();
    currentSceneName = textOf(record["sceneName"]);
    currentMissionId = textOf(record["mid"]);
    const int mid = std::atoi(currentMissionId.c_str());
    auto hog = server().missions();
    // Set before the loads, since startGame takes the background music from this mission. Without
    // a missions model it becomes null.
    if (auto game = gameModel(server()))
        game->currentMission = hog ? hog->getMissionVO(mid) : nullptr;
    if (!UIHOGScene::isPad()) {
        if (const auto& popups = views() ? views()->popupLayer() : nullptr) {
            if (View* overlay = popups->viewWithTag(kTileOverlayTag))
                overlay->removeFromSuperview();
        }
    }
    startLoadingScreen();
    hasIntroInterstatials = m_collaborators.introFor && !m_collaborators.introFor(mid).isNull();
    // Both routes add up to 4. Without an intro the parts are art, record, acknowledged start and
    // item texts. With one the count begins at 1 and the start is left out, because it is sent
    // only after the dialogue.
    countFlag = hasIntroInterstatials ? 1 : 0;
    // Cleared with the clips of the last play, so startGame can tell whether this play's art has
    // come.
    hasSceneHierarchy = false;
    sceneRoot.reset();
    sceneTouchable.clear();
    // Written as text, one of the two forms HOGLoadSceneDataAction reads. The record is this
    // method's own copy, so the caller's value need not carry the mode or the user id.
    record.set("gamePlayMode", Value(std::to_string(type)));
    // Only a real boolean counts. While this is set, abandonPlay also aborts the mission on the
    // server.
    m_resumed = record["resumed"].isBool() && record["resumed"].asBool();
    std::string userId;
    if (type == SceneItemsVO::kModeBlitz) {
        // In blitz the id sent is that of the scene's owner, not the player: the record's
        // "ownerId" if it is a text with content, otherwise the active friend, otherwise empty.
        if (record["ownerId"].isString() && !record["ownerId"].asString().empty())
            userId = record["ownerId"].asString();
        else if (m_collaborators.activeFriendUserId)
            userId = m_collaborators.activeFriendUserId().value_or("");
    } else if (auto user = server().user()) {
        userId = user->userId().value_or("");
    }
    // Kept for saveSceneProgress, so the result goes to this owner even if another friend has
    // become the active one by then.
    m_blitzOwner = type == SceneItemsVO::kModeBlitz ? userId : std::string();
    record.set("userId", Value(userId));
    m_record = record;
    TRACE_LINE(kTraceInfo, "scene {} mission {} type {}", currentSceneName, currentMissionId, type);
    // An action can fail during the call that starts it. partFailed then abandons the play and
    // raises m_play, and the loads that follow must not be started for it.
    const int play = m_play;
    execute(kDataActionId, HOGLoadSceneDataAction::kClassName, record);
    if (m_play == play)
        execute(kAssetActionId, HOGLoadSceneAssetAction::kClassName, record);
    if (m_play == play) {
        if (m_collaborators.downloadItemTexts)
            m_collaborators.downloadItemTexts(currentSceneName, m_link);
        else
            server().texts()->downloadMissionItemsText(currentSceneName, m_link);
    }
}

// ---- The handshake

void HOGManager::partCompleted(int actionId, const Value& object)
{
    switch (actionId) {
    case kAssetActionId: {
        sceneRoot = MovieClipHandle::unwrap(object[HOGLoadSceneAssetAction::kRootKey]);
        sceneTouchable.clear();
        const Value& touchable = object[HOGLoadSceneAssetAction::kTouchableKey];
        if (touchable.isArray()) {
            for (const Value& item : touchable.items()) {
                // Entries that hold no clip are left out, so sceneTouchable has no null pointers.
                if (auto clip = MovieClipHandle::unwrap(item))
                    sceneTouchable.push_back(std::move(clip));
            }
        }
        // A successful asset action can still come without a root, as it leaves the key out when
        // no root clip was built.
        if (!sceneRoot) {
            TRACE_LINE(kTraceErr, "scene {}: the art carries no root clip", currentSceneName);
            abandonPlay(true);
            return;
        }
        hasSceneHierarchy = true;
        countPart();
        return;
    }
    case kDataActionId: {
        auto model = server().model<SceneModel>();
        // From here the mode in the server's record counts, not the one the play was started with.
        // Without a record it is 0.
        gameMode = model && model->sceneItemsVO() ? model->sceneItemsVO()->gameMode : 0;
        if (!isPlayableMode(gameMode)) {
            // No play mode could run it: the player is told and taken back, not left loading.
            TRACE_LINE(
                kTraceErr, "scene {}: the server's play mode {} is none the game plays", currentSceneName, gameMode);
            abandonPlay(true);
            return;
        }
        // sendStart can end the play before it returns. Counting the part after that would add to
        // a play already given up.
        const int play = m_play;
        if (!hasIntroInterstatials)
            sendStart();
        if (m_play == play)
            countPart();
        return;
    }
    case kStartActionId: {
        const int play = m_play;
        // Notes the mission as open once the server has acknowledged its start. saveSceneProgress
        // clears the note, and so does abortFromScene when it is given the same mission.
        m_openPlayMission = std::atoll(currentMissionId.c_str());
        m_openPlayOwner = m_blitzOwner;
        // With an intro the other parts are in and the dialogue is over, so this reply starts the
        // play directly. Without one it is a part like the others.
        if (hasIntroInterstatials) {
            removeLoadingScreen();
            startGamePlay();
        } else {
            countPart();
        }
        // Blitz asks for no friends' scores, and neither does a play that was replaced or
        // abandoned while it was being started.
        if (m_play == play && gameMode != SceneItemsVO::kModeBlitz)
            loadSceneFriendsScore();
        return;
    }
    case kScoresActionId: {
        const Value& payload = object["payload"];
        // A reply without a payload keeps the scores already held.
        if (payload.isNull() || payload.isUndefined())
            return;
        if (auto game = gameModel(server()))
            game->currentSceneFriendsScore = payload;
        return;
    }
    case kSceneProgressActionId: {
        const Value& dataVO = object["dataVO"];
        auto game = gameModel(server());
        auto user = server().user();
        const int limit = game && game->gameRules ? game->gameRules->interstitialAdLevelLimit : 0;
        const int level = m_collaborators.playerLevel ? m_collaborators.playerLevel() : (user ? user->level() : 0);
        const bool fullScreen = m_collaborators.showFullScreenAd ? m_collaborators.showFullScreenAd() : true;
        // All the conditions must hold: an ad source, no tutorial, full-screen ads allowed, a
        // player who is not a payer, and a high enough level. With a limit of 5, level 4 sees no
        // ad and level 5 does; missing rules make the limit 0. The ad comes before the reply is
        // checked, so it does not depend on a progress record.
        if (m_collaborators.ad && !isTutorial() && fullScreen && !(game && game->isPayer) && level >= limit)
            m_collaborators.ad->showInterstitial();
        if (!recordFrom<ProgressStatusVO>(dataVO)) {
            // No result to show: the player is not left in the ended scene.
            TRACE_LINE(kTraceErr, "scene {}: the save reply holds no progress record", currentSceneName);
            hideHOGScene();
            return;
        }
        // The player may have left the scene before the reply came, and then there is no mode
        // object to show the result on.
        if (m_gameModeInstance)
            m_gameModeInstance->showSceneComplete(dataVO);
        if (gameMode == SceneItemsVO::kModeBlitz)
            hideBlitzExclamation();
        return;
    }
    default: return;
    }
}

// The answer says whether the coordinator has dealt with the failure: true stops the default
// handling and false lets it run. The load and start cases abandon the play first, which also
// drops its other parts still on their way.
bool HOGManager::partFailed(int actionId, const Value& object)
{
    switch (actionId) {
    case kAssetActionId:
        TRACE_LINE(kTraceErr, "scene {}: the art did not load", currentSceneName);
        abandonPlay(true);
        return false;
    case kDataActionId:
        if (m_resumed) {
            // The scene a killed game left cannot be loaded again: it is given up, and the player
            // stays in the garden with the scene's own notice instead of the game's end.
            TRACE_LINE(kTraceErr, "scene {}: the resumed scene did not load: given up", currentSceneName);
            abandonPlay(true);
            return true;
        }
        // The load action says so itself (the loading-failed popup).
        abandonPlay(false);
        return false;
    case kStartActionId: {
        TRACE_LINE(kTraceErr, "scene {}: the start was not acknowledged", currentSceneName);
        if (m_resumed) {
            abandonPlay(true);
            return true;
        }
        // No notice from here: the player gets either the energy offer or the gateway's message.
        // Abandoning first brings the garden back before the offer opens.
        abandonPlay(false);
        // Refused for want of energy (the server's figure is lower than the one shown here): the
        // player meets the energy offers, as a tile does when it sees the shortage itself.
        auto error = object.isKeyed() ? ErrorVO::fromValue(object["errorVO"]) : nullptr;
        if (error && error->errorCode == ErrorVO::kNotEnoughEnergy) {
            if (auto views = this->views())
                views->showPopup(names::kNotEnoughEnergyPopUp, nullptr, Value());
            return true;
        }
        // Otherwise the gateway shows its own message.
        return false;
    }
    case kSceneProgressActionId:
        // The gateway has shown its message; the ended scene has nothing more to offer.
        TRACE_LINE(kTraceErr, "scene {}: the play was not saved", currentSceneName);
        // Without a mode object the scene has already been left, and leaving it again would reset
        // the view mode a second time.
        if (m_gameModeInstance)
            hideHOGScene();
        return false;
    default:
        // Friends' scores and the abort leave the play as it is.
        return false;
    }
}

void HOGManager::itemTextsLoaded()
{
    countPart();
}

// The item texts are as necessary as the art: without them the count cannot be completed, so the
// play ends here.
void HOGManager::itemTextsFailed()
{
    TRACE_LINE(kTraceErr, "scene {}: the item texts did not load", currentSceneName);
    abandonPlay(true);
}

// The parts may arrive in any order, and the last one starts the game.
void HOGManager::countPart()
{
    ++countFlag;
    // An equality test, so a further part does not start the game again. That happens when the
    // intro has vanished: startGame begins the play itself, and the reply to its start then takes
    // the count past the total.
    if (countFlag == kAllParts)
        startGame();
}

// Needs the loaded record, because sceneId() reads the scene model. For that reason it is sent
// when the data part completes or later, never along with the loads.
void HOGManager::sendStart()
{
    server().actions()->execute<HOGStartSceneAction>(
        kStartActionId, m_link, { .sceneId = std::to_string(sceneId()), .missionId = currentMissionId });
}

void HOGManager::loadSceneFriendsScore()
{
    server().actions()->execute<GetMissionScoreAction>(kScoresActionId, m_link);
}

// Gives up the current play at any stage before it runs. Raising m_play and dropping the link come
// first, so that neither an answer on its way nor anything set off by the steps below can reach
// the play. hideHOGScene comes last and returns the player to the garden.
void HOGManager::abandonPlay(bool showNotice)
{
    ++m_play;
    m_link.reset();
    if (m_resumed) {
        // Not offered again at the next launch.
        m_resumed = false;
        abortFromScene(Value(currentMissionId));
    }
    if (showNotice) {
        GenericPopUp::open(
            { Value::dictionary({ { "style", 0 }, { "title", uiText(kFailedTitleKey, kOwnTexts, kFailedTitle) },
                  { "message", uiText(kFailedMessageKey, kOwnTexts, kFailedMessage) },
                  { "button1Text", uiText(kFailedButtonKey, kOwnTexts, kFailedButton) } }),
                false });
    }
    // Taken away at once, without the fade of removeLoadingScreen, as there is no scene to reveal
    // beneath it.
    if (m_loading) {
        if (auto loadingView = m_loading->view)
            loadingView->removeFromSuperview();
        m_loading.reset();
    }
    hideHOGScene();
}

// ---- All parts in

void HOGManager::startGame()
{
    auto model = server().model<SceneModel>();
    // Keeps the mode already known if the model holds no record.
    gameMode = model && model->sceneItemsVO() ? model->sceneItemsVO()->gameMode : gameMode;
    if (!hasSceneHierarchy) {
        TRACE_LINE(kTraceErr, "sceneMovieClipHierarchy must be initialized by now");
        abandonPlay(true);
        return;
    }
    // The clips have to be in the scene before its view is shown, which both showInterstitials and
    // startGamePlay do.
    m_scenes->scene()->initializeScene(sceneRoot, sceneTouchable,
        gameMode == SceneItemsVO::kModeFlashlight ? UIHOGScene::kTypeDark : UIHOGScene::kTypeNormal);
    // A player who never stored a music preference keeps whatever is playing. Music stored as off,
    // or a blitz play, streams no mission track.
    if (musicDefaultExists()) {
        if (!musicOn() || gameMode == SceneItemsVO::kModeBlitz) {
            if (m_collaborators.setMusicMuted)
                m_collaborators.setMusicMuted(true);
        } else {
            if (m_collaborators.setMusicMuted)
                m_collaborators.setMusicMuted(true);
            auto game = gameModel(server());
            const std::string music
                = game && game->currentMission && game->currentMission->bgMusic ? *game->currentMission->bgMusic : "";
            // A record that already names the file keeps its one extension.
            const std::string file = music.ends_with(kMusicExtension) ? music : music + std::string(kMusicExtension);
            // A mission whose music is "park" streams "park.mp3" from the sounds folder, and so
            // does one whose music is "park.mp3".
            if (m_collaborators.streamMusic)
                m_collaborators.streamMusic(std::string(kSoundsFolder) + file);
        }
    }
    if (hasIntroInterstatials) {
        const int mid = std::atoi(currentMissionId.c_str());
        // Asked again, because the answer that set hasIntroInterstatials dates from before the
        // loads.
        const Value action = m_collaborators.introFor ? m_collaborators.introFor(mid) : Value();
        if (action.isNull()) {
            // The quests moved on while the scene loaded: play without the dialogue.
            hasIntroInterstatials = false;
            const int play = m_play;
            removeLoadingScreen();
            startGamePlay();
            // The start was held back for the dialogue, so it is sent now, unless starting the
            // play has already replaced or abandoned it.
            if (m_play == play)
                sendStart();
            return;
        }
        if (m_collaborators.isIntroLoaded && m_collaborators.isIntroLoaded(action)) {
            showInterstitials(action);
        } else if (m_collaborators.waitForIntroTexts) {
            // The texts may arrive after the coordinator has gone or another play has begun. The
            // weak pointer covers the first case and the play number the second.
            std::weak_ptr<HOGManager> weak = weak_from_this();
            const int play = m_play;
            m_collaborators.waitForIntroTexts(action, [weak, play, action] {
                auto self = weak.lock();
                if (self && self->m_play == play)
                    self->showInterstitials(action);
            });
        }
        return;
    }
    // Without an intro the start was one of the counted parts, so the server has already
    // acknowledged it.
    removeLoadingScreen();
    startGamePlay();
}

// Shows the scene with the dialogue, but does not begin the play. That takes two more steps:
// viewClosed sends the start, and its reply in partCompleted calls startGamePlay.
void HOGManager::showInterstitials(const Value& action)
{
    removeLoadingScreen();
    if (m_collaborators.markIntroShown)
        m_collaborators.markIntroShown(action);
    auto scene = m_scenes->scene();
    // Added only when it has no parent view, so a scene already in place keeps its position in the
    // layer.
    if (const auto& layer = views() ? views()->hogLayer() : nullptr; layer && !scene->view()->superview())
        layer->addSubview(scene->view());
    scene->view()->setHidden(false);
    if (m_collaborators.showIntroConversation) {
        std::weak_ptr<HOGManager> weak = weak_from_this();
        const int play = m_play;
        m_collaborators.showIntroConversation(action, [weak, play](int type) {
            auto self = weak.lock();
            if (self && self->m_play == play)
                self->viewClosed(type);
        });
    }
}

void HOGManager::viewClosed(int type)
{
    // Only a close of type 0 leads on to the play.
    if (type != 0)
        return;
    // Covers the scene again while the start is on its way; its reply removes this screen.
    startLoadingScreen();
    sendStart();
}

// ---- Loading screen

void HOGManager::startLoadingScreen()
{
    // An earlier loading view is removed first, so two of them are never stacked.
    if (m_loading && m_loading->view)
        m_loading->view->removeFromSuperview();
    m_loading = std::make_shared<HogLoadingAnimationController>(m_collaborators.views);
    if (auto root = rootView())
        root->addSubview(m_loading->view);
}

void HOGManager::removeLoadingScreen()
{
    // m_loading stays set during the fade. The completion block compares it with the controller
    // that was fading, and so notices when startLoadingScreen has put up a new one.
    auto loading = m_loading;
    if (!loading)
        return;
    std::weak_ptr<HOGManager> weak = weak_from_this();
    const int play = m_play;
    auto loadingView = loading->view;
    // Weak links only: the fade's end is kept by the view's own layer.
    std::weak_ptr<HogLoadingAnimationController> weakLoading = loading;
    // The scene takes taps once the loading screen has faded from over it: a tap the player gave
    // before (the second and third of a double tap on the replay that started this play) is no
    // miss of the new round, and never opens its "take it easy" warning.
    m_scenes->scene()->disableSceneTouch = true;
    View::animate(
        kFadeSeconds, [loadingView] { loadingView->setAlpha(0); },
        [weak, play, weakLoading](bool finished) {
            auto self = weak.lock();
            auto loading = weakLoading.lock();
            // However the fade ended, unless a later loading screen covers the scene again.
            if (self && self->m_play == play && (!self->m_loading || self->m_loading == loading))
                self->m_scenes->scene()->disableSceneTouch = false;
            if (!finished || !loading)
                return;
            loading->view->removeFromSuperview();
            if (!self || self->m_loading != loading)
                return;
            self->m_loading.reset();
            if (self->m_play != play)
                return;
            auto zoom = self->m_scenes->scene()->zoomView();
            // Flashlight scenes and the tutorial keep the zoom they have; the others glide to
            // kLoadedZoom once the loading view is gone.
            if (zoom && self->gameMode != SceneItemsVO::kModeFlashlight && !self->isTutorial()) {
                std::weak_ptr<ScrollView> weakZoom = zoom;
                View::animate(kFadeSeconds, [weakZoom] {
                    if (auto z = weakZoom.lock())
                        z->setZoomScale(kLoadedZoom, false);
                });
            }
        });
}

// ---- Play

void HOGManager::startGamePlay()
{
    // Loaded: from here the resumed scene is a play like any other.
    m_resumed = false;
    auto scene = m_scenes->scene();
    auto top = m_scenes->topHud();
    auto bottom = m_scenes->bottomHud();
    if (!isPlayableMode(gameMode)) {
        TRACE_LINE(kTraceWarn, "no play mode for mode {}", gameMode);
        m_gameModeInstance.reset();
    } else {
        // Index 0 places the scene beneath whatever the layer already holds.
        if (const auto& layer = views() ? views()->hogLayer() : nullptr; layer && !scene->view()->superview())
            layer->insertSubview(scene->view(), 0);
        scene->view()->setHidden(false);
        // A collaborator may supply the mode object; otherwise the factory of GamePlayInterface
        // makes it.
        m_gameModeInstance = m_collaborators.makePlayMode
            ? m_collaborators.makePlayMode(gameMode, m_collaborators.views)
            : GamePlayInterface::createForMode(gameMode, m_collaborators.views);
        if (m_gameModeInstance) {
            // Set before initializeView, so the mode object already has its coordinator while it
            // builds its view.
            m_gameModeInstance->setCoordinator(weak_from_this());
            m_gameModeInstance->initializeView();
            top->view->setHidden(false);
            bottom->view->setHidden(false);
            View* itemList = bottom->view->viewWithTag(1);
            // Paradox hides the item list and fills in its hidden objects instead. Blitz updates
            // the bottom bar but leaves the list's visibility as it is, and the other modes show
            // the list.
            if (gameMode == SceneItemsVO::kModeParadox) {
                if (itemList)
                    itemList->setHidden(true);
                m_gameModeInstance->populateHiddenObjects();
            } else {
                if (itemList && gameMode != SceneItemsVO::kModeBlitz)
                    itemList->setHidden(false);
                m_gameModeInstance->updateBottomHud();
            }
        }
    }
    bottom->hintSetup();
    top->initializeHud();
    if (auto mode = m_gameModeInstance) {
        // The one-character text "0"; the two ids below come from the current mission and the
        // loaded record.
        mode->mdid = std::string(1, '0');
        mode->mid = std::atoi(currentMissionId.c_str());
        mode->sid = sceneId();
    }
    // Step 7 is reported only when the tutorial runs on the bundled scene.
    if (isTutorial() && currentSceneName == SceneAssetManager::kBundledScene)
        NotificationCenter::defaultCenter().post(names::kTutorialStepNotification, nullptr,
            Value::dictionary({ { names::kTutorialStepKey, 7 }, { names::kStepModeKey, 0 } }));
}

void HOGManager::onValidMovieClipTap(const Value& userInfo)
{
    if (!m_gameModeInstance)
        return;
    const Point p = UIHOGScene::pointOf(userInfo[UIHOGScene::kPositionTapKey]);
    auto clip = m_scenes->scene()->clipOf(userInfo[UIHOGScene::kMovieClipKey]);
    // A local owner, because a find may end the play, and hideHOGScene would then release
    // m_gameModeInstance during the call. Coordinates are cut to whole numbers: a tap at 120.7,
    // 64.2 is passed on as 120, 64.
    auto mode = m_gameModeInstance;
    mode->objectFoundInstance("name", clip, static_cast<int>(p.x), static_cast<int>(p.y));
}

void HOGManager::saveSceneProgress()
{
    if (!m_gameModeInstance)
        return;
    TRACE_LINE(kTraceInfo, "object={},mdid={}, mid={}, sid={}", static_cast<const void*>(m_gameModeInstance.get()),
        m_gameModeInstance->mdid, m_gameModeInstance->mid, m_gameModeInstance->sid);
    // Cleared before the save is sent, so the play no longer counts as open whatever the reply
    // says.
    m_openPlayMission = 0;
    m_openPlayOwner.clear();
    Value record = m_gameModeInstance->sceneProgressRecord();
    if (gameMode != SceneItemsVO::kModeBlitz) {
        server().actions()->execute<SceneProgressAction>(kSceneProgressActionId, m_link, { .record = record });
        return;
    }
    // The owner noted at the start comes first; the friend active now is asked only when that was
    // empty.
    std::string friendId = m_blitzOwner;
    if (friendId.empty() && m_collaborators.activeFriendUserId)
        friendId = m_collaborators.activeFriendUserId().value_or("");
    server().actions()->execute<SceneProgressBlitzAction>(
        kSceneProgressActionId, m_link, { .record = record, .friendId = friendId });
}

void HOGManager::abortFromScene(const Value& mid)
{
    HOGStartup::abortFromScene(mid);
    // The id may be a number or a text: "42" gives 42, and text that does not start with a number
    // gives 0.
    const long long id = mid.isNumber() ? mid.asInt() : std::atoll(textOf(mid).c_str());
    // Aborting another mission leaves the note of the open play alone.
    if (id == m_openPlayMission) {
        m_openPlayMission = 0;
        m_openPlayOwner.clear();
    }
    // The abort's reply is not read; it needs no play link.
    server().actions()->execute<AbortSceneAction>(kAbortActionId, {}, { .mid = std::to_string(id) });
}

void HOGManager::hideBlitzExclamation()
{
    if (m_collaborators.hideBlitzExclamation)
        m_collaborators.hideBlitzExclamation();
}

// ---- Leaving

void HOGManager::hideHOGScene()
{
    // Also called for a play that failed while loading, before a mode object exists. That is why
    // only the menu, the bars and the scene's view depend on m_gameModeInstance, while the clips,
    // scene and hints are reset in either case.
    hasSceneHierarchy = false;
    sceneRoot.reset();
    sceneTouchable.clear();
    if (musicOn())
        switchMusic(std::string(AudioManager::kDefaultMusic));
    auto scene = m_scenes->scene();
    scene->resetUIHogScene();
    auto bottom = m_scenes->bottomHud();
    bottom->disableHints();
    auto top = m_scenes->topHud();
    if (m_gameModeInstance) {
        // The menu is reached through the mode object, so it has to be removed before that object
        // is released below.
        if (auto menu = m_gameModeInstance->settingsMenuView())
            menu->removeFromSuperview();
        // gameMode is not cleared on leaving, so it still names the play that has just ended.
        if (gameMode == SceneItemsVO::kModeBlitz)
            bottom->setHogMode();
        scene->view()->setHidden(true);
        top->view->setHidden(true);
        bottom->view->setHidden(true);
        m_gameModeInstance.reset();
    }
    if (m_collaborators.showGardenBars)
        m_collaborators.showGardenBars();
    // Comes last, when the scene has been reset and its views hidden, so the garden does not
    // appear with parts of the play still showing.
    if (auto views = this->views())
        views->switchToMode(ViewManager::kViewModeGarden);
}

} // namespace tessaly
