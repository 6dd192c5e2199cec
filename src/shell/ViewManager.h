#pragma once

#include "foundation/MemberList.h"

#include "audio/SoundNames.h"
#include "foundation/PendingWork.h"
#include "foundation/Value.h"
#include "shell/BasePanel.h"
#include "shell/SharedNames.h"
#include "shell/effects/AwardEffectQueue.h"
#include "shell/popups/GenericPopUp.h"
#include "ui/Geometry.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace tessaly {

class ActivityIndicatorView;
class BasePanel;
class CustomPopoverController;
class ImageView;
class ServerSession;
class View;
class ViewController;

// A popup that takes data declares it as `struct Args` and reads it in `bool initWith(const Args&)`;
// one without data has none and is made with init(). T is the popup's class or, where the opener
// may not include that, a handle of a lower header (kClassName, and Args the class reads through
// ReadsArgs).
template <class T>
concept PopupWithArgs = requires
{
    typename T::Args;
};
template <class T> using ShownPopup = std::conditional_t<std::is_base_of_v<BasePanel, T>, T, BasePanel>;

// Owns the screen above the main view controller's view: five full-screen layers (garden, scene,
// settings menu, queued popups, popups), the switch between garden and scene input, and every
// popup and panel of the game, opened at once, one at a time from a queue, or deferred until the
// scene shows. A popup is opened by its type with its typed arguments (show<T>); a name that comes
// from data (the tutorial's, the server's, a script's) finds its class in the table of popup
// types each folder registers once; an unknown name shows nothing, is logged as an error, and the
// opener gets no popup.
class ViewManager : public std::enable_shared_from_this<ViewManager> {
public:
    // Posted when a popup closed; its user information is the popup's class name.
    static constexpr const char* kViewManagerPopupClosed = "VIEW_MANAGER_POPUP_CLOSED";
    // A popup was put on the screen; the user info is its class name.
    static constexpr const char* kViewManagerPopupShown = "VIEW_MANAGER_POPUP_SHOWN";
    // The garden's popup queue has nothing left to show: what waited for it may come now.
    static constexpr const char* kViewManagerPopupQueueEmpty = "VIEW_MANAGER_POPUP_QUEUE_EMPTY";
    static constexpr const char* kAwardPopup = AwardEffectQueue::kAwardPopup;
    static constexpr const char* kInactivateIsoLayer = "inactivateIsoLayer";
    static constexpr const char* kActivateIsoLayer = "activateIsoLayer";
    static constexpr const char* kGameFont = "ClarendonTextTF";
    static constexpr float kPopupSoundVolume = 0.9f;
    static constexpr double kSocialPopUpCurlDuration = 1.0;
    static constexpr const char* kPopupNameKey = "popupName";
    static constexpr const char* kPopupDataKey = "popupData";
    static constexpr int kViewModeGarden = 0;
    static constexpr int kViewModeScene = 1;
    static constexpr int kGardenLayerType = 5000;
    static constexpr int kSceneLayerType = 5001;
    static constexpr int kHudFrontTag = 3003;
    static constexpr double kScreenHeight = 768;
    static constexpr double kPadScreenWidth = 1024;
    static constexpr double kWideScreenWidth = 1152;

    using Factory = std::function<std::shared_ptr<BasePanel>()>;

    // What the manager asks of the rest of the game; the composition root joins the real ones.
    // An empty hook does nothing (or answers no).
    struct Hooks {
        // Sounds play only when the world's audio manager exists.
        std::function<void(const std::string& sound)> playSound;
        std::function<void(float volume)> setSoundEffectVolume;
        // The tutorial's current step while the tutorial runs.
        std::function<std::optional<int>()> tutorialStep;
        // Streams a content picture into an image view (shown when it arrives).
        std::function<void(const std::string& url, std::shared_ptr<ImageView> view)> streamToImageView;
        std::function<void(const std::string& pageName)> trackPageview;
        // The settings menu of the settings layer; a bare controller when absent.
        std::function<std::shared_ptr<ViewController>()> makeSettingsMenu;
        // On return to the garden: the quest refresh (true when it refreshed), then the energy offer.
        std::function<bool()> refreshQuests;
        std::function<void()> showEnergyPopupFromHogToISO;
        // The garden's heads-up views to bring to the front, in order (bringHUDsToFront).
        std::function<std::vector<View*>()> hudViews;
        // The social popup was opened by showSocialPopup (the social manager forgets the answers
        // sent before).
        std::function<void()> socialPopupShown;

