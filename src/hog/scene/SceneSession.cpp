/*
 * Owns the objects of one hidden-object game and makes the missing ones on demand. A full session
 * builds its coordinator first and joins the chain of open sessions after that; a hosts-only one
 * joins without a coordinator. The static lookups search the chain for a session that fits, while
 * the member accessors fill their own session's m_objects. The scene and the bottom bar are made
 * on the coordinator's view manager, so the coordinator should be in place before they are asked
 * for.
 */
#include "hog/scene/SceneSession.h"

#include "hog/play/ISceneSelectServices.h"
#include "hog/play/ISocialWallPost.h"
#include "hog/scene/HogBottomHudController.h"
#include "hog/scene/HogTopHudController.h"
#include "hog/scene/IHOGStartup.h"
#include "hog/scene/UIHOGScene.h"
#include "server/ServerSession.h"

#include <mutex>

namespace tessaly {

SceneSession::SceneSession(Parts parts)
    : m_server(std::move(parts.server))
    , m_hosts(std::move(parts.hosts))
{
    // Made and given its collaborators before join(), so a lookup through the chain does not meet
    // a half-supplied coordinator.
    m_objects.manager = std::make_shared<HOGManager>(m_server, *this);
    m_objects.manager->setCollaborators(std::move(parts.collaborators));
    m_objects.manager->setStartupCollaborators(std::move(parts.startup));
    m_objects.startup = m_objects.manager;
    join();
}

SceneSession::SceneSession(Hosts hosts)
    : m_hosts(std::move(hosts))
{
    join(Joins::WithItsPartsOnly);
}

SceneSession::~SceneSession()
{
    // In the order the game lets them go: the scene start and the coordinator, the bars, the scene.
    m_objects.startup.reset();
    // The constructor points startup and manager at the same object, so it takes both resets to
    // let it go.
    m_objects.manager.reset();
    release(m_objects.bottomHud);
    m_objects.topHud.reset();
    release(m_objects.scene);
    // Comes last, so the session is still joined while its objects wind down.
    leave();
}

std::weak_ptr<ViewManager> SceneSession::views() const
{
    return m_objects.manager ? m_objects.manager->collaborators().views : std::weak_ptr<ViewManager>();
}

ServerSession& SceneSession::server() const
{
    return ServerSession::of(m_server);
}

std::shared_ptr<HOGManager> SceneSession::coordinatorOn(const ViewManager* views)
{
    // The test on views keeps a null argument from matching a session whose view manager is gone,
    // since that locks to null too.
    if (SceneSession* session = SessionChain<SceneSession>::find([views](const SceneSession& s) {
            return views && s.m_objects.manager && s.m_objects.manager->collaborators().views.lock().get() == views;
        }))
        return session->coordinator();
    return answer([](SceneSession& session) { return session.coordinator(); });
}

const std::shared_ptr<HOGManager>& SceneSession::coordinator()
{
    // A function static, so one mutex serves all sessions. It is not recursive: the constructor
    // run under it must not call coordinator() again.
    static std::mutex lock;
    std::lock_guard guard(lock);
    if (!m_objects.manager)
        m_objects.manager = std::make_shared<HOGManager>(m_server, *this);
    return m_objects.manager;
}

const std::shared_ptr<UIHOGScene>& SceneSession::scene()
{
    static std::mutex lock;
    std::lock_guard guard(lock);
    if (!m_objects.scene)
        m_objects.scene = std::make_shared<UIHOGScene>(views(), *this);
    return m_objects.scene;
}

const std::shared_ptr<HogTopHudController>& SceneSession::topHud()
{
    static std::mutex lock;
    std::lock_guard guard(lock);
    if (!m_objects.topHud) {
        m_objects.topHud = std::make_shared<HogTopHudController>(*this);
        // The pointer is stored before build() runs, so code under build() can reach the bar
        // through objects(); calling topHud() there would lock the held mutex again.
        m_objects.topHud->build();
    }
    return m_objects.topHud;
}

const std::shared_ptr<HogBottomHudController>& SceneSession::bottomHud()
{
    static std::mutex lock;
    std::lock_guard guard(lock);
    if (!m_objects.bottomHud) {
        m_objects.bottomHud = std::make_shared<HogBottomHudController>(views(), *this);
        m_objects.bottomHud->build();
    }
    return m_objects.bottomHud;
}

std::shared_ptr<ISceneSelectServices> SceneSession::sceneSelectServices()
{
    // Each host is looked up by itself: past an inner session holding only a wall post, this still
    // finds the outer session's services.
    SceneSession* holder = holding([](const SceneSession& s) { return s.m_hosts.sceneSelect != nullptr; });
    return holder ? holder->m_hosts.sceneSelect : nullptr;
}

std::shared_ptr<ISocialWallPost> SceneSession::wallPost()
{
    SceneSession* holder = holding([](const SceneSession& s) { return s.m_hosts.wallPost != nullptr; });
    return holder ? holder->m_hosts.wallPost : nullptr;
}

void SceneSession::release(std::shared_ptr<HogBottomHudController>& bottomHud)
{
    letGo(bottomHud, [](HogBottomHudController& leaving) { leaving.stopWorkers(); });
}

void SceneSession::release(std::shared_ptr<UIHOGScene>& scene)
{
    letGo(scene, [](UIHOGScene& leaving) { leaving.resetUIHogScene(); });
}

} // namespace tessaly
