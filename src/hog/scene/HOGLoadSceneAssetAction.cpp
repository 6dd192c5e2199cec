/*
 * Requests a scene archive with this action as the delegate, and ends with the clip tree or a
 * failure. execute makes the request, and the manager answers through sceneAssetLoaded or
 * sceneAssetLoadFailed. On a load, updateSceneData reads the definition into m_tree, from which
 * result builds the reply.
 */
#include "hog/scene/HOGLoadSceneAssetAction.h"

#include "AssetManager/SceneAssetManager.h"
#include "hog/scene/MovieClip.h"
#include "hog/scene/MovieClipHandle.h"
#include "hog/scene/SceneAssetPictures.h"
#include "hog/scene/SceneDefinitionReader.h"
#include "server/Logger/TraceLog.h"

namespace tessaly {

HOGLoadSceneAssetAction::HOGLoadSceneAssetAction() = default;

HOGLoadSceneAssetAction::~HOGLoadSceneAssetAction()
{
    // Tests the member rather than calling manager(), which would fetch the shared manager merely
    // to leave it.
    if (m_requested && m_manager)
        m_manager->removeDelegateForScene(this, m_sceneName);
}

std::shared_ptr<SceneAssetManager> HOGLoadSceneAssetAction::manager()
{
    if (!m_manager)
        m_manager = SceneAssetManager::sharedInstance();
    return m_manager;
}

bool HOGLoadSceneAssetAction::readUseURL(const Value& parameters)
{
    const Value& text = parameters["useURL"];
    return text.isString() && text.asString() == kUseURLYes;
}

void HOGLoadSceneAssetAction::execute()
{
    const Value& parameters = m_actionParameter;
    m_sceneName = parameters["sceneName"].isString() ? parameters["sceneName"].asString() : std::string();
    const std::string url = parameters["sceneURL"].isString() ? parameters["sceneURL"].asString() : std::string();
    const bool useURL = readUseURL(parameters);
    TRACE_SCOPE(kTraceInfo, "scene={}, url={}, useURL={}", m_sceneName, url, useURL);
    m_requested = true;
    // The action has two bases; the cast reaches the delegate one and still shares ownership of
    // the whole action.
    auto self = std::dynamic_pointer_cast<SceneAssetDelegate>(shared_from_this());
    manager()->getSceneAssetsWithUrl(url, m_sceneName, useURL, self);
}

void HOGLoadSceneAssetAction::sceneAssetLoadFailed()
{
    TRACE_LINE(kTraceErr, "scene {}: the archive is not available", m_sceneName);
    fail(Value());
}

void HOGLoadSceneAssetAction::sceneAssetLoaded()
{
    if (!updateSceneData()) {
        fail(Value());
        return;
    }
    success(result());
}

bool HOGLoadSceneAssetAction::updateSceneData()
{
    // Pictures come through the same manager that was asked for the archive.
    SceneDefinitionReader reader(m_sceneName, std::make_shared<SceneAssetPictures>(manager()));
    auto tree = reader.readScene();
    if (!tree) {
        TRACE_LINE(kTraceErr, "{}", tree.error());
        return false;
    }
    // Replaced only after a successful read, so a failed one leaves m_tree as it was.
    m_tree = std::move(tree).value();
    return true;
}

Value HOGLoadSceneAssetAction::result() const
{
    Value dictionary = Value::dictionary();
    // Without a root neither key is set, so touchable clips are not reported alone.
    if (m_tree.root) {
        dictionary.set(kRootKey, MovieClipHandle::wrap(m_tree.root));
        std::vector<Value> touchable;
        for (const auto& clip : m_tree.touchable)
            touchable.push_back(MovieClipHandle::wrap(clip));
        dictionary.set(kTouchableKey, Value::array(std::move(touchable)));
    }
    return dictionary;
}

} // namespace tessaly
