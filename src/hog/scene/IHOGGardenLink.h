#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class IBuildingDrawer;
class MissionVO;
class View;
class ViewManager;

// What the scene coordinator reads and asks of the garden for scene unlocks, the finish-all
// purchase and the garden bars. The composition root joins the world's building controllers and
// the bars; tests record.
class IHOGGardenLink {
public:
    // One placed building's construction as its game-play controller and definition tell it.
    struct Construction {
        std::int32_t mdid = 0;
        std::optional<std::string> kind; // "2" is a wonder
        std::int32_t reputation = 0; // the definition's reputation
        bool isCrystalBuilding = false;
        int activeState = 1; // 0 under construction
        double timeRemain = 0; // seconds
    };

    virtual ~IHOGGardenLink() = default;

    // Every placed building, in the world's order.
    virtual std::vector<Construction> constructions() const = 0;
    // Shows construction `index` of constructions() built: its record at stage 1, its view in
    // state 1, its controller finished and off the game-play loop, its tap-to-finish hidden.
    virtual void finishConstruction(std::size_t index) = 0;

    // The garden's top and bottom bars; none when there is no such bar.
    virtual std::shared_ptr<View> topHudView() const = 0;
    virtual std::shared_ptr<View> bottomHudView() const = 0;
    virtual void updateReputation() = 0;
    virtual void updateReputationGainWithAddedValue() = 0;
    virtual void hideBottomHud() = 0;
    // Quests' tap-me banners.
    virtual void setTapMeBannerVisibility(bool visible) = 0;
    // The building drawer was released: a quest refresh that waited for it runs now.
    virtual void buildingDrawerReleased() = 0;
    // A new building drawer for the coordinator to open.
    virtual std::shared_ptr<IBuildingDrawer> makeBuildingDrawer(std::weak_ptr<ViewManager> views) = 0;
    // The newspaper's featured items of the mission.
    virtual void removeMission(const MissionVO& mission) = 0;
};

} // namespace tessaly
