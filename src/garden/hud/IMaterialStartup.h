#pragma once

#include "foundation/Value.h"
#include "server/boot/StartupDone.h"

#include <memory>

namespace tessaly {

// What the start-up asks of the garden's upgrades.
// The shell reaches the subsystem only through this; the subsystem's own classes replace the
// least implementation behind sharedInstance() without touching the shell.
class IMaterialStartup {
public:
    virtual ~IMaterialStartup() = default;

    // Loads the upgrade materials ("museum.get_materials"); reports to `done` when the reply is in.
    virtual void getAllMaterials(StartupDone done) = 0;

    // The material manager.
    static std::shared_ptr<IMaterialStartup> sharedInstance();
};

} // namespace tessaly
