#pragma once

#include "hog/scene/IHOGGardenLink.h"

#include <functional>

namespace tessaly {

class World;

// The scene coordinator's view of the garden in the running game: the world's placed buildings
// with their construction controllers. The garden bars and the newspaper are not built yet, so
// their calls do nothing here.
class HOGGardenLink : public IHOGGardenLink {
public:
    // The world to read (the program's garden world when unset).
    explicit HOGGardenLink(std::function<World*()> world = {});

    std::vector<Construction> constructions() const override;
    void finishConstruction(std::size_t index) override;

private:
    World* world() const;
    std::function<World*()> m_world;
};

} // namespace tessaly
