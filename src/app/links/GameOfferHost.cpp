/*
 * Connects the offers to the scene, quest and material managers, and remembers the material popup
 * it opened. showMaterialGiftPopup must come before selectMaterial or preselectMaterial, since
 * both act on that remembered popup and do nothing once it is gone.
 */
#include "app/links/GameOfferHost.h"

#include "garden/hud/MaterialGiftPopup.h"
#include "garden/hud/MaterialGiftsView.h"
#include "garden/hud/MaterialManager.h"
#include "hog/scene/HOGManager.h"
#include "quests/QuestManager.h"
#include "server/missions/HOGModel.h"
#include "shell/ViewManager.h"

namespace tessaly {

void GameOfferHost::showOfferTimeExpired()
{
    HOGManager::sharedInstance()->showOfferTimeExpired();
}

void GameOfferHost::startSelectPanel(const std::string& storyId)
{
    HOGManager::sharedInstance()->startSelectPanel(storyId);
}

int GameOfferHost::remainingNumberOfQuestForMission(std::int32_t missionId)
{
    auto hog = HOGModel::shared();
    auto mission = hog ? hog->getMissionVO(missionId) : nullptr;
    // A missing model or an unknown mission gives 0, the same answer as a mission with no quests
    // left.
    return mission ? QuestManager::sharedInstance()->remainingNumberOfQuestForMission(*mission) : 0;
}

void GameOfferHost::showMaterialGiftPopup()
{
    auto views = ViewManager::sharedInstance();
    // Only a weak reference is kept, so this host does not hold the popup open; if the cast fails,
    // the earlier reference is replaced by an empty one.
    m_materialPopup
        = std::dynamic_pointer_cast<MaterialGiftPopup>(views->showPopup(MaterialGiftPopup::kClassName, nullptr));
}

bool GameOfferHost::isNeighborlistForMaterialRequested()
{
    return MaterialManager::sharedInstance()->isNeighborlistForMaterialRequested();
}

void GameOfferHost::selectMaterial(const std::shared_ptr<DecorationVO>& material)
{
    auto popup = m_materialPopup.lock();
    if (!popup)
        return;
    // The grid may not be built yet: then the popup picks the material once it is.
    if (popup->materialGiftsView)
        popup->materialGiftsView->setSelectedGift(material);
    else
        popup->setPreSelectedGift(material);
}

void GameOfferHost::preselectMaterial(const std::shared_ptr<DecorationVO>& material)
{
    // Always stores the choice on the popup, even if its grid is already built, unlike
    // selectMaterial.
    if (auto popup = m_materialPopup.lock())
        popup->setPreSelectedGift(material);
}

} // namespace tessaly
