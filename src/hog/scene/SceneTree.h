#pragma once

#include <memory>
#include <vector>

namespace tessaly {

class MovieClip;

// What a scene definition builds: the root clip (none when the definition has no top-level node)
// and the clips that have image frames, in build order.
struct SceneTree {
    std::shared_ptr<MovieClip> root;
    std::vector<std::shared_ptr<MovieClip>> touchable;
};

} // namespace tessaly
