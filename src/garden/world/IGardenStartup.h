#pragma once

#include "foundation/Value.h"

#include <memory>

namespace tessaly {

// What the start-up asks of the garden world.
// The shell reaches the subsystem only through this; the subsystem's own classes replace the
// least implementation behind sharedInstance() without touching the shell.
class IGardenStartup {
public:
    virtual ~IGardenStartup() = default;

    // Builds the player's placed buildings into the world.
    virtual void showUserBuilding() = 0;

    // The garden builder.
    static std::shared_ptr<IGardenStartup> sharedInstance();
};

} // namespace tessaly
