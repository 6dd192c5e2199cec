/*
 * Hosts one clip tree in a fixed 1024 by 768 view, starts the whole tree playing and turns
 * finished taps into notifications. initializeScene replaces the root and the touchable list
 * together; a tap then searches that list through clipAt, and only a hit is posted.
 */
#include "devtools/ClipTreeScene.h"

#include "foundation/NotificationCenter.h"
#include "hog/scene/MovieClip.h"
#include "hog/scene/MovieClipHandle.h"
#include "ui/GestureRecognizer.h"
#include "ui/Image.h"

namespace tessaly {

namespace {

void playAll(MovieClip& clip)
{
    clip.play();
    for (const auto& child : clip.children())
        playAll(*child);
}

} // namespace

ClipTreeScene::ClipTreeScene()
    : m_view(std::make_shared<View>(Rect { 0, 0, 1024, 768 }))
{
    m_view->setAccessibilityIdentifier("sceneViewerScene");
    m_view->setClipsToBounds(true);
    auto tap = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer& recognizer) {
        if (recognizer.state() == GestureRecognizer::State::Ended)
            tapAt(recognizer.locationInView(m_view.get()));
    });
    m_view->addGestureRecognizer(tap);
}

void ClipTreeScene::initializeScene(
    std::shared_ptr<MovieClip> root, std::vector<std::shared_ptr<MovieClip>> touchable, int)
{
    // The old root must leave the view before its pointer is overwritten. A null root then simply
    // empties the view.
    if (m_root)
        m_root->removeFromSuperview();
    m_root = std::move(root);
    m_touchable = std::move(touchable);
    if (!m_root)
        return;
    // Scripts wait for the scene by this name.
    m_root->setAccessibilityIdentifier(kRootAccessibilityId);
    m_view->addSubview(m_root);
    playAll(*m_root);
}

std::shared_ptr<MovieClip> ClipTreeScene::clipAt(Point point) const
{
    // The last entry counts as frontmost, so the walk runs backwards and the first hit wins.
    for (auto it = m_touchable.rbegin(); it != m_touchable.rend(); ++it) {
        MovieClip& clip = **it;
        if (!clip.isClipInteractionEnabled() || clip.isHidden())
            continue;
        const Point local = clip.convertPointFrom(point, m_view.get());
        if (!clip.pointInside(local))
            continue;
        auto picture = clip.currentImage();
        // Alpha is read only when the picture has the size of the clip's bounds, because the local
        // point then fits the picture too. Without a picture, or with another size, lying inside
        // the clip is enough.
        if (picture && picture->size() == clip.bounds().size && picture->alphaAt(local) <= 0)
            continue;
        return *it;
    }
    return nullptr;
}

void ClipTreeScene::tapAt(Point point)
{
    auto clip = clipAt(point);
    if (!clip)
        return;
    NotificationCenter::defaultCenter().post(UIHOGScene::kValidMovieClipTapped, this,
        Value::dictionary({ { UIHOGScene::kMovieClipKey, MovieClipHandle::wrap(clip) },
            { UIHOGScene::kPositionTapKey, Value::dictionary({ { "x", point.x }, { "y", point.y } }) } }));
}

} // namespace tessaly
