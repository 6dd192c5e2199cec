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
{
    m_objects.manager = std::make_shared<HOGManager>();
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
    m_objects.manager.reset();
    release(m_objects.bottomHud);
    m_objects.topHud.reset();
    release(m_objects.scene);
    leave();
}

std::weak_ptr<ViewManager> SceneSession::views() const
{
    return m_objects.manager ? m_objects.manager->collaborators().views : std::weak_ptr<ViewManager>();
}

std::shared_ptr<ISceneSelectServices> SceneSession::sceneSelectServices()
{
    return holding([](const SceneSession& s) { return s.m_hosts.sceneSelect != nullptr; })->m_hosts.sceneSelect;
}

std::shared_ptr<ISocialWallPost> SceneSession::wallPost()
{
    return holding([](const SceneSession& s) { return s.m_hosts.wallPost != nullptr; })->m_hosts.wallPost;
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
