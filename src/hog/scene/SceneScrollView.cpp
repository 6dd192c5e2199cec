#include "hog/scene/SceneScrollView.h"

#include "hog/scene/UIHOGScene.h"

namespace tessaly {

SceneScrollView::SceneScrollView(const Rect& frame)
    : ScrollView(frame)
{
}

void SceneScrollView::touchesEnded(const TouchList& touches)
{
    if (auto parent = m_parent.lock())
        parent->touchesEnded(touches);
}

} // namespace tessaly
