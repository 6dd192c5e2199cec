/*
 * Looks the services up in the scene session on each call.
 */
#include "hog/play/ISceneSelectServices.h"

#include "hog/scene/SceneSession.h"

namespace tessaly {

std::shared_ptr<ISceneSelectServices> ISceneSelectServices::installed()
{
    return SceneSession::sceneSelectServices();
}

} // namespace tessaly
