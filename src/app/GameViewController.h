#pragma once

#include "app/IMainScreen.h"
#include "app/startup/IStartupHost.h"
#include "foundation/BuildInfo.h"
#include "foundation/DisplayLink.h"
#include "foundation/MemberList.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Result.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "gl/PixelReadback.h"
#include "isoEngine/IGameViewController.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "server/modelInterface/KeptModel.h"
#include "shell/IMainViewController.h"
#include "shell/SharedNames.h"
#include "shell/popups/GenericPopUp.h"
#include "shell/settings/SettingsMenuViewController.h"
#include "store/InterstialScreen.h"
#include "store/PaymentTransactionObserver.h"
#include "ui/Compositor.h"
#include "ui/ViewController.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace tessaly {

class SplashScreenController;
class BldManager;
class EAGLView;
class GameDiagnostics;
class GameModel;
class GameSponsors;
class GardenEditMode;
class GardenGestures;
class IGamePlayUpdater;
class IGardenEditState;
class IGardenSurface;
class IPopupPresenter;
class IStartupJobs;
class IGardenEditHost;
class GardenConstructionHost;
class ITutorialHost;
class ModeManager;
class PopupHeapReturn;
class ServerRequestParameters;
class ViewManager;
class World;

// The single main screen: owns the garden's GL view, starts the start-up phases, and once the
// system is ready decides the first screen and runs the render loop (a display link) and the
// game-play loop (a timer that ticks the building and wonder controllers). It also keeps the
// local copy of the server clock running, answers memory warnings, takes snapshots of the garden
// and builds the signed request parameters.
class GameViewController : public ViewController,
                           public IGameViewController,
                           public IMainViewController,
                           public IMainScreen,
                           public ActionManagerDelegate,
                           public IStartupHost {
public:
    static constexpr const char* kGardenImageFile = "cached_GardenImage.jpg";
    static constexpr const char* kGameLoadingDone = "--> game loading is done";
    static constexpr const char* kDefaultStorePageAddress = "https://tessaly.example/store";
    static constexpr const char* kSplashAccessibilityId = "splashScreen";
    static constexpr const char* kSplashProgressAccessibilityId = "splashProgress";
    static constexpr const char* kGardenAccessibilityId = "eaglView";
    static constexpr int kStartupActionId = 100100;
    static constexpr int kUserInfoActionId = 10021;
    static constexpr int kXPromoActionId = 1000;
    static constexpr double kGameplayInterval = 1.0;
    static constexpr double kTutorialGameplayInterval = 0.2;
    static constexpr double kServerClockInterval = 1.0;
    static constexpr double kGardenFadeSeconds = 0.5;
    // A phone shows the 1152 x 768 point scene at this scale, moved along x by this many points.
    static constexpr double kPhoneSceneScale = 0.417;
    static constexpr double kPhoneSceneShiftX = 26;

    // What the controller reaches outside the shell; set by the composition root. A unit test may
    // leave any of them out: the controller does without.
    struct Collaborators {
        std::shared_ptr<IStartupJobs> startupJobs;
        std::shared_ptr<IPopupPresenter> popups;
        // The application delegate's push registration, asked again when the game starts.
        std::function<void()> registerForPushNotification;
        // The rating prompt hears that the application launched.
        std::function<void()> applicationLaunched;
        // Makes the garden's GL view; none in unit tests that need no drawing.
        std::function<std::unique_ptr<EAGLView>(int pixelWidth, int pixelHeight)> makeGLView;
        // Starts loading the graphics driver in the background for makeGLView; none: it loads
        // when the view is made.
        std::function<void()> loadGLInBackground;
        // Whether the driver loading in the background is done, so that making the GL view would
        // not wait for it; none: it never waits.
        std::function<bool()> isGLLoaded;
        // The world the GL view draws; made with the GL view when not given.
        World* world = nullptr;
        // Cuts the building-art cache's budget once; by default the world's cache.
        std::function<void()> shrinkArtCache;
        // The caches folder, where the garden snapshot is kept.
        std::filesystem::path cachesFolder;
        // The application's page in the store, opened from the forced-update popup.
        std::string storePageAddress = kDefaultStorePageAddress;
        // What the garden's gestures read of the edit-mode machine; none reads as no ghost or
        // selection.
        std::function<IGardenEditState*()> gardenEditState;
        // The crash report's upload, the memory samples and the build overlay of developer builds;
        // none keeps no diagnostics.
        std::shared_ptr<GameDiagnostics> diagnostics;
        // The sponsor screen over the main view; none shows none.
        std::shared_ptr<GameSponsors> sponsors;
        // The tutorial's own rule for picking up a player at a stage below the rules' last one.
        // None while the game has no tutorial: such a player plays without tutorial mode.
        std::function<bool(int stage)> canResumeTutorialAt;

        // What the started game must have joined; the drawing's joints only where it draws.
        void listMembers(MemberList& list) const
        {
            list.required("startupJobs", startupJobs);
            list.required("popups", popups);
            list.required("registerForPushNotification", registerForPushNotification);
            list.required("applicationLaunched", applicationLaunched);
            list.optional("makeGLView", makeGLView);
            list.optional("loadGLInBackground", loadGLInBackground);
            list.optional("isGLLoaded", isGLLoaded);
            list.required("world", world);
            list.optional("shrinkArtCache", shrinkArtCache);
            list.optional("cachesFolder", cachesFolder);
            list.optional("storePageAddress", storePageAddress);
            list.required("gardenEditState", gardenEditState);
            list.required("diagnostics", diagnostics);
            list.required("sponsors", sponsors);
            list.required("canResumeTutorialAt", canResumeTutorialAt);
        }
    };

    // The controller's screen is the view manager's: its layers, popups and award effects. The
    // signed parameters exist from construction: the gateway reads them before init.
    explicit GameViewController(std::weak_ptr<ViewManager> views);
    ~GameViewController() override;

    // The game session's main view controller (ShellSession); without a game, one made on first
    // use and kept.
    static std::shared_ptr<GameViewController> sharedInstance();

    // The init steps that need the run loop and the notification centre: program-wide values,
    // observers, the server clock. Called once by whoever made the controller.
    void init(Collaborators collaborators);
    // Asking for them makes the garden's GL view if the start-up has not yet (see ensureGLView).
    const Collaborators& collaborators() const
    {
        ensureGLView();
        return m_collaborators;
    }
    // The buildings' way into the running game (their markers and tooltips); null before the garden.
    GardenConstructionHost* constructionHost() const;
    // The world, its GL view made first if need be.
    World* gardenWorld() const override;
    // The garden's edit-mode host: its main-app switch and the buildings' game-play controllers.
    IGardenEditHost* gardenEditHost() const override;

    // ---- State other parts read
    bool isSystemReady() const override { return m_isSystemReady; }
    bool isTutorialMode() const override { return m_isTutorialMode; }
    bool isViewLoaded() const override { return ViewController::isViewLoaded(); }
    std::shared_ptr<View> view() override { return ViewController::view(); }
    std::shared_ptr<ViewManager> viewManager() const override { return m_views.lock(); }
    void setIsTutorialMode(bool on) override { m_isTutorialMode = on; }
    bool stopGameLoading() const override { return m_stopGameLoading; }
    void setStopGameLoading(bool on) override { m_stopGameLoading = on; }
    bool refreashQuestLater() const { return m_refreashQuestLater; }
    void setRefreashQuestLater(bool on) override { m_refreashQuestLater = on; }
    bool moveBuilding() const override;
    bool iPad() const override { return m_iPad; }
    int screenWidth() const { return m_screenWidth; }
    int screenHeight() const { return m_screenHeight; }

    // ---- View
    void loadView() override;
    void viewDidLoad() override;
    // The window gives its root view the screen's frame; off iPad the view keeps the scene's
    // screenWidth x screenHeight points and shows them scaled down to fill that screen.
    void viewWillAppear(bool animated) override;
    // Lays the view out over `screen` (in its superview's points): the scene's points as its
    // bounds, and off iPad the phone transform with the centre that makes the scene fill it.
    void fitSceneToScreen(const Rect& screen);
    // The garden's view in the tree (hidden until the game starts) and its GL view.
    const std::shared_ptr<View>& gardenView() const { return m_gardenView; }
    EAGLView* eaglView() const
    {
        ensureGLView();
        return m_eaglView.get();
    }
    // Whether asking for the world now makes no wait for the graphics driver's thread: the GL view
    // is made or unneeded, or the driver loading in the background is done.
    bool isGLViewReady() const;
    // The splash screen, until the game starts.
    const std::shared_ptr<View>& splashScreen() const { return m_splashScreen; }
    void updateProgressBarWith(double progress);
    double progress() const { return m_progress; }
    // The garden's last drawn frame, for the window to compose the views over: read where it lies
    // in the garden's framebuffer, a box at a time, as the window redraws those boxes, so no copy
    // of it is kept; no pixels while the garden is hidden or before its first frame.
    PixelFrame gardenFrame() const;
    // Draws the garden now and answers its frame read back whole: for a picture that must show
    // this instant. The copy lasts until the next such picture.
    const PixelImage* drawGardenFrame();

    // ---- Garden camera (the gestures' camera moves, for other parts to call)
    GardenGestures* gardenGestures() const { return m_gardenGestures.get(); }
    ModeManager* modeManager() const override;
    std::weak_ptr<ModeManager> sharedModeManager() const override;
    void zoom(float scale) override;
    void panwithX(int x, int y) override;

    // ---- Render loop
    void startGameLoop() override;
    void stopGameLoop() override;
    bool isRenderLoopRunning() const { return m_displayLinkAddedToRunLoop; }
    bool hasDisplayLink() const { return m_displayLink != nullptr; }
    // When the render loop's next frame comes (the loop's monotonic seconds), while it runs.
    std::optional<double> nextFrameDate() const
    {
        return m_displayLink ? m_displayLink->nextFrameDate() : std::nullopt;
    }
    int animationFrameInterval() const { return m_animationFrameInterval; }
    void setAnimationFrameInterval(int interval);
    // Garden frames drawn (only when the picture changed) and display-link ticks.
    std::uint64_t framesDrawn() const { return m_framesDrawn; }
    std::uint64_t ticks() const { return m_ticks; }
    // Ticks at rest that came only for the window's next picture: the garden, the live tile and
    // the other per-frame work waited for the rest's own pace.
    std::uint64_t windowOnlyTicks() const { return m_windowOnlyTicks; }
    // The garden is ready, its stream manager idle and the last tick's frame shows all that arrived.
    bool isGardenSettled() const { return m_gardenSettled; }
    // How often the freed heap was handed back to the system since the launch.
    int heapReturns() const { return m_heapReturns; }
    static constexpr double kHeapReturnAgainSeconds = 1.5;
    // How often the freed heap went back after popups closed (PopupHeapReturn).
    int popupHeapReturns() const;
    // A garden that has drawn no frame for kStillGardenSeconds hands the driver's memory for its
    // last frame back (and the heap that frees): how often it did.
    int stillFrameReturns() const { return m_stillFrameReturns; }
    static constexpr double kStillGardenSeconds = 1.0;
    // A garden at rest (ready, no garden frame drawn, no view changed, nothing the window shows
    // moving) for kTicksBeforeRest frames slows its frames to kRestFrameInterval (one a second):
    // the next view change, input, or a frame that finds anything changed brings back the full
    // rate at once. The window's beat follows through the pace observer.
    static constexpr int kTicksBeforeRest = 10;
    static constexpr int kRestFrameInterval = 60;
    // A game frame at rest comes this much before its second is up rather than a frame later.
    static constexpr double kRestPaceSlack = 0.001;
    bool isResting() const { return m_resting; }
    // Back to the full rate from the next frame (input came).
    void wake();
    // Asked each frame: whether the window shows something moving that changes no view (a running
    // animation is laid over its views only as they are composed).
    void setWindowAnimating(std::function<bool()> animating) { m_windowAnimating = std::move(animating); }
    // Asked while at rest: seconds until the window's next picture of a frame animation (a bar's
    // shimmer), none without one. The rest's frames come when it is due, not a second later.
    void setWindowNextChange(std::function<std::optional<double>()> nextChange)
    {
        m_windowNextChange = std::move(nextChange);
    }
    // Told when the pace changes: the next frame's date (the loop's monotonic seconds) and the
    // seconds between frames from then on.
    void setPaceObserver(std::function<void(double nextFrame, double interval)> observer)
    {
        m_paceObserver = std::move(observer);
    }

    // ---- Game-play loop
    void startGameplayLoop() override;
    void stopGameplayLoop();
    // Takes the garden's modes down (selector, popups, fake building) while the bars and the views
    // they reach still stand; the game's teardown calls it before it resets the bars.
    void releaseGardenModes();
    // The game that made this controller has ended (the window may keep the controller): it stops
    // hearing the notifications of a later game and lets go of the callbacks into the ended one.
    void detachFromGame();
    bool isGameplayLoopRunning() const { return m_gameplayTimer && m_gameplayTimer->isValid(); }
    double gameplayInterval() const { return m_gameplayTimer ? m_gameplayTimer->interval() : 0; }
    void addToGamplayQueue(std::shared_ptr<IGamePlayUpdater> object) override;
    void removeFromGameplayQueue(const std::shared_ptr<IGamePlayUpdater>& object) override;
    std::size_t gameplayQueueSize() const { return m_gameplayUpdateObjects.size(); }

    // ---- Start
    void startGame();
    void executionCompletedWithActionId(int actionId, const Value& object) override;
    // Refreshes the user record ("user.getVO"); its completion posts
    // "userDataUpdatedInEnteringForeground".
    void updateUserInfo() override;
    void requestXPromoOffers() override;
    // The sponsor screen fades in over the main view (GameSponsors).
    void loadSponsorPopup();
    std::shared_ptr<IStartupJobs> startupJobs() override { return m_collaborators.startupJobs; }

    // ---- Popups
    void onButtonClick(int buttonId, const std::string& panelName) override;

    // ---- Memory
    // The caches give back what they can, with a memory sample before and after (GameDiagnostics).
    void didReceiveMemoryWarning() override;

    // ---- Garden snapshot
    // The GL view's pixels at the framebuffer's pixel size, top row first; kept as a JPEG in the
    // caches folder.
    Result<PixelImage> getGardenImage() override;
    Status cacheGardenImage(const PixelImage& image);
    bool cachedGardenImage() const override { return m_cachedGardenImage; }

    // ---- Signed parameters
    std::string getParametersURL(const std::string& gatewayURL);
    const std::shared_ptr<ServerRequestParameters>& requestParameters() const { return m_requestParameters; }

protected:
    void tick();
    // The garden has stood still since its last frame: the driver lets that frame's commands go.
    void returnStillFrameMemory();
    void paceFrames(bool drewFrame);
    // Whether this tick at rest is only for the window's next picture: the game's own last frame
    // is less than the rest's interval ago and the garden has nothing to draw.
    bool isWindowOnlyFrame(double now) const;
    // The live invite tile, every frame while the rules run it.
    void updateLiveInviteTile();
    void gameplayTick();
    // The frame interval at rest: a second, or less when the window's next picture is due sooner.
    int restFrameInterval() const;
    void initEAGLView();
    // The garden's GL view (and with it the world) is made at the start-up's first need of the
    // world or of the view, not when the main view loads: meanwhile the graphics driver loads in
    // the background. Nothing once made, or once the controller has let go of its game.
    void ensureGLView() const;
    void makeGLView();
    void joinGardenWorld();
    void attachGardenGestures();
    void makeGardenEditMode();
    void buildSplashScreen();
    void postTutorialResumeStep();

    Collaborators m_collaborators;
    bool m_initialized = false;
    bool m_isSystemReady = false;
    bool m_isTutorialMode = false;
    // The tutorial's way back to this controller, made when the tutorial starts.
    std::shared_ptr<ITutorialHost> m_tutorialHost;
    bool m_stopGameLoading = false;
    bool m_refreashQuestLater = false;
    bool m_iPad = true;
    int m_screenWidth = 1024;
    int m_screenHeight = 768;
    bool m_cachedGardenImage = false;

    std::shared_ptr<View> m_gardenView;
    std::unique_ptr<EAGLView> m_eaglView;
    bool m_glViewPending = false;
    std::unique_ptr<IGardenSurface> m_gardenSurface;
    std::unique_ptr<GardenGestures> m_gardenGestures;
    PixelImage m_lastFrame;
    // The framebuffer's size as read at frame m_sizedFrame.
    mutable std::uint64_t m_sizedFrame = 0;
    mutable int m_frameWidth = 0;
    mutable int m_frameHeight = 0;
    std::shared_ptr<View> m_splashScreen;
    std::shared_ptr<SplashScreenController> m_splashController;
    double m_progress = 0;

    int m_animationFrameInterval = 3;
    std::unique_ptr<DisplayLink> m_displayLink;
    bool m_displayLinkAddedToRunLoop = false;
    std::uint64_t m_framesDrawn = 0;
    std::uint64_t m_ticks = 0;
    std::uint64_t m_windowOnlyTicks = 0;
    double m_lastGameFrameAt = 0;
    bool m_gardenSettled = false;
    // The pace at rest.
    int m_stillTicks = 0;
    bool m_resting = false;
    std::uint64_t m_paceChanges = 0;
    std::function<bool()> m_windowAnimating;
    std::function<std::optional<double>()> m_windowNextChange;
    std::function<void(double, double)> m_paceObserver;
    // The heap the start-up freed goes back to the system when the garden first settles, and once
    // more when what the start-up opened over it has finished opening (kHeapReturnAgainSeconds on).
    int m_heapReturns = 0;
    double m_firstSettledAt = 0;
    // What the popups the player closes leave freed goes back once they are over.
    std::unique_ptr<PopupHeapReturn> m_popupHeapReturn;
    // The driver holds the commands of the last garden frame until the next one is drawn.
    bool m_frameCommandsHeld = false;
    double m_lastFrameDrawnAt = 0;
    int m_stillFrameReturns = 0;
    TimerRef m_gameplayTimer;
    TimerRef m_serverClockTimer;
    std::vector<std::shared_ptr<IGamePlayUpdater>> m_gameplayUpdateObjects;
    // While a round ticks: the objects that left the queue since it began, not to be ticked after.
    bool m_tickingRound = false;
    std::unordered_set<const IGamePlayUpdater*> m_leftDuringRound;
    // The round's snapshot of the queue, its room kept from one round to the next.
    std::vector<std::shared_ptr<IGamePlayUpdater>> m_round;
    std::weak_ptr<ViewManager> m_views;
    // The game's model the live invite tile reads every frame.
    KeptModel<GameModel> m_liveTileGame;
    std::shared_ptr<ServerRequestParameters> m_requestParameters;
    ObserverToken m_systemReadyToken;
    // The garden's edit-mode machine, joined by the wiring when the controller starts; the gestures
    // read it.
    std::unique_ptr<GardenEditMode> m_gardenEdit;
};

} // namespace tessaly
