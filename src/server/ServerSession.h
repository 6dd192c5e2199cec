#pragma once

#include "foundation/SessionChain.h"
#include "server/ServerServices.h"
#include "server/modelInterface/GameServices.h"
#include "server/modelInterface/ModelServices.h"

#include <memory>
#include <optional>

namespace tessaly {

class ActionManager;
class DataManager;
class ModelManager;
class NetController;
class UITextManager;

// The server floor's objects of one game: the model registry, the action executor, the network
// controller, the data manager, the text store, and what the gateway, the models and their
// loaders reach in other subsystems. A session may hold only some of them (a test of one class
// holds what it swaps): each class's accessor answers from the innermost open session that holds
// its object, and without one from a bare session that makes a default on first ask and keeps it
// until the process ends. A session ends with what it holds, so a later game starts without it.
class ServerSession {
public:
    // What a session holds. A part left unset is the outer sessions'; a part set, even to null, is
    // this session's alone: a null object is made on first ask and kept by this session (the text
    // store stays none until it is asked for), and a service left empty is skipped.
    struct Parts {
        std::optional<std::shared_ptr<ModelManager>> models {};
        std::optional<std::shared_ptr<ActionManager>> actions {};
        std::optional<std::shared_ptr<NetController>> net {};
        std::optional<std::shared_ptr<DataManager>> data {};
        std::optional<std::shared_ptr<UITextManager>> texts {};
        std::optional<ServerServices> services {};
        std::optional<GameServices> gameServices {};
        std::optional<ModelServices> modelServices {};
    };

    // Holds the parts and becomes the innermost session until it ends.
    explicit ServerSession(Parts parts);
    ~ServerSession();
    ServerSession(const ServerSession&) = delete;
    ServerSession& operator=(const ServerSession&) = delete;

    // What the session holds; a part set or unset here is held or given up from then on.
    Parts& objects() { return m_objects; }

    // Each object from the innermost session that holds it. The model registry (with the server's
    // models), the action executor, the network controller (with the bundle's settings), the data
    // manager and the text store are made on first ask.
    static std::shared_ptr<ModelManager> modelManager();
    static std::shared_ptr<ActionManager> actionManager();
    static std::shared_ptr<NetController> netController();
    static std::shared_ptr<DataManager> dataManager();
    static std::shared_ptr<UITextManager> textManager();
    // The text store, or none while it has not been made.
    static std::shared_ptr<UITextManager> existingTextManager();
    static const ServerServices& services();
    static const GameServices& gameServices();
    static const ModelServices& modelServices();
    // The model services of the innermost session holding them, for the game to join its garden
    // and its asset pipeline to.
    static ModelServices& joinedModelServices();

private:
    // The session that answers when no open one holds a part: it holds every part.
    static ServerSession& bare();
    ServerSession() = default;

    template <class T> static std::optional<T>& held(std::optional<T> Parts::*part);
    template <class T, class Make>
    static std::shared_ptr<T> madeOnFirstAsk(std::optional<std::shared_ptr<T>> Parts::*part, Make make);

    Parts m_objects;
    // The sessions of this kind made before this one, answering again as it ends.
    SessionChain<ServerSession> m_chain;
};

} // namespace tessaly
