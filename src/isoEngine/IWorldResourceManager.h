#pragma once

#include "server/assets/IResourceStream.h"

#include <cstddef>

namespace tessaly {

class BldManager;

// What the world needs of the resource stream manager beyond streaming: its pump, its memory
// budget and the building-art cache it owns.
class IWorldResourceManager : public IResourceStream {
public:
    // One pump: answers that have arrived are delivered from here.
    virtual void update() = 0;
    // Nothing on its way or waiting to be announced: a pump now would deliver nothing.
    virtual bool isIdle() const = 0;
    virtual void setResourceCacheSize(std::size_t bytes) = 0;
    virtual BldManager* getBldManager() = 0;
};

} // namespace tessaly