        // Every member, by name: list a new member here too (the composition test checks that the
        // game joins it, and that none is missing from this list).
        void listMembers(MemberList& list) const
        {
            list.required("playSound", playSound);
            list.required("setSoundEffectVolume", setSoundEffectVolume);
            list.required("tutorialStep", tutorialStep);
            list.required("streamToImageView", streamToImageView);
            list.required("trackPageview", trackPageview);
            list.required("makeSettingsMenu", makeSettingsMenu);
            list.required("refreshQuests", refreshQuests);
            list.required("showEnergyPopupFromHogToISO", showEnergyPopupFromHogToISO);
            list.required("hudViews", hudViews);
            list.required("socialPopupShown", socialPopupShown);
        }
    };

    // The manager of the game session (ShellSession); without a game, the program's own, made
    // on first use.
    static std::shared_ptr<ViewManager> sharedInstance();

    ViewManager();
    ~ViewManager();
    ViewManager(const ViewManager&) = delete;
    ViewManager& operator=(const ViewManager&) = delete;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    const Hooks& hooks() const { return m_hooks; }

    // The game's server session, joined by the game's session as it makes it: the panels this
    // manager makes reach their game through it. Without one (a manager of a one-class test), the
    // innermost open session.
    void setServer(std::weak_ptr<ServerSession> server) { m_server = std::move(server); }
    ServerSession& server() const;
    // The server session of the manager a tile or controller draws on, or the innermost open one.
    static ServerSession& serverOf(const std::weak_ptr<ViewManager>& views);

    // ---- Popup classes by name
    // A folder's popup types, each under its kClassName, for the names that come from data (the
    // tutorial's and the server's, the queue's, a script's): one list per folder.
    template <class... Popups> void registerPopupTypes()
    {
        (registerPopupClass(Popups::kClassName, factoryOf<Popups>()), ...);
    }
    void registerPopupClass(std::string className, Factory factory);
    // A class is registered under the name (a name registered with an empty factory is none).
    bool hasPopupClass(const std::string& className) const;
    // The names a class is registered under, in name order.
    std::vector<std::string> popupClassNames() const;

    // ---- Screen and view utilities
    static double screenWidthPoints();
    static double screenHeightPoints() { return kScreenHeight; }
    static std::string getCommaSeparatedString(long long value);
    static std::string getNumbersShortForm(long long value);
    static void setCustomFont(View& view);
    static void setCustomFontAndShadow(View& view);
    static void resetPositionsForView(View& view, double factor);
    // The settings menu's origin for a layer type, or none for other types.
    static std::optional<Point> settingsMenuOrigin(int layerType, bool isPadDevice);

    // ---- Popups opened by type
    // Opens T at once, as showPopup with data does (the window sound; while T's open one refuses
    // replacement it waits and this answers null). T needs no registration: what is registered
    // under its name makes it (a popup made with its folder's help, a test's stand-in), else T
    // itself. A stand-in that is no T is made with init() and this answers null.
    template <PopupWithArgs T> std::shared_ptr<ShownPopup<T>> show(typename T::Args args, View* parent = nullptr)
    {
        return std::dynamic_pointer_cast<ShownPopup<T>>(open(T::kClassName, parent, opening<T>(std::move(args))));
    }
    template <class T>
    requires(!PopupWithArgs<T>) std::shared_ptr<ShownPopup<T>> show(View* parent = nullptr)
    {
        return std::dynamic_pointer_cast<ShownPopup<T>>(open(T::kClassName, parent, opening<T>()));
    }
    // Queues T behind the popups waiting in the garden, as addQueuedPopup does.
    template <PopupWithArgs T> void addQueued(typename T::Args args)
    {
        queue(T::kClassName, opening<T>(std::move(args)), m_queuedPopups.size());
    }
    template <class T>
    requires(!PopupWithArgs<T>) void addQueued() { queue(T::kClassName, opening<T>(), m_queuedPopups.size()); }

