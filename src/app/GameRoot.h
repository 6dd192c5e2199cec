#pragma once

#include "foundation/DeviceInfo.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Result.h"
#include "foundation/Value.h"
#include "server/ServerServices.h"
#include "server/modelInterface/GameServices.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tessaly {

class ActionManager;
class TessalyAppDelegate;
class Bundle;
class ViewController;
class DataManager;
class GameSession;
class GameStartupJobs;
class MemoryWarningSource;
class GameViewController;
class IPopupPresenter;
class ModelManager;
class NetController;
class PendingGlContext;
class UITextManager;
class Window;

// The composition root: joins the real objects of the game (application home, bundle, device,
// models, actions, gateway, text store, the main view controller with its GL view and start-up
// jobs) and puts the main view controller on a window. The executable and the test session use it
// alike; whatever it installs is put back when it ends.
class GameRoot {
public:
    static constexpr const char* kLocalEnvironment = "local";
    // The local microblog stand-in's application identity (no real service knows it).
    static constexpr const char* kLocalMicroblogAppKey = "tessaly-local";
    static constexpr const char* kLocalMicroblogAppSecret = "local-stand-in";
    static constexpr const char* kBundleIdentifier = "com.tessaly.game";
    static constexpr const char* kBundleVersion = "1.2.5";

    struct Options {
        // The local server's environment property list.
        std::string environmentURL;
        ScreenKind device = ScreenKind::Pad;
        std::filesystem::path home;
        // Draw the garden through OpenGL ES (off for runs that need no pictures).
        bool withGL = true;
        // Who answers popups; the game's popups through the view manager when none is given.
        std::shared_ptr<IPopupPresenter> popups;
        // Dismiss fatal popups at once (headless runs with no one to answer).
        bool autoDismissFatalPopups = false;
        // Whether anyone can hear the game: a headless one plays its sounds silently, with no
        // sound device opened and no mixing thread.
        bool audible = true;
        // The documents wipe and the launch ping on threads of their own (off in tests).
        bool backgroundWork = true;
        // Sets the Info.plist switch "SceneTestApp": the delegate starts the scene viewer.
        bool sceneViewer = false;
        // Puts the scene viewer in the window as its root when the switch is on; the developer
        // tools stand above the game, so the program gives it.
        std::function<std::shared_ptr<ViewController>(Window&)> showSceneViewer;
        // Members of the bundle's application settings ("Settings.plist") over the build's own:
        // the launch ping goes to the local server, memory warnings come over 1 GB resident.
        Value applicationSettings;
        // "zh_cn" or "zh_tw" makes that the installation's edition; empty keeps it.
        std::string edition;
    };

    explicit GameRoot(Options options);
    ~GameRoot();
    GameRoot(const GameRoot&) = delete;
    GameRoot& operator=(const GameRoot&) = delete;

    // Installs everything and makes the main view controller; its view is not loaded yet.
    Status prepare();
    // Launches the application with its delegate, which makes the main view controller the
    // window's root; loading its view starts the start-up phases.
    void launch(Window& window, const Value& launchOptions = {});

    const std::shared_ptr<GameViewController>& gameViewController() const { return m_controller; }
    const std::shared_ptr<IPopupPresenter>& popups() const { return m_options.popups; }
    const std::shared_ptr<TessalyAppDelegate>& applicationDelegate() const { return m_delegate; }
    // The objects of this game; null before prepare() and after the game ends.
    GameSession* session() const { return m_session.get(); }
    const Options& options() const { return m_options; }
    // The art asked for so far has arrived (or failed): the stream manager has nothing loading,
    // queued or to announce. False before the asset pipeline exists.
    bool isArtSettled() const;
    // How long the main thread waited for the garden's GL context to be made, in seconds.
    double glContextWaitSeconds() const;

private:
    Options m_options;
    bool m_prepared = false;
    std::shared_ptr<GameViewController> m_controller;
    std::shared_ptr<TessalyAppDelegate> m_delegate;
    // The objects of this game, made in prepare() and let go as the game ends.
    std::unique_ptr<GameSession> m_session;
    std::shared_ptr<ViewController> m_sceneViewer;
    std::shared_ptr<GameStartupJobs> m_startupJobs;
    std::unique_ptr<MemoryWarningSource> m_memoryWarnings;
    // An offer of the offer wall completed: the player record is read again for its gold.
    ObserverToken m_offerWallPaid;
    // The garden's GL context, loading in the background from the start of the launch.
    std::shared_ptr<PendingGlContext> m_pendingGl;

    // What was installed before, put back at the end.
    struct Previous;
    std::unique_ptr<Previous> m_previous;
};

} // namespace tessaly
