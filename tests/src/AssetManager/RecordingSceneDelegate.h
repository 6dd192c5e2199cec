/*
 * Test double that tallies a scene request's successes and failures apart, so a test can spot a
 * missing, wrong or doubled answer.
 */
#pragma once

#include "AssetManager/SceneAssetDelegate.h"

namespace tessaly::test {

// Counts the scene manager's answers.
class RecordingSceneDelegate : public SceneAssetDelegate {
public:
    void sceneAssetLoaded() override { ++loaded; }
    void sceneAssetLoadFailed() override { ++failed; }
    int answers() const { return loaded + failed; }
    int loaded = 0;
    int failed = 0;
};

} // namespace tessaly::test