    // ---- Popups opened at once
    std::shared_ptr<BasePanel> showPopup(const std::string& className, View* parent, const Value& data);
    // A popup whose recorded one refuses replacement waits until that one closes (answers null).
    // Made without data and without a sound.
    std::shared_ptr<BasePanel> showPopup(const std::string& className, View* parent);
    void showSceneSelect(const Value& data);
    void showSocialPopup(const Value& data);
    void showErrorMessagePopup(const std::string& message);
    std::shared_ptr<BasePanel> getPopup(const std::string& className);
    BasePanel* isPopupVisible(const std::string& className) const;
    // The recorded popup of that name, or null (never makes one).
    std::shared_ptr<BasePanel> getPopupIfOpen(const std::string& className) const;
    // The class names of the recorded popups, in name order.
    std::vector<std::string> openPopupNames() const;
    // Something stands over the game: a recorded popup, a queued one shown or waiting, an alert.
    bool isAnyPopupShown() const;
    // A popup's view stands on the screen now (a recorded popup or the queued one), not merely
    // recorded.
    bool isAnyPopupOnScreen() const;
    // The popups whose views stand on the screen now (the recorded ones, then the queued one).
    std::vector<std::shared_ptr<BasePanel>> popupsOnScreen() const;
    void closePopup(const std::string& className);
    // Closes every shown popup (the queued one on screen too) as its own close button does, and
    // answers every visible alert with its cancel button; a queued popup comes up next as usual.
    void closeShownPopups();
    void popupClosed(const std::string& className);

    // ---- The queue
    void addQueuedPopup(const std::string& className, const Value& data);
    void addQueuedPopup(const std::string& className, const Value& data, std::size_t index);
    void addQueuedPopupBeforePopup(const std::string& className, const Value& data, const std::string& before);
    void addQueuedPopupAfterPopup(const std::string& className, const Value& data, const std::string& after);
    void processNextQueuedPopup();
    void resetQueue();
    const std::vector<std::string>& queuedPopups() const { return m_queuedPopups; }
    const std::string& activeQueuedPopupName() const { return m_activeQueuedPopupName; }
    const std::shared_ptr<BasePanel>& activeQueuedPopup() const { return m_activeQueuedPopup; }

    // ---- Scene-only popups
    void showPopupInOnlyHogMode(const std::string& className, const Value& data);
    const std::vector<Value>& hogPopupArray() const { return m_hogPopupArray; }

    // ---- Layers and modes
    void setRootView(View& rootView);
    void switchToMode(int mode);
    void adjustSettingsMenuFor(int layerType);
    void bringHUDsToFront();
    void addOverlayViewWithRect(const Rect& rect, View& parent, int tag);
    void resetSceneTouchTile() { m_sceneTileTouched = false; }

    // ---- Award effects
    // Queues a floating award text for the next render frame: at a screen point, or with `isISO`
    // at a garden position (x, z) projected now. `awardEffect` is the shadow colour kind and
    // `icon` the icon kind of AwardEffect.
    void addToAwardEffectQueueWithTimeDelay(
        int delay, Point at, const std::string& message, int awardEffect, int icon, bool isISO);
    // One render frame: shows every queued award effect in the queued-popup layer.
    void tickAwardEffectQueue() { m_awardEffectQueue.tick(); }
    AwardEffectQueue& awardEffectQueue() { return m_awardEffectQueue; }
    // A floating notice of what the player just received, over every popup at the screen's middle
    // (it takes no touches, so the popup under it stays usable): a title line and what came.
    void showReceivedNotice(const std::string& title, const std::string& what);

    // ---- Garden popovers
    void showPopover(std::shared_ptr<ViewController> panel, View& parent);
    const std::shared_ptr<CustomPopoverController>& popoverController() const { return m_popoverController; }

