#pragma once

#include "foundation/Value.h"

#include <memory>

namespace tessaly {

// What the start-up asks of the social features: the neighbours and the gifts.
// The shell reaches the subsystem only through this; the subsystem's own classes replace the
// least implementation behind sharedInstance() without touching the shell.
class ISocialStartup {
public:
    virtual ~ISocialStartup() = default;

    // Loads the neighbours ("friends.getAllFriends"); posts "initial_item_loaded" when done.
    virtual void initializeAllFriends() = 0;
    // Loads the gift catalogue ("gift.getAllGifts"); posts "initial_item_loaded" when done, a
    // failure included (the game starts without gifts and asks again in the foreground).
    virtual void getAllGifts() = 0;

    // The current game session's social manager.
    static std::shared_ptr<ISocialStartup> sharedInstance();
};

} // namespace tessaly
