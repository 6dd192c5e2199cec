#pragma once

#include "devtools/ISceneViewerScene.h"
#include "hog/scene/UIHOGScene.h"
#include "ui/Geometry.h"

#include <memory>
#include <vector>

namespace tessaly {

class MovieClip;
class TapGestureRecognizer;
class View;

// Shows a loaded clip tree in a plain view and plays it; a tap on a touchable clip posts
// "validMovieClipTapped" with the clip under "movie_clip" and the point under "positionTap".
class ClipTreeScene : public ISceneViewerScene, public std::enable_shared_from_this<ClipTreeScene> {
public:
    static constexpr const char* kRootAccessibilityId = "sceneRootClip";

    ClipTreeScene();
    std::shared_ptr<View> view() override { return m_view; }
    void initializeScene(
        std::shared_ptr<MovieClip> root, std::vector<std::shared_ptr<MovieClip>> touchable, int type) override;
    const std::vector<std::shared_ptr<MovieClip>>& solidMovieClipArray() const override { return m_touchable; }
    // The first touchable clip (front to back) whose picture is opaque under the point, or null.
    std::shared_ptr<MovieClip> clipAt(Point point) const;
    void tapAt(Point point);

private:
    std::shared_ptr<View> m_view;
    std::shared_ptr<MovieClip> m_root;
    std::vector<std::shared_ptr<MovieClip>> m_touchable;
};

} // namespace tessaly
