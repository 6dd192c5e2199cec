/*
 * Keeps a scroll view's offset inside its content and hands ended touches on to the scene.
 */
#include "hog/scene/SceneScrollView.h"

#include "hog/scene/UIHOGScene.h"

#include <algorithm>

namespace tessaly {

SceneScrollView::SceneScrollView(const Rect& frame)
    : ScrollView(frame)
{
}

void SceneScrollView::didScroll()
{
    const Point most = maximumContentOffset();
    const Point offset = contentOffset();
    // With a most.x of 300, -20 becomes 0 and 350 becomes 300; an offset in range leaves the
    // bounds untouched.
    const Point kept { std::clamp(offset.x, 0.0, most.x), std::clamp(offset.y, 0.0, most.y) };
    if (!(kept == offset)) {
        Rect b = bounds();
        b.origin = kept;
        setBounds(b);
    }
    ScrollView::didScroll();
}

void SceneScrollView::touchesEnded(const TouchList& touches)
{
    if (auto parent = m_parent.lock())
        parent->touchesEnded(touches);
}

} // namespace tessaly