    const std::shared_ptr<View>& isoLayer() const { return m_isoLayer; }
    const std::shared_ptr<View>& hogLayer() const { return m_hogLayer; }
    const std::shared_ptr<View>& queuedPopupLayer() const { return m_queuedPopupLayer; }
    const std::shared_ptr<View>& popupLayer() const { return m_popupLayer; }
    const std::shared_ptr<ViewController>& settingsMenuController() const { return m_settingsMenuController; }
    const std::shared_ptr<ActivityIndicatorView>& loadingScreen() const { return m_loadingScreen; }
    int viewMode() const { return m_viewMode; }
    bool socialPopUpVisible() const { return m_socialPopUpVisible; }
    // For a social popup opened by name rather than through showSocialPopup.
    void setSocialPopUpVisible(bool visible) { m_socialPopUpVisible = visible; }
    bool sceneTileTouched() const { return m_sceneTileTouched; }
    void setSceneTileTouched(bool on) { m_sceneTileTouched = on; }
    bool showEnergyPopUp() const { return m_showEnergyPopUp; }
    void setShowEnergyPopUp(bool on) { m_showEnergyPopUp = on; }

private:
    // How one popup is made and given its data: `make` for when nothing is registered under its
    // name; `initialise` false when the panel cannot be shown.
    struct Opening {
        Factory make;
        std::function<bool(BasePanel&)> initialise;
    };
    template <class T> static Factory factoryOf()
    {
        if constexpr (std::is_base_of_v<BasePanel, T> && std::is_default_constructible_v<T>)
            return [] { return std::make_shared<T>(); };
        else
            return {};
    }
    template <PopupWithArgs T> static Opening opening(typename T::Args args)
    {
        using Reader = std::conditional_t<std::is_base_of_v<BasePanel, T>, T, ReadsArgs<typename T::Args>>;
        return { factoryOf<T>(), [args = std::move(args)](BasePanel& panel) {
                    auto* typed = dynamic_cast<Reader*>(&panel);
                    return typed ? typed->initWith(args) : panel.init();
                } };
    }
    template <class T> static Opening opening()
    {
        return { factoryOf<T>(), [](BasePanel& panel) { return panel.init(); } };
    }
    static Opening openingWithData(const Value& data);

    std::weak_ptr<ServerSession> m_server;

    // By the factory registered under the name, else by `fallback`; none (logged) without either.
    std::shared_ptr<BasePanel> make(const std::string& className, const Factory& fallback = {}) const;
    std::shared_ptr<BasePanel> open(const std::string& className, View* parent, Opening opening);
    void queue(const std::string& className, Opening opening, std::size_t index);
    std::shared_ptr<BasePanel> placePopup(const std::string& className, View* parent, const Factory& factory,
        const std::function<bool(BasePanel&)>& initialise);
    void popupClosedNotification(const void* sender);
    void showAwardEffect(const AwardEffectQueueObject& entry);
    void makeIsoLayerInactive();
    void makeIsoLayerActive();
    // A panel let go while one of its own calls may still run is kept until the next turn.
    void retire(std::shared_ptr<BasePanel> panel);
    void retireActiveQueuedPopup();
    std::size_t firstMovableIndex() const;
    void openWaiting(const std::string& className);

    Hooks m_hooks;
    std::map<std::string, Factory> m_classes;

    std::vector<std::string> m_queuedPopups;
    std::vector<Opening> m_queuedOpenings;
    std::shared_ptr<BasePanel> m_activeQueuedPopup;
    std::string m_activeQueuedPopupName;
    std::map<std::string, std::shared_ptr<BasePanel>> m_popups;
    // The tap that opened each recorded popup stays held (PendingWork) until the popup closes.
    std::map<std::string, PendingWork::Claim> m_popupClaims;
    std::vector<std::shared_ptr<BasePanel>> m_retired;
    // Popups asked for while the one on screen under their name refused to be replaced.
    struct Waiting {
        std::string className;
        std::weak_ptr<View> parent;
        bool hadParent = false;
        Opening opening;
    };
    std::vector<Waiting> m_waiting;

    std::shared_ptr<View> m_isoLayer, m_hogLayer, m_queuedPopupLayer, m_popupLayer;
    std::shared_ptr<CustomPopoverController> m_popoverController;
    std::shared_ptr<ViewController> m_settingsMenuController;
    std::shared_ptr<ActivityIndicatorView> m_loadingScreen;
    std::vector<Value> m_hogPopupArray;
    int m_viewMode = kViewModeGarden;
    bool m_socialPopUpVisible = false;
    bool m_sceneTileTouched = false;
    bool m_showEnergyPopUp = false;
    AwardEffectQueue m_awardEffectQueue;
};

} // namespace tessaly
