/*
 * Hands a neighbour's mission to the social manager, fetched at the call; sharing comes from the
 * base template.
 */
#include "app/links/GameQuestPopupHost.h"

#include "social/SocialManager.h"

namespace tessaly {

void GameQuestPopupHost::gotoBlitzSceneForMission(const std::shared_ptr<MissionVO>& mission)
{
    SocialManager::sharedInstance()->gotoBlitzSceneForMission(mission);
}

} // namespace tessaly
