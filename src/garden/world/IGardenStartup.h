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

    static std::shared_ptr<IGardenStartup> sharedInstance();
    // Replaces the shared instance (tests); returns the previous one. Null: the default on next use.
    static std::shared_ptr<IGardenStartup> install(std::shared_ptr<IGardenStartup> instance);
};

} // namespace tessaly
