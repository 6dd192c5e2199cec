#pragma once

#include "foundation/MemberList.h"

#include "AssetManager/SceneAssetManager.h"
#include "audio/AudioManager.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "hog/scene/HOGStartup.h"
#include "isoEngine/IHOGManager.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "server/boot/StartupDone.h"
#include "shell/IInterstitialAd.h"
#include "shell/IMainViewController.h"
#include "shell/SharedNames.h"
#include "shell/popups/GenericPopUpDelegate.h"
#include "shell/popups/NotEnoughGoldSilverPopUp.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class IBuildingDrawer;
class HogLoadingAnimationController;
class IHOGGardenLink;
class MissionVO;
class MovieClip;
class ScenePlayMode;
class SceneSession;
class ServerSession;
class UITextManagerDelegate;
class View;
class ViewManager;

// The coordinator of a hidden-object scene play: opens the scene selection, sets a play up,
// gathers its four parts (scene data, art, item texts, start acknowledgement) in any order, shows
// the quest's intro dialogue, starts the play mode, forwards taps, saves, and gives the screen
// back to the garden. It keeps the start-up loads of the shell's interface.
class HOGManager : public HOGStartup,
                   public IHOGManager,
                   public GenericPopUpDelegate,
                   public std::enable_shared_from_this<HOGManager> {
public:
    static constexpr const char* kSelectSound = "ButtonTimeMachine";
    static constexpr const char* kSceneTrack = "timetravel";
    static constexpr const char* kSoundsFolder = "Sounds/";
    static constexpr const char* kFadeAnimation = "TranslateUIImageView";
    static constexpr const char* kFeaturedTexts = "FeaturedAdChapter";
    static constexpr const char* kOwnTexts = "HOGManager";
    static constexpr int kGardenOverlayTag = 1249811;
    static constexpr int kTileOverlayTag = 1900000;
    static constexpr int kSceneProgressActionId = 1003;
    static constexpr int kAssetActionId = 1000;
    static constexpr int kDataActionId = 1001;
    static constexpr int kStartActionId = 1006;
    static constexpr int kAbortActionId = 1008;
    static constexpr int kScoresActionId = 2003;
    static constexpr int kAllParts = 4;
    static constexpr double kFadeSeconds = 1.0;
    static constexpr double kLoadedZoom = 1.3;

    // What the coordinator asks of subsystems that land later. The game fills every hook that has
    // no fallback of its own; in tests an empty hook does nothing (or answers no / none).
    struct Collaborators {
        // The view manager the scene, its popups and the mode switches go through (the shell's:
        // it outlives the coordinator). Without one the coordinator draws and opens nothing.
        std::weak_ptr<ViewManager> views;
        // The play mode object for a mode number (1, 2, 4, 5); the game's own modes when unset.
        std::function<std::shared_ptr<ScenePlayMode>(int mode, std::weak_ptr<ViewManager> views)> makePlayMode;
        std::function<bool()> isTutorialMode;
        // Quests: the intro action of a mission (null: none), its texts, marking it shown and
        // showing the conversation (which calls `closed` with its type when it goes). The last
        // four are asked only for an action that introFor answered.
        std::function<Value(int mid)> introFor;
        std::function<bool(const Value& action)> isIntroLoaded;
        std::function<void(const Value& action, std::function<void()> loaded)> waitForIntroTexts;
        std::function<void(const Value& action)> markIntroShown;
        std::function<void(const Value& action, std::function<void(int type)> closed)> showIntroConversation;
        // The visited neighbour's user id (blitz).
        std::function<std::optional<std::string>()> activeFriendUserId;
        // The garden's own bars back on screen.
        std::function<void()> showGardenBars;
        std::function<void()> hideBlitzExclamation;
        // Music: mute or not, a bundled track looping, a scene track streamed from the content server.
        std::function<void(bool muted)> setMusicMuted;
        std::function<void(const std::string& track)> playMusicTrack;
        std::function<void(const std::string& path)> streamMusic;
        std::function<void()> emptyArtCaches;
        // The player's level; the user model's when unset.
        std::function<int()> playerLevel;
        // The A/B value that allows full-screen ads.
        std::function<bool()> showFullScreenAd;
        // Null when full-screen ads are off.
        std::shared_ptr<IInterstitialAd> ad;
        // The mission's item texts; the text store's download when unset.
        std::function<void(const std::string& scene, std::weak_ptr<UITextManagerDelegate> delegate)> downloadItemTexts;
        // The view the loading screen covers; the main view controller's when unset.
        std::function<std::shared_ptr<View>()> rootView;

        // Every member, by name: list a new member here too (the composition test checks that the
        // game joins it, and that none is missing from this list).
        void listMembers(MemberList& list) const
        {
            list.required("views", views);
            list.optional("makePlayMode", makePlayMode);
            list.required("isTutorialMode", isTutorialMode);
            list.required("introFor", introFor);
            list.required("isIntroLoaded", isIntroLoaded);
            list.required("waitForIntroTexts", waitForIntroTexts);
            list.required("markIntroShown", markIntroShown);
            list.required("showIntroConversation", showIntroConversation);
            list.required("activeFriendUserId", activeFriendUserId);
            list.required("showGardenBars", showGardenBars);
            list.required("hideBlitzExclamation", hideBlitzExclamation);
            list.required("setMusicMuted", setMusicMuted);
            list.required("playMusicTrack", playMusicTrack);
            list.required("streamMusic", streamMusic);
            list.required("emptyArtCaches", emptyArtCaches);
            list.optional("playerLevel", playerLevel);
            list.required("showFullScreenAd", showFullScreenAd);
            // Made by the start-up's makeAd when the environment names an ad zone.
            list.optional("ad", ad);
            list.optional("downloadItemTexts", downloadItemTexts);
            list.required("rootView", rootView);
        }
    };

    static std::shared_ptr<HOGManager> sharedInstance();
    // The coordinator when one was made; never makes one.
    static std::shared_ptr<HOGManager> existingInstance();
    // The coordinator playing on a view manager: what a panel, or a tile of a panel, that the view
    // manager made plays through. A view manager no coordinator plays on (a one-class test's) gets
    // the open game's.
    static std::shared_ptr<HOGManager> of(const std::shared_ptr<ViewManager>& views);

    // The coordinator of a game's scene session, reaching the game through its server session.
    HOGManager(std::weak_ptr<ServerSession> server, SceneSession& scenes);
    ~HOGManager() override;

    // The game's server session, and the scene session that made the coordinator (its scene view
    // and bars).
    ServerSession& server() const;
    SceneSession& scenes() const { return *m_scenes; }

    void setCollaborators(Collaborators collaborators) { m_collaborators = std::move(collaborators); }
    Collaborators& collaborators() { return m_collaborators; }

    // ---- Entry points
    void startSelectPanel(const std::optional<std::string>& storyId);
    void startHOGScene(const Value& record) override;
    // A neighbour's blitz round; the record's "ownerId", when given, names the neighbour (a
    // resumed round), else the visited one.
    void startHOGBlitzScene(const Value& record) override;
    void startHOGSceneSetup(Value record, int type);
    void saveSceneProgress();
    // The play the server took the start of and no save or abort has ended yet: its mission id
    // (0 for none) and, for a neighbour's blitz round, the neighbour's user id. What the server
    // would offer as unfinished if the game ended now.
    std::int64_t openPlayMission() const { return m_openPlayMission; }
    const std::string& openPlayOwner() const { return m_openPlayOwner; }
    // Music on, with a bundled track looping in place of the current one.
    void playMusicLoop(const std::string& track);
    // The tutorial runs (the main view controller's tutorial mode).
    bool isTutorial() const;
    // The view the scene's flights run on.
    std::shared_ptr<View> rootView() const;
    void abortFromScene(const Value& mid) override;
    void hideHOGScene();
    void showOfferTimeExpired();
    void hideBlitzExclamation();

    // ---- Steps
    void startGame();
    void startGamePlay();
    void startLoadingScreen();
    void removeLoadingScreen();
    void showInterstitials(const Value& action);
    void loadSceneFriendsScore();
    void viewClosed(int type);
    void onValidMovieClipTap(const Value& userInfo);
    void onButtonClick(Control* sender, int buttonId, GenericPopUp& popup) override;

    // ---- State
    int gameMode = 0;
    int countFlag = 0;
    bool hasIntroInterstatials = false;
    std::string currentSceneName;
    std::string currentMissionId;
    std::shared_ptr<MovieClip> sceneRoot;
    std::vector<std::shared_ptr<MovieClip>> sceneTouchable;
    bool hasSceneHierarchy = false;
    const std::shared_ptr<ScenePlayMode>& gameModeInstance() const { return m_gameModeInstance; }
    const std::shared_ptr<HogLoadingAnimationController>& hogLoadingAnimationController() const { return m_loading; }
    // The serial of the current play: parts of an earlier one are dropped.
    int playSerial() const { return m_play; }
    const Value& currentRecord() const { return m_record; }

private:
    class PlayLink;
    friend class PlayLink;

public:
    // ---- Start-up loads, the garden views, scene unlocks, finishing every construction and the
    // building drawer (HOGManagerStartup.cpp).
    static constexpr int kBootstrapActionId = 1002;
    static constexpr int kDecorationTextsActionId = 1004;
    static constexpr int kDecorationsActionId = 1005;
    static constexpr int kStoriesActionId = 2000;
    static constexpr int kRequestsActionId = 1007;
    static constexpr int kABTestActionId = 1009;
    static constexpr int kFinishAllActionId = 2033;
    static constexpr const char* kDrawerAnimation = "SwitchToView1";
    static constexpr double kDrawerSlideSeconds = 0.3;
    static constexpr const char* kUnlockAlert = "Scene Unlocked! Your buildings have finished being constructed!";
    static constexpr const char* kUnlockEventType = "building_construction_local_notification";
    static constexpr int kBuildingTab = 1;

    // What a scheduled unlock reminder carries.
    struct LocalNotificationRequest {
        double secondsFromNow = 0;
        std::string alertBody;
        Value userInfo;
    };
    // The outside ends of this half; an unset hook falls back to the game's own service.
    struct StartupCollaborators {
        std::shared_ptr<IHOGGardenLink> garden;
        // The interstitial wrapper for a publisher and zone (the platform's stand-in when unset).
        std::function<std::shared_ptr<IInterstitialAd>(const std::string& pubId, const std::string& zone)> makeAd;
        std::function<bool()> isPad;
        std::function<void(const LocalNotificationRequest& request)> scheduleLocalNotification;
        // One consumption report to the partner feed: type, amount, item count, level, sale type.
        std::function<void(const std::vector<std::string>& report)> reportConsumption;
        std::function<void(const std::string& page)> trackPageview;
        // Hides a garden popover registered under that name.
        std::function<void(const std::string& name)> hidePopover;

        // Every member, by name: list a new member here too (the composition test checks that the
        // game joins it, and that none is missing from this list).
        void listMembers(MemberList& list) const
        {
            list.required("garden", garden);
            list.required("makeAd", makeAd);
            list.required("isPad", isPad);
            list.optional("scheduleLocalNotification", scheduleLocalNotification);
            list.optional("reportConsumption", reportConsumption);
            list.optional("trackPageview", trackPageview);
            list.optional("hidePopover", hidePopover);
        }
    };

    void setStartupCollaborators(StartupCollaborators c) { m_startup = std::move(c); }
    StartupCollaborators& startupCollaborators() { return m_startup; }

    void loadBootstrapData(StartupDone done) override;
    void loadDecorationTextManager(StartupDone done) override;
    void loadDecorationData(StartupDone done) override;
    void loadStoriesData(StartupDone done) override;
    void loadRequestsData(StartupDone done) override;
    void loadABTestData(StartupDone done) override;
    void initializeHOGView(const std::shared_ptr<View>& root) override;
    void reputationChanged();
    void newSceneUnlockCheckWith(std::int32_t old, std::int32_t currRep, bool isCompleteBuilding);
    void showUnlockedScenesPopup(const std::vector<std::shared_ptr<MissionVO>>& missions);
    void showFinishAllConstructionAndUnlockScenes(const std::vector<std::shared_ptr<MissionVO>>& missions);
    void initiateSceneUnlockLocalNotification();
    void sendFinishAllConstruction();
    void launchBuldingPanel(int tab);
    void closeBuildMenu();
    // Lets go of the drawer after it closed itself through its back or edit button.
    void releaseBuildingDrawer();
    void drawBottom();
    void showEnergyPopupFromHogToISO();

    const std::shared_ptr<IInterstitialAd>& bm() const { return m_collaborators.ad; }
    const std::vector<std::string>& sceneUnlockPopupShown() const { return m_sceneUnlockPopupShown; }
    const std::shared_ptr<IBuildingDrawer>& buildingDrawer() const { return m_buildingDrawer; }
    bool isBuildingDrawerVisible() const override { return m_isBuildingDrawerVisible; }
    int currentBuildingDrawerTab() const { return m_currentBuildingDrawerTab; }
    const std::shared_ptr<View>& hogRootView() const { return m_rootView; }

private:
    class StartupLink;
    friend class StartupLink;
    // `done` hears when a start-up load ends (a later load with the same id keeps the report).
    void startupLoad(int actionId, const char* actionName, const Value& parameters, StartupDone done = {});
    void startupCompleted(int actionId);
    void reportStartupLoad(int actionId);
    bool startupFailed(int actionId);
    void initBurstly();
    // A failed A/B load is asked again at the next return to the foreground.
    void observeForegroundForABTest();
    void retryABTestData();
    void finishAllCompleted();
    void finishAllFailed();
    // The reputation change (once the user model exists) and the drawer's notifications.
    void observeStartupNotifications();

    StartupCollaborators m_startup;
    std::shared_ptr<StartupLink> m_startupLink;
    std::map<int, StartupDone> m_startupReports;
    std::vector<std::string> m_sceneUnlockPopupShown;
    std::shared_ptr<IBuildingDrawer> m_buildingDrawer;
    bool m_isBuildingDrawerVisible = false;
    int m_currentBuildingDrawerTab = kBuildingTab;
    bool m_loadingFailedShown = false;
    bool m_abTestRetryDue = false;
    bool m_abTestRetry = false;
    bool m_foregroundObserved = false;
    ObserverToken m_foregroundObserver;
    bool m_reputationObserved = false;
    bool m_drawerObserved = false;
    std::shared_ptr<View> m_rootView;
    std::vector<ObserverToken> m_startupObservers;
    // ---- End of the start-up half.

    void partCompleted(int actionId, const Value& object);
    // Answers whether the failure was dealt with here (the gateway then says nothing).
    bool partFailed(int actionId, const Value& object);
    void itemTextsLoaded();
    void itemTextsFailed();
    void countPart();
    void sendStart();
    void abandonPlay(bool showNotice);
    void execute(int actionId, const char* actionName, const Value& parameters);
    bool musicDefaultExists() const;
    bool musicOn() const;
    void switchMusic(const std::string& track);
    int sceneId() const;

    std::shared_ptr<ViewManager> views() const { return m_collaborators.views.lock(); }

    std::weak_ptr<ServerSession> m_server;
    SceneSession* m_scenes;
    Collaborators m_collaborators;
    std::shared_ptr<ScenePlayMode> m_gameModeInstance;
    std::shared_ptr<HogLoadingAnimationController> m_loading;
    std::shared_ptr<PlayLink> m_link;
    Value m_record;
    // The play resumes the scene a killed game left (the launch's offer): when it cannot load, it
    // is given up at the server too, so that the next launch does not offer it again.
    bool m_resumed = false;
    // The neighbour whose blitz round is played: the visited one, or the one the resumed round names.
    std::string m_blitzOwner;
    std::int64_t m_openPlayMission = 0;
    std::string m_openPlayOwner;
    int m_play = 0;
    ObserverToken m_tapObserver;
};

} // namespace tessaly
