/*
 * Finds the server objects of a running game through nested sessions. The static accessors search
 * from the innermost open session for one that has the wanted part set; the member accessors try
 * this session's own part first. For the managers, the controller and the text store, both routes
 * end in madeOnFirstAsk(), which works on the holder's slot under one lock. When no session holds
 * the part, the closed session stands in, and the answer is a null pointer or an empty set of
 * services.
 */
#include "server/ServerSession.h"

#include "foundation/Bundle.h"
#include "foundation/StandaloneSessions.h"
#include "server/Backend/DataManager.h"
#include "server/Logger/TraceLog.h"
#include "server/NetController/NetController.h"
#include "server/actionInterface/ActionManager.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/UserModel.h"
#include "server/texts/UITextManager.h"

#include <mutex>

namespace tessaly {

namespace {

// The objects made on first ask are made under one lock: two threads asking at once get one.
std::mutex& creationLock()
{
    // Not recursive, and held while an object is being made: a constructor or registration
    // function run from here must not call a locking accessor on the same thread.
    static std::mutex lock;
    return lock;
}

} // namespace

ServerSession::ServerSession(Parts parts)
    : m_objects(std::move(parts))
{
    // Joined only after the parts are in place, so a search never meets this session half filled.
    join();
}

ServerSession::~ServerSession()
{
    // Objects still holding the session's handle (an executor, an action, a panel) reach the
    // innermost open session from now on.
    m_handle.reset();
    // In the order the game lets them go: the text store, the data manager, the network
    // controller, the actions and the models, then the services.
    letGo(m_objects.texts);
    letGo(m_objects.data);
    letGo(m_objects.net);
    letGo(m_objects.actions);
    letGo(m_objects.models);
    letGo(m_objects.gameServices);
    letGo(m_objects.services);
    letGo(m_objects.modelServices);
    // Comes last, so the session stays joined while its parts are let go.
    leave();
}

// Each part is set to an empty value, not left unset. A set but null pointer makes this session
// the holder, and the object is made on first ask; an unset optional would send the ask on to
// other sessions.
ServerSession::ServerSession()
    : m_objects { std::shared_ptr<ModelManager>(), std::shared_ptr<ActionManager>(), std::shared_ptr<NetController>(),
        std::shared_ptr<DataManager>(), std::shared_ptr<UITextManager>(), ServerServices(), GameServices(),
        ModelServices() }
{
}

// Leaves all parts unset, which is what madeOnFirstAsk() and heldOrNone() test for to answer with
// nothing.
ServerSession::ServerSession(Closed) { }

ServerSession& ServerSession::closed()
{
    // Never joined and never destroyed: an object may still ask on its way out at exit.
    static ServerSession* none = new ServerSession(Closed {});
    return *none;
}

namespace {

// A standalone session for a program that runs no game (a tool, a test of one class).
[[maybe_unused]] const bool offered
    = StandaloneSessions::offer(StandaloneSessions::kServer, openStandalone<ServerSession>);

// What a service asked of the closed session answers: nothing it can do.
template <class T> T& none()
{
    static T empty {};
    return empty;
}

template <class T> T& heldOrNone(std::optional<T>& part)
{
    return part ? *part : none<T>();
}

} // namespace

// The member pointer picks which part to look for, and has_value() decides, so a part set to null
// still counts as held. For example, with an inner session that sets only net and an outer one
// that sets models, asking for models skips the inner and gives the outer.
template <class T> ServerSession& ServerSession::holderOf(std::optional<T> Parts::*part)
{
    ServerSession* holder
        = holding([part](const ServerSession& session) { return (session.m_objects.*part).has_value(); });
    return holder ? *holder : closed();
}

template <class T> std::optional<T>& ServerSession::held(std::optional<T> Parts::*part)
{
    return holderOf(part).m_objects.*part;
}

// Looks here before searching, so an object made in an outer session keeps reaching that session's
// parts even while an inner session overrides them.
template <class T> std::optional<T>& ServerSession::ownOrHeld(std::optional<T> Parts::*part)
{
    if ((m_objects.*part).has_value())
        return m_objects.*part;
    return held(part);
}

template <class T, class Make>
std::shared_ptr<T> ServerSession::madeOnFirstAsk(std::optional<std::shared_ptr<T>>& object, Make make)
{
    // The closed session holds nothing and makes nothing.
    if (!object)
        return nullptr;
    // The base class must be named: this class's own madeOnFirstAsk() hides the one it inherits.
    return FloorSession::madeOnFirstAsk(*object, make);
}

namespace {

// The server's models are registered before the registry is handed out, so the first asker already
// finds them.
std::shared_ptr<ModelManager> makeModels()
{
    auto models = std::make_shared<ModelManager>();
    registerServerModels(*models);
    return models;
}

std::shared_ptr<NetController> makeNetController()
{
    return std::make_shared<NetController>(ServerSettings::fromBundle(*Bundle::mainBundle()));
}

} // namespace

std::shared_ptr<ActionManager> ServerSession::makeActions(ServerSession& holder)
{
    auto actions = std::make_shared<ActionManager>();
    actions->setServer(holder.handle());
    return actions;
}

std::shared_ptr<ModelManager> ServerSession::modelManager()
{
    std::lock_guard lock(creationLock());
    return madeOnFirstAsk(held(&Parts::models), makeModels);
}

std::shared_ptr<ActionManager> ServerSession::actionManager()
{
    std::lock_guard lock(creationLock());
    // The holder itself is needed, not just its slot, because a new executor is given the handle
    // of the session that keeps it.
    ServerSession& holder = holderOf(&Parts::actions);
    return madeOnFirstAsk(holder.m_objects.actions, [&holder] { return makeActions(holder); });
}

std::shared_ptr<NetController> ServerSession::netController()
{
    std::lock_guard lock(creationLock());
    return madeOnFirstAsk(held(&Parts::net), makeNetController);
}

std::shared_ptr<DataManager> ServerSession::dataManager()
{
    std::lock_guard lock(creationLock());
    return madeOnFirstAsk(held(&Parts::data), [] { return std::make_shared<DataManager>(); });
}

std::shared_ptr<UITextManager> ServerSession::textManager()
{
    std::lock_guard lock(creationLock());
    return madeOnFirstAsk(held(&Parts::texts), [] { return std::make_shared<UITextManager>(); });
}

std::shared_ptr<ModelManager> ServerSession::models()
{
    std::lock_guard lock(creationLock());
    return madeOnFirstAsk(ownOrHeld(&Parts::models), makeModels);
}

std::shared_ptr<ActionManager> ServerSession::actions()
{
    std::lock_guard lock(creationLock());
    // Takes the same choice as ownOrHeld(), but keeps the session, so that an executor made here
    // gets its holder's handle even when that is an outer session.
    ServerSession& holder = m_objects.actions.has_value() ? *this : holderOf(&Parts::actions);
    return madeOnFirstAsk(holder.m_objects.actions, [&holder] { return makeActions(holder); });
}

std::shared_ptr<NetController> ServerSession::network()
{
    std::lock_guard lock(creationLock());
    return madeOnFirstAsk(ownOrHeld(&Parts::net), makeNetController);
}

std::shared_ptr<DataManager> ServerSession::data()
{
    std::lock_guard lock(creationLock());
    return madeOnFirstAsk(ownOrHeld(&Parts::data), [] { return std::make_shared<DataManager>(); });
}

std::shared_ptr<UITextManager> ServerSession::texts()
{
    std::lock_guard lock(creationLock());
    return madeOnFirstAsk(ownOrHeld(&Parts::texts), [] { return std::make_shared<UITextManager>(); });
}

// Takes no lock, as the service structs are part of the session's parts and are not made on ask.
const ServerServices& ServerSession::serverServices()
{
    return heldOrNone(ownOrHeld(&Parts::services));
}

const GameServices& ServerSession::game()
{
    return heldOrNone(ownOrHeld(&Parts::gameServices));
}

std::shared_ptr<IModel> ServerSession::modelNamed(std::string_view className)
{
    // models() has released the creation lock by the time getModel() runs, and the local pointer
    // keeps the registry alive through the lookup.
    auto registry = models();
    return registry ? registry->getModel(className) : nullptr;
}

// Null both when nothing is registered under the class's name and when what is registered has
// another type, since model() casts dynamically. Callers must check the result.
std::shared_ptr<UserModel> ServerSession::user()
{
    auto user = model<UserModel>();
    if (!user)
        TRACE_LINE(kTraceErr, "no player model");
    return user;
}

std::shared_ptr<HOGModel> ServerSession::missions()
{
    auto missions = model<HOGModel>();
    if (!missions)
        TRACE_LINE(kTraceErr, "no mission model");
    return missions;
}

// Takes the innermost session whatever it holds, unlike holderOf(); the member accessors then look
// further out for parts it lacks.
ServerSession& ServerSession::innermost()
{
    ServerSession* session = open();
    return session ? *session : closed();
}

ServerSession& ServerSession::of(const std::weak_ptr<ServerSession>& handle)
{
    // The locked pointer owns nothing, so the returned reference does not keep the session open
    // and should not be stored.
    auto session = handle.lock();
    return session ? *session : innermost();
}

std::shared_ptr<UITextManager> ServerSession::existingTextManager()
{
    // Reads the slot without going through madeOnFirstAsk(), so looking never creates the store.
    std::lock_guard lock(creationLock());
    return heldOrNone(held(&Parts::texts));
}

const ServerServices& ServerSession::services()
{
    return heldOrNone(held(&Parts::services));
}

const GameServices& ServerSession::gameServices()
{
    return heldOrNone(held(&Parts::gameServices));
}

const ModelServices& ServerSession::modelServices()
{
    return heldOrNone(held(&Parts::modelServices));
}

// Gives the held part itself, so what the game writes here is what modelServices() answers from
// the same holder.
ModelServices& ServerSession::joinedModelServices()
{
    return heldOrNone(held(&Parts::modelServices));
}

} // namespace tessaly
