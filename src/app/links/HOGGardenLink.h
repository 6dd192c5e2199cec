#pragma once

#include "hog/scene/IHOGGardenLink.h"
#include "server/modelInterface/IWorldBuildings.h"

#include <functional>

namespace tessaly {

class World;
class ViewManager;

// The scene coordinator's view of the garden in the running game: the world's placed buildings
// with their construction controllers, the garden's bars and the newspaper's featured scenes.
// The quests' banners are not built yet: their calls are trace lines. It also
// tells the game model what is under construction, so the finish-all price counts the world's
// buildings.
class HOGGardenLink : public IHOGGardenLink, public IWorldBuildings {
public:
    // The world to read (the program's garden world when unset).
    explicit HOGGardenLink(std::function<World*()> world = {});

    std::vector<IHOGGardenLink::Construction> constructions() const override;
    void finishConstruction(std::size_t index) override;
    std::vector<IWorldBuildings::Construction> buildingConstructions() const override;
    std::shared_ptr<View> topHudView() const override;
    std::shared_ptr<View> bottomHudView() const override;
    void updateReputation() override;
    void updateReputationGainWithAddedValue() override;
    void hideBottomHud() override;
    void setTapMeBannerVisibility(bool visible) override;
    void buildingDrawerReleased() override;
    std::shared_ptr<IBuildingDrawer> makeBuildingDrawer(std::weak_ptr<ViewManager> views) override;
    void removeMission(const MissionVO& mission) override;

private:
    World* world() const;
    std::function<World*()> m_world;
};

} // namespace tessaly
