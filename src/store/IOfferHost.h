#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tessaly {

class DecorationVO;

// What the crystal and chapter offers ask of the scene coordinator, the quests and the
// material requests, which live in other subsystems. The game installs its own at start.
class IOfferHost {
public:
    virtual ~IOfferHost() = default;

    // Closes the selection panel and tells the player the offer has ended.
    virtual void showOfferTimeExpired() = 0;
    // Opens the selection panel on the chapter (its id in decimal).
    virtual void startSelectPanel(const std::string& storyId) = 0;
    // Quests still to finish before the mission opens.
    virtual int remainingNumberOfQuestForMission(std::int32_t missionId) = 0;
    // The ask-neighbours-for-materials popup: opened, then the material chosen in its grid, or
    // handed to it to choose once the grid is built.
    virtual void showMaterialGiftPopup() = 0;
    virtual bool isNeighborlistForMaterialRequested() = 0;
    virtual void selectMaterial(const std::shared_ptr<DecorationVO>& material) = 0;
    virtual void preselectMaterial(const std::shared_ptr<DecorationVO>& material) = 0;

    // The current game session's host; null without a game (then nothing is asked).
    static std::shared_ptr<IOfferHost> installed();
};

} // namespace tessaly
