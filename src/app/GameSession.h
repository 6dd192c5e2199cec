#pragma once

#include "garden/hud/GardenSession.h"
#include "hog/scene/SceneSession.h"
#include "quests/QuestSession.h"
#include "server/ServerSession.h"
#include "shell/ShellSession.h"
#include "social/SocialSession.h"
#include "store/StoreSession.h"

namespace tessaly {

// The objects that belong to one game: the composition root makes the session for a game and lets
// it go with it, so a later game in the process starts without them, as a new process does. Each
// object gets what it reads of the game when it is made; their accessors answer from the session.
class GameSession {
public:
    // The game as the session's objects see it.
    struct Parts {
        // The server floor's objects (models, actions, network, data, texts and the services) and
        // the shell's (view manager, main view controller): made first, as everything after them
        // reads them.
        std::unique_ptr<ServerSession> server;
        std::unique_ptr<ShellSession> shell;
        // The floors above; each draws on the shell's view manager, which the session gives them.
        QuestSession::Parts quests;
        StoreSession::Parts store;
        SocialSession::Parts social;
        GardenSession::Parts garden;
        SceneSession::Parts scenes;
    };

    explicit GameSession(Parts parts);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // The models, actions, network, data, texts and the services the server floor reaches.
    ServerSession& server() { return *m_server; }
    // The view manager, the main view controller, the quest arrows, the offer page maker.
    ShellSession& shell() { return *m_shell; }
    // The quests and the tutorial.
    QuestSession& quests() { return m_quests; }
    // The store, offers, newspaper and purchases.
    StoreSession& store() { return m_store; }
    // The neighbours, gifts, challenges and visits.
    SocialSession& social() { return m_social; }
    // The garden's bars, building drawer and upgrades.
    GardenSession& garden() { return m_garden; }
    // The hidden-object play: the scene coordinator, the scene and its bars.
    SceneSession& scenes() { return m_scenes; }

private:
    // Ends last: everything else reads the models and the network as it goes.
    std::unique_ptr<ServerSession> m_server;
    // Ends after the game's objects: they leave the screen through its view manager.
    std::unique_ptr<ShellSession> m_shell;
    // Made first, as the game made the coordinator before the quests: its observers come first.
    SceneSession m_scenes;
    QuestSession m_quests;
    StoreSession m_store;
    SocialSession m_social;
    GardenSession m_garden;
};

} // namespace tessaly
