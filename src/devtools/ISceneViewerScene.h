#pragma once

#include <memory>
#include <vector>

namespace tessaly {

class MovieClip;
class View;

// The hidden-object scene view as the scene viewer uses it: its view, the start of a loaded clip
// tree, and the touchable clips of the scene shown.
class ISceneViewerScene {
public:
    static constexpr int kNormalScene = 100;

    virtual ~ISceneViewerScene() = default;
    virtual std::shared_ptr<View> view() = 0;
    virtual void initializeScene(
        std::shared_ptr<MovieClip> root, std::vector<std::shared_ptr<MovieClip>> touchable, int type)
        = 0;
    virtual const std::vector<std::shared_ptr<MovieClip>>& solidMovieClipArray() const = 0;
};

} // namespace tessaly
