#pragma once

#include "foundation/Value.h"
#include "server/boot/StartupDone.h"

#include <memory>

namespace tessaly {

// What the start-up asks of the social features: the neighbours and the gifts.
// The shell reaches the subsystem only through this; the subsystem's own classes replace the
// least implementation behind sharedInstance() without touching the shell.
class ISocialStartup {
public:
    virtual ~ISocialStartup() = default;

    // Loads the neighbours ("friends.getAllFriends"); reports to `done` when the reply is in.
    virtual void initializeAllFriends(StartupDone done) = 0;
    // Loads the gift catalogue ("gift.getAllGifts"); reports to `done` when the reply is in, a
    // failure included (the game starts without gifts and asks again in the foreground).
    virtual void getAllGifts(StartupDone done) = 0;

    // The current game session's social manager.
    static std::shared_ptr<ISocialStartup> sharedInstance();
};

} // namespace tessaly
