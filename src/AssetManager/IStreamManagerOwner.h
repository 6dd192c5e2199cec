#pragma once

namespace tessaly {

class ResourceStreamManager;

// Whoever holds the program's stream manager: the world. The picture mediator and the scene
// manager ask it at every request, so they always use the manager the world holds now.
class IStreamManagerOwner {
public:
    virtual ~IStreamManagerOwner() = default;
    // Null until the start-up has handed the world its stream manager.
    virtual ResourceStreamManager* getResourceManager() const = 0;
};

} // namespace tessaly
