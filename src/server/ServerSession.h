#pragma once

#include "foundation/FloorSession.h"
#include "server/ServerServices.h"
#include "server/modelInterface/GameServices.h"
#include "server/modelInterface/ModelServices.h"

#include <memory>
#include <optional>
#include <string_view>

namespace tessaly {

class ActionManager;
class DataManager;
class HOGModel;
class IModel;
class ModelManager;
class NetController;
class UITextManager;
class UserModel;

// The server floor's objects of one game: the model registry, the action executor, the network
// controller, the data manager, the text store, and what the gateway, the models and their
// loaders reach in other subsystems. A session may hold only some of them (a test of one class
// holds what it swaps): each class's accessor answers from the innermost open session that holds
// its object; with none, the ask is an error and answers nothing. A program that runs no game opens
// a standalone session (StandaloneSessions), which makes each object on first ask. A session ends
// with what it holds, so a later game starts without it.
class ServerSession : public FloorSession<ServerSession> {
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

    // What the session holds; a part set or unset here is held or given up from then on.
    Parts& objects() { return m_objects; }

    // What an object made in this session reaches: what the session holds, and where it holds no
    // such part (a test's session holding only what it swaps), what the sessions around it answer.
    // The models, the action executor, the network controller, the data manager and the text
    // store are made on first ask, as by the accessors below.
    std::shared_ptr<ModelManager> models();
    std::shared_ptr<ActionManager> actions();
    std::shared_ptr<NetController> network();
    std::shared_ptr<DataManager> data();
    std::shared_ptr<UITextManager> texts();
    const ServerServices& serverServices();
    const GameServices& game();
    // The player's and the missions' models in the session's model registry (none, logged, when
    // the registry has none).
    std::shared_ptr<UserModel> user();
    std::shared_ptr<HOGModel> missions();
    // The model registered under the class's name in the session's registry, or none.
    template <class M> std::shared_ptr<M> model();
    std::shared_ptr<IModel> modelNamed(std::string_view className);

    // A handle that goes empty when the session ends, for objects that may outlive it.
    std::weak_ptr<ServerSession> handle() const { return m_handle; }
    // The innermost open session, or without one (an error, logged) a closed session that holds and
    // makes nothing: what an object made outside any session reaches.
    static ServerSession& innermost();
    // The session a handle names while it is open, or else the innermost one.
    static ServerSession& of(const std::weak_ptr<ServerSession>& handle);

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
    friend FloorSession;
    // A standalone session: it holds every part, each made on first ask.
    ServerSession();
    // What answers an ask no open session holds: nothing, and it makes nothing.
    struct Closed { };
    explicit ServerSession(Closed);
    static ServerSession& closed();

    template <class T> static ServerSession& holderOf(std::optional<T> Parts::*part);
    template <class T> static std::optional<T>& held(std::optional<T> Parts::*part);
    // This session's part, or where it holds none, the innermost holder's.
    template <class T> std::optional<T>& ownOrHeld(std::optional<T> Parts::*part);
    template <class T, class Make>
    static std::shared_ptr<T> madeOnFirstAsk(std::optional<std::shared_ptr<T>>& object, Make make);
    // An executor made on first ask knows the session that holds it.
    static std::shared_ptr<ActionManager> makeActions(ServerSession& holder);

    Parts m_objects;
    // Owns nothing: the handle's weak copies expire as the session ends.
    std::shared_ptr<ServerSession> m_handle { this, [](ServerSession*) {} };
};

template <class M> std::shared_ptr<M> ServerSession::model()
{
    return std::dynamic_pointer_cast<M>(modelNamed(M::kClassName));
}

} // namespace tessaly
