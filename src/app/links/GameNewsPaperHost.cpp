/*
 * Passes the newspaper's two requests straight on to the shared social and scene managers, the
 * story id unchanged.
 */
#include "app/links/GameNewsPaperHost.h"

#include "hog/scene/HOGManager.h"
#include "social/SocialManager.h"

namespace tessaly {

void GameNewsPaperHost::launchFirstTimeSocial()
{
    SocialManager::sharedInstance()->launchFirstTimeSocial();
}

void GameNewsPaperHost::startSelectPanel(const std::string& storyId)
{
    HOGManager::sharedInstance()->startSelectPanel(storyId);
}

} // namespace tessaly
