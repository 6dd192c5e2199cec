#include "server/ServerSession.h"

#include "foundation/Bundle.h"
#include "server/Backend/DataManager.h"
#include "server/NetController/NetController.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/ModelManager.h"
#include "server/texts/UITextManager.h"

#include <mutex>

namespace tessaly {

namespace {

// The objects made on first ask are made under one lock: two threads asking at once get one.
std::mutex& creationLock()
{
    static std::mutex lock;
    return lock;
}

// The part is given up before its object is let go, so that whatever the object does as it goes
// already finds the outer session's.
template <class T> void letGo(std::optional<T>& part)
{
    std::optional<T> leaving = std::move(part);
    part.reset();
}

} // namespace

ServerSession::ServerSession(Parts parts)
    : m_objects(std::move(parts))
{
    m_chain.join(this);
}

ServerSession::~ServerSession()
{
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
    m_chain.leave();
}

ServerSession& ServerSession::bare()
{
    // Never destroyed: its objects would otherwise go at exit after what they reach.
    static ServerSession* bare = [] {
        auto* session = new ServerSession;
        session->m_objects = Parts { std::shared_ptr<ModelManager>(), std::shared_ptr<ActionManager>(),
            std::shared_ptr<NetController>(), std::shared_ptr<DataManager>(), std::shared_ptr<UITextManager>(),
            ServerServices(), GameServices(), ModelServices() };
        return session;
    }();
    return *bare;
}

template <class T> std::optional<T>& ServerSession::held(std::optional<T> Parts::*part)
{
    ServerSession* holder = SessionChain<ServerSession>::find(
        [part](ServerSession& session) { return (session.m_objects.*part).has_value(); });
    return (holder ? *holder : bare()).m_objects.*part;
}

template <class T, class Make>
std::shared_ptr<T> ServerSession::madeOnFirstAsk(std::optional<std::shared_ptr<T>> Parts::*part, Make make)
{
    std::lock_guard lock(creationLock());
    std::shared_ptr<T>& object = *held(part);
    if (!object)
        object = make();
    return object;
}

std::shared_ptr<ModelManager> ServerSession::modelManager()
{
    return madeOnFirstAsk(&Parts::models, [] {
        auto models = std::make_shared<ModelManager>();
        registerServerModels(*models);
        return models;
    });
}

std::shared_ptr<ActionManager> ServerSession::actionManager()
{
    return madeOnFirstAsk(&Parts::actions, [] { return std::make_shared<ActionManager>(); });
}

std::shared_ptr<NetController> ServerSession::netController()
{
    return madeOnFirstAsk(
        &Parts::net, [] { return std::make_shared<NetController>(ServerSettings::fromBundle(*Bundle::mainBundle())); });
}

std::shared_ptr<DataManager> ServerSession::dataManager()
{
    return madeOnFirstAsk(&Parts::data, [] { return std::make_shared<DataManager>(); });
}

std::shared_ptr<UITextManager> ServerSession::textManager()
{
    return madeOnFirstAsk(&Parts::texts, [] { return std::make_shared<UITextManager>(); });
}

std::shared_ptr<UITextManager> ServerSession::existingTextManager()
{
    std::lock_guard lock(creationLock());
    return *held(&Parts::texts);
}

const ServerServices& ServerSession::services()
{
    return *held(&Parts::services);
}

const GameServices& ServerSession::gameServices()
{
    return *held(&Parts::gameServices);
}

const ModelServices& ServerSession::modelServices()
{
    return *held(&Parts::modelServices);
}

ModelServices& ServerSession::joinedModelServices()
{
    return *held(&Parts::modelServices);
}

} // namespace tessaly
