/*
 * Decides where a touch goes by asking the view tree twice: first its own subviews, then, for a
 * touch on bare ground, the parent with itself left out.
 */
#include "shell/TouchableView.h"

#include <algorithm>

namespace tessaly {

bool TouchableView::isPassthroughView(const View* view) const
{
    for (; view; view = view->superview()) {
        if (std::find(m_passthroughViews.begin(), m_passthroughViews.end(), view) != m_passthroughViews.end())
            return true;
    }
    return false;
}

View* TouchableView::hitTest(Point p)
{
    // Set while the parent is being asked below; without it the parent would ask this view again,
    // without end.
    if (m_testHits)
        return nullptr;
    if (m_touchForwardingDisabled)
        return this;
    View* hit = View::hitTest(p);
    if (hit && hit != this)
        return hit;
    if (!hit)
        return nullptr;
    View* parent = superview();
    if (!parent)
        return this;
    // What lies under the catcher at this point, asked of the parent while the catcher answers no.
    m_testHits = true;
    View* below = parent->hitTest(convertPointTo(p, parent));
    m_testHits = false;
    // A view inside a pass-through view counts too, since the superviews are searched.
    return isPassthroughView(below) ? below : this;
}

void TouchableView::touchesBegan(const TouchList&)
{
    if (auto delegate = m_delegate.lock())
        delegate->viewWasTouched(*this);
}

} // namespace tessaly
