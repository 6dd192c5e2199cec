#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// What the game model reads of the world's building controllers to price finishing every
// running construction at once.
class IWorldBuildings {
public:
    struct Construction {
        std::int32_t activeState = 0; // the game-play controller's state; 0 under construction
        std::optional<std::string> kind; // the definition's kind; "2" is a wonder
        float timeRemain = 0; // seconds
    };

    virtual ~IWorldBuildings() = default;
    virtual std::vector<Construction> buildingConstructions() const = 0;
};

} // namespace tessaly
