#pragma once

#include "foundation/Value.h"

namespace tessaly {

// The scene archive manager's prefetch: a list of {"sceneName", "url", "useURL"} entries.
class IScenePrefetcher {
public:
    virtual ~IScenePrefetcher() = default;
    virtual void prefetchSceneWithUrls(const Value& entries) = 0;
};

} // namespace tessaly
