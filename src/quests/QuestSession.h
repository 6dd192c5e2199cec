#pragma once

#include "foundation/FloorSession.h"
#include "quests/QuestUIManager.h"

#include <memory>

namespace tessaly {

class CharacterConversationController;
class IQuestDisplay;
class IQuestPopupHost;
class QuestManager;
class ServerSession;
class TutorialConversationController;
class TutorialManager;
class TutorialViewController;
class ViewManager;

// The quests' and the tutorial's objects of one game session: the quest manager and the quest HUD
// manager, joined to each other and to the game when the session is made, and the tutorial's
// manager, bubble and overlay and the character dialogue, made when first asked for. Each object
// that draws is given the session's view manager as it is made. The objects' own accessors answer
// from the current session; a session ends with everything it made, so a later game starts
// without them, as a new process does.
class QuestSession : public FloorSession<QuestSession> {
public:
    // What the session's objects read of the rest of the game.
    struct Parts {
        // The view manager the HUD, the dialogue and the tutorial draw on and open popups with
        // (the shell's: it outlives this session).
        std::weak_ptr<ViewManager> views {};
        // The game's server session, which the session's objects reach the models and the actions
        // through (the innermost open one without it).
        std::weak_ptr<ServerSession> server {};
        // The quest manager's view of the running game.
        std::shared_ptr<IQuestDisplay> display {};
        // The quest HUD manager's ways to the garden.
        QuestUIManager::Hooks hudHooks {};
        // The quest popups' way to the social networks and the blitz scene.
        std::shared_ptr<IQuestPopupHost> popupHost {};
    };

    // Makes the quest manager and the HUD manager (the manager's listener) and becomes the
    // current session until it ends.
    explicit QuestSession(Parts parts);
    ~QuestSession();

    // Without an open session the objects' accessors answer nothing, logged as an error (a test of
    // one class opens a session of its own).

    const std::shared_ptr<QuestManager>& questManager();
    const std::shared_ptr<QuestUIManager>& questUIManager();
    // The tutorial's manager, made on first ask (it then observes the step notification).
    const std::shared_ptr<TutorialManager>& tutorialManager();
    // The view manager the session's objects draw on.
    const std::weak_ptr<ViewManager>& views() const { return m_views; }
    // The game's server session the session's objects reach.
    ServerSession& server() const;
    const std::weak_ptr<ServerSession>& serverHandle() const { return m_server; }

    // What the session holds so far; the classes' accessors fill the lazily made ones.
    struct Objects {
        std::shared_ptr<QuestManager> quests;
        std::shared_ptr<QuestUIManager> questHud;
        std::shared_ptr<TutorialManager> tutorial;
        std::shared_ptr<TutorialConversationController> tutorialBubble;
        std::shared_ptr<TutorialViewController> tutorialOverlay;
        std::shared_ptr<CharacterConversationController> conversation;
        std::shared_ptr<IQuestPopupHost> popupHost;
    };
    Objects& objects() { return m_objects; }

    // Each object leaves the screen and the notification centre as it is let go.
    static void release(std::shared_ptr<QuestManager>& quests);
    static void release(std::shared_ptr<QuestUIManager>& hud);
    static void release(std::shared_ptr<TutorialManager>& tutorial);
    static void release(std::shared_ptr<TutorialConversationController>& bubble);
    static void release(std::shared_ptr<TutorialViewController>& overlay);
    static void release(std::shared_ptr<CharacterConversationController>& conversation);

private:
    std::weak_ptr<ViewManager> m_views;
    std::weak_ptr<ServerSession> m_server;
    Objects m_objects;
};

} // namespace tessaly
