#pragma once

#include "foundation/Value.h"
#include "server/boot/StartupDone.h"

#include <memory>

namespace tessaly {

// What the start-up asks of the store, offers and promotions.
// The shell reaches the subsystem only through this; the subsystem's own classes replace the
// least implementation behind sharedInstance() without touching the shell.
class IStoreStartup {
public:
    virtual ~IStoreStartup() = default;

    // Loads the newspaper ("newspaper.getNewsPaperData"); reports to `done` when the reply is in.
    virtual void loadNewsPaperData(StartupDone done) = 0;
    // Reloads the purchase product list; the start-up does not wait for it.
    virtual void loadProductIds() = 0;
    // How often the product list was asked for.
    virtual int productListLoads() const = 0;

    // The current game session's.
    static std::shared_ptr<IStoreStartup> sharedInstance();
};

} // namespace tessaly
