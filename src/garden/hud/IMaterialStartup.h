#pragma once

#include "foundation/Value.h"

#include <memory>

namespace tessaly {

// What the start-up asks of the garden's upgrades.
// The shell reaches the subsystem only through this; the subsystem's own classes replace the
// least implementation behind sharedInstance() without touching the shell.
class IMaterialStartup {
public:
    virtual ~IMaterialStartup() = default;

    // Loads the upgrade materials ("museum.get_materials"); posts "initial_item_loaded" when done.
    virtual void getAllMaterials() = 0;

    // The material manager.
    static std::shared_ptr<IMaterialStartup> sharedInstance();
};

} // namespace tessaly
