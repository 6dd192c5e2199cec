#pragma once

#include "AssetManager/SceneAssetDelegate.h"
#include "hog/scene/SceneTree.h"
#include "server/actionInterface/Action.h"

#include <memory>
#include <string>

namespace tessaly {

class MovieClip;
class SceneAssetManager;
class ScenePictureSource;

// Fetches a scene archive through the scene asset manager and reads its definition into the clip
// tree. Succeeds with {"MovieClip": root, "TouchMovieClipArray": touchable clips} (a key whose
// value was not built is absent); fails with no result when the archive is not available or its
// definition is missing or not XML.
class HOGLoadSceneAssetAction : public Action, public SceneAssetDelegate {
public:
    static constexpr const char* kClassName = "HOGLoadSceneAssetAction";
    static constexpr int kActionId = 1000;
    static constexpr const char* kRootKey = "MovieClip";
    static constexpr const char* kTouchableKey = "TouchMovieClipArray";
    static constexpr const char* kUseURLYes = "TRUE";

    HOGLoadSceneAssetAction();
    ~HOGLoadSceneAssetAction() override;

    void execute() override;
    void sceneAssetLoaded() override;
    void sceneAssetLoadFailed() override;
    // Reads the definition; false when there is none to read.
    bool updateSceneData();

    // "useURL": YES only for the exact text "TRUE".
    static bool readUseURL(const Value& parameters);

    // The manager used (the program's one unless set, for tests).
    void setSceneAssetManager(std::shared_ptr<SceneAssetManager> manager) { m_manager = std::move(manager); }

    const std::shared_ptr<MovieClip>& rootMovieClip() const { return m_tree.root; }
    const std::vector<std::shared_ptr<MovieClip>>& touchMovieClipArray() const { return m_tree.touchable; }
    const std::string& sceneName() const { return m_sceneName; }

private:
    std::shared_ptr<SceneAssetManager> manager();
    Value result() const;

    std::string m_sceneName;
    SceneTree m_tree;
    std::shared_ptr<SceneAssetManager> m_manager;
    bool m_requested = false;
};

} // namespace tessaly
