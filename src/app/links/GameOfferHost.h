#pragma once

#include "store/IOfferHost.h"

#include <memory>

namespace tessaly {

class MaterialGiftPopup;

// The crystal and chapter offers' way into the running game: the scene coordinator's offer
// ending and selection panel, the quest manager's count of missing quests and the material
// request popup.
class GameOfferHost final : public IOfferHost {
public:
    void showOfferTimeExpired() override;
    void startSelectPanel(const std::string& storyId) override;
    int remainingNumberOfQuestForMission(std::int32_t missionId) override;
    void showMaterialGiftPopup() override;
    bool isNeighborlistForMaterialRequested() override;
    void selectMaterial(const std::shared_ptr<DecorationVO>& material) override;
    void preselectMaterial(const std::shared_ptr<DecorationVO>& material) override;

private:
    std::weak_ptr<MaterialGiftPopup> m_materialPopup;
};

} // namespace tessaly
