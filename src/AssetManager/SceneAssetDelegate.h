#pragma once

namespace tessaly {

// The one requester waiting for a scene archive: hears exactly one answer, on the main thread in
// a later turn of the run loop than its request.
class SceneAssetDelegate {
public:
    virtual ~SceneAssetDelegate() = default;
    // The archive is unpacked in the scene cache.
    virtual void sceneAssetLoaded() = 0;
    // The archive was not fetched or not unpacked.
    virtual void sceneAssetLoadFailed() = 0;
};

} // namespace tessaly
