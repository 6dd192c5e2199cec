#pragma once

namespace tessaly {

// What the engine reads of the scene coordinator: whether the building drawer covers the garden.
class IHOGManager {
public:
    virtual ~IHOGManager() = default;

    virtual bool isBuildingDrawerVisible() const = 0;
};

} // namespace tessaly
