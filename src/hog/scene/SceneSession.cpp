#include "hog/scene/SceneSession.h"

#include "hog/play/ISceneSelectServices.h"
#include "hog/play/ISocialWallPost.h"
#include "hog/scene/HogBottomHudController.h"
#include "hog/scene/HogTopHudController.h"
#include "hog/scene/IHOGStartup.h"
#include "hog/scene/UIHOGScene.h"

namespace tessaly {

SceneSession::SceneSession(Parts parts)
    : m_hosts(std::move(parts.hosts))
    , m_playing(true)
{
    m_objects.manager = std::make_shared<HOGManager>();
    m_objects.manager->setCollaborators(std::move(parts.collaborators));
    m_objects.manager->setStartupCollaborators(std::move(parts.startup));
    m_objects.startup = m_objects.manager;
    m_chain.join(this);
}

SceneSession::SceneSession(Hosts hosts)
    : m_hosts(std::move(hosts))
{
    m_chain.join(this);
}

SceneSession::~SceneSession()
{
    // In the order the game lets them go: the scene start and the coordinator, the bars, the scene.
    m_objects.startup.reset();
    m_objects.manager.reset();
    release(m_objects.bottomHud);
    m_objects.topHud.reset();
    release(m_objects.scene);
    m_chain.leave();
}

SceneSession& SceneSession::current()
{
    if (SceneSession* session = SessionChain<SceneSession>::find([](const SceneSession& s) { return s.m_playing; }))
        return *session;
    // Never destroyed: its objects would otherwise leave the notification centre after it is gone.
    static SceneSession* bare = new SceneSession;
    return *bare;
}

std::weak_ptr<ViewManager> SceneSession::views() const
{
    return m_objects.manager ? m_objects.manager->collaborators().views : std::weak_ptr<ViewManager>();
}

std::shared_ptr<ISceneSelectServices> SceneSession::sceneSelectServices()
{
    auto* session
        = SessionChain<SceneSession>::find([](const SceneSession& s) { return s.m_hosts.sceneSelect != nullptr; });
    return session ? session->m_hosts.sceneSelect : nullptr;
}

std::shared_ptr<ISocialWallPost> SceneSession::wallPost()
{
    auto* session
        = SessionChain<SceneSession>::find([](const SceneSession& s) { return s.m_hosts.wallPost != nullptr; });
    return session ? session->m_hosts.wallPost : nullptr;
}

void SceneSession::release(std::shared_ptr<HogBottomHudController>& bottomHud)
{
    auto leaving = std::move(bottomHud);
    if (leaving)
        leaving->stopWorkers();
}

void SceneSession::release(std::shared_ptr<UIHOGScene>& scene)
{
    auto leaving = std::move(scene);
    if (leaving)
        leaving->resetUIHogScene();
}

} // namespace tessaly
