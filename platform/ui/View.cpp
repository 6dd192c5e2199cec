/*
 * Keeps a tree of views and answers for its geometry, sibling order, coordinate conversion, hit
 * testing, layout and touch forwarding. Superviews own their subviews through shared pointers
 * while the pointers back up are raw, so the hierarchy code and the destructor clear them by hand.
 * Visible changes go through noteChange, which raises counters up the superview chain and may fire
 * the one-shot wake. Layout is driven by flags: a size change or a new subview marks the view and
 * its ancestors, and layoutIfNeeded later descends only into marked branches.
 */
#include "ui/View.h"

#include "ui/GestureRecognizer.h"
#include "ui/Layer.h"
#include "ui/TextField.h"
#include "ui/ViewAnimationContext.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <cairo.h>
#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

namespace tessaly {

namespace {
// Built on first use, so it exists even when called during another file's static initialisation.
std::function<void()>& wakeAtChange()
{
    static std::function<void()> wake;
    return wake;
}
} // namespace

void View::wakeAtNextChange(std::function<void()> wake)
{
    wakeAtChange() = std::move(wake);
    // Mirrors whether a callback is stored, so each change tests only a bool. Passing an empty
    // function cancels a pending wake.
    s_wakeAtChange = static_cast<bool>(wakeAtChange());
}

void View::callWakeAtChange()
{
    // Taken first: the call may change views again, or ask for the next wake.
    std::function<void()> wake;
    wake.swap(wakeAtChange());
    s_wakeAtChange = false;
    if (wake)
        wake();
}

View::View()
    : View(Rect {})
{
}

// The frame's position survives only in the centre: a frame at (10, 20) of 100 by 50 gives centre
// (60, 45) and bounds (0, 0, 100, 50).
View::View(const Rect& frame)
    : m_center(frame.center())
    , m_bounds(0, 0, frame.width(), frame.height())
{
}

namespace {

std::size_t surfaceBytes(cairo_surface_t* surface)
{
    // Uses the stride, not the width, because cairo may pad each row.
    return surface
        ? std::size_t(cairo_image_surface_get_stride(surface)) * std::size_t(cairo_image_surface_get_height(surface))
        : 0;
}

} // namespace

std::size_t View::contentCacheBytes() const
{
    std::size_t bytes = surfaceBytes(m_contentCache);
    for (const KeptPicture& kept : m_keptPictures)
        bytes += surfaceBytes(kept.surface);
    return bytes;
}

// Gives up the references this view owns and leaves the fields empty, so a second call does
// nothing.
void View::dropContentCaches()
{
    if (m_contentCache)
        cairo_surface_destroy(m_contentCache);
    m_contentCache = nullptr;
    for (const KeptPicture& kept : m_keptPictures)
        cairo_surface_destroy(kept.surface);
    m_keptPictures.clear();
}

View::~View()
{
    // Subviews and recognizers are shared and may outlive this view; their raw back pointers must
    // not be left dangling.
    for (auto& sub : m_subviews)
        sub->m_superview = nullptr;
    for (auto& r : m_recognizers)
        r->m_view = nullptr;
    dropContentCaches();
}

std::string View::className() const
{
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangled name is allocated with malloc, hence the free below; on failure the mangled
    // name is used and freeing null does nothing.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

Layer& View::layer()
{
    // Created at the first request, so views that never need a layer carry only an empty pointer.
    if (!m_layer)
        m_layer = std::make_shared<Layer>(*this);
    return *m_layer;
}

bool View::hasRunningAnimations() const
{
    // Reads the pointer directly, since layer() would create a layer just to answer no.
    return m_layer && m_layer->isAnimating();
}

const Layer& View::layer() const
{
    return const_cast<View*>(this)->layer();
}

// ---- Geometry

Rect View::frame() const
{
    // Centred on zero because the transform acts about the centre. The bounds origin is left out:
    // scrolling does not move the frame.
    Rect local { -m_bounds.width() / 2, -m_bounds.height() / 2, m_bounds.width(), m_bounds.height() };
    Rect r = m_transform.apply(local);
    return r.offsetBy(m_center.x, m_center.y);
}

void View::setFrame(const Rect& frame)
{
    Size size = frame.size;
    const AffineTransform& t = m_transform;
    // Works back from the wanted frame to the bounds size. Under a scale of 2, a 200 by 100 frame
    // needs bounds of 100 by 50; under a quarter turn the axes swap and it needs 100 by 200. The
    // nonzero tests also keep the divisions valid.
    if (!t.isIdentity()) {
        // Only a transform that keeps rectangles upright can be undone exactly (quarter turns,
        // scales); any other keeps the bounds size and only moves the view.
        if (t.b == 0 && t.c == 0 && t.a != 0 && t.d != 0)
            size = { frame.width() / std::fabs(t.a), frame.height() / std::fabs(t.d) };
        else if (t.a == 0 && t.d == 0 && t.b != 0 && t.c != 0)
            size = { frame.height() / std::fabs(t.b), frame.width() / std::fabs(t.c) };
        else
            size = m_bounds.size;
    }
    setCenter(frame.center());
    // The origin is passed on unchanged, so a scroll offset survives a new frame.
    if (!(size == m_bounds.size))
        setBounds({ m_bounds.origin, size });
}

void View::setBounds(const Rect& bounds)
{
    if (bounds == m_bounds)
        return;
    // Called before the member is written, so an animation context still finds the old value in
    // the view. The other animatable setters keep this order.
    animatableChange("bounds");
    noteChange();
    Size old = m_bounds.size;
    m_bounds = bounds;
    // A change of origin alone is scrolling: it needs no new layout, redraw or autoresizing.
    if (!(old == bounds.size))
        boundsSizeChanged(old);
}

void View::setCenter(Point center)
{
    // There is no equality test here, so setting the same centre again still records and counts a
    // change.
    animatableChange("position");
    m_center = center;
    noteChange();
}

void View::setTransform(const AffineTransform& transform)
{
    animatableChange("transform");
    m_transform = transform;
    noteChange();
}

void View::setAlpha(double alpha)
{
    animatableChange("opacity");
    m_alpha = std::clamp(alpha, 0.0, 1.0);
    ++s_structureChanges;
    noteChange();
}

void View::setHidden(bool hidden)
{
    if (hidden != m_hidden) {
        // Counted only when visibility really flips, and never recorded for animation.
        ++s_structureChanges;
        noteChange();
    }
    m_hidden = hidden;
}

void View::setContentMode(ContentMode mode)
{
    m_contentMode = mode;
    m_needsDisplay = true;
    noteChange();
}

void View::animatableChange(const char* key)
{
    if (auto* ctx = ViewAnimationContext::current())
        ctx->recordChange(*this, key);
}

void View::boundsSizeChanged(Size oldSize)
{
    m_needsLayout = true;
    // Starts at the superview because this view's own flag is already set. The ancestors' marks
    // are what lead layoutIfNeeded down to it.
    noteLayoutBelow(m_superview);
    m_needsDisplay = true;
    if (m_autoresizesSubviews)
        for (auto& sub : m_subviews)
            if (sub->m_autoresizingMask != AutoresizingNone)
                resizeSubview(*sub, oldSize);
}

namespace {

// Shares `delta` among the flexible parts of one axis in proportion to their sizes (evenly when
// they are all empty), as the device's autoresizing does.
void distribute(double delta, double sizes[3], const bool flexible[3])
{
    double total = 0;
    int count = 0;
    for (int i = 0; i < 3; ++i)
        if (flexible[i]) {
            // Negative parts count as empty, so they take no share while another part has a size.
            total += std::max(0.0, sizes[i]);
            ++count;
        }
    // With nothing flexible the sizes stay put, and the whole change falls to the right or bottom
    // edge.
    if (count == 0)
        return;
    // Sizes 10, 50, 40 with both margins flexible and a delta of 30 become 16, 50, 64: the margins
    // total 50, so they take 6 and 24. Two empty flexible parts would take 15 each.
    for (int i = 0; i < 3; ++i)
        if (flexible[i])
            sizes[i] += total > 0 ? delta * std::max(0.0, sizes[i]) / total : delta / count;
}

} // namespace

void View::resizeSubview(View& sub, Size oldSize)
{
    unsigned m = sub.m_autoresizingMask;
    Rect f = sub.frame();
    // Left margin, width and right margin, which add up to the old parent width. m_bounds must
    // already hold the new size, since the delta below is taken from it.
    double h[3] = { f.x(), f.width(), oldSize.width - f.maxX() };
    bool hf[3] = { (m & AutoresizingFlexibleLeftMargin) != 0, (m & AutoresizingFlexibleWidth) != 0,
        (m & AutoresizingFlexibleRightMargin) != 0 };
    distribute(m_bounds.width() - oldSize.width, h, hf);
    double v[3] = { f.y(), f.height(), oldSize.height - f.maxY() };
    bool vf[3] = { (m & AutoresizingFlexibleTopMargin) != 0, (m & AutoresizingFlexibleHeight) != 0,
        (m & AutoresizingFlexibleBottomMargin) != 0 };
    distribute(m_bounds.height() - oldSize.height, v, vf);
    // The far margins only took their share and are not passed on. setFrame in turn resizes the
    // subview's own children when its size changes.
    sub.setFrame({ h[0], v[0], h[1], v[1] });
}

// ---- Identity

View* View::viewWithTag(int tag)
{
    // Tags start at 0, so searching for 0 returns this view unless it was given another tag.
    if (m_tag == tag)
        return this;
    for (auto& sub : m_subviews)
        if (View* found = sub->viewWithTag(tag))
            return found;
    return nullptr;
}

View* View::viewWithAccessibilityIdentifier(std::string_view id)
{
    if (m_accessibilityIdentifier == id)
        return this;
    for (auto& sub : m_subviews)
        if (View* found = sub->viewWithAccessibilityIdentifier(id))
            return found;
    return nullptr;
}

// ---- Hierarchy

bool View::isDescendantOf(const View* view) const
{
    for (const View* v = this; v; v = v->m_superview)
        if (v == view)
            return true;
    return false;
}

View* View::rootView()
{
    View* v = this;
    while (v->m_superview)
        v = v->m_superview;
    return v;
}

Window* View::window()
{
    // Null while the tree's root is not a window.
    return dynamic_cast<Window*>(rootView());
}

void View::attach(std::shared_ptr<View> view, std::size_t index)
{
    // Refuses null and anything that would close a loop in the tree, which would make every walk
    // up the superviews endless.
    if (!view || view.get() == this || isDescendantOf(view.get()))
        return;
    if (view->m_superview == this) {
        // Re-inserting reorders.
        auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
        // The index was counted with the view still in the list, so removing it from an earlier
        // place shifts the target by one. In A, B, C, moving A to index 2 erases slot 0, lowers
        // the index to 1 and gives B, A, C. No hierarchy hooks run for a reorder.
        std::size_t old = static_cast<std::size_t>(it - m_subviews.begin());
        m_subviews.erase(it);
        if (index > old)
            --index;
        m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_subviews.size())), view);
        ++s_structureChanges;
        view->noteChange();
        return;
    }
    view->willMoveToSuperview(this);
    // The shared pointer held by the parameter keeps the view alive when its old parent lets go.
    if (view->m_superview)
        view->detachFromSuperview();
    view->m_superview = this;
    // The index is clamped here, after the hooks, which may have shortened the list.
    m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_subviews.size())), view);
    m_needsLayout = true;
    // The view brings whatever of its own subtree still waits for layout.
    noteLayoutBelow(this);
    ++s_structureChanges;
    // Runs once the view is linked, so the count climbs through the new ancestors.
    view->noteChange();
    view->didMoveToSuperview();
    didAddSubview(view.get());
}

void View::addSubview(std::shared_ptr<View> view)
{
    std::size_t end = m_subviews.size();
    attach(std::move(view), end);
}

void View::insertSubview(std::shared_ptr<View> view, std::size_t index)
{
    attach(std::move(view), index);
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const View* sibling)
{
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [sibling](auto& v) { return v.get() == sibling; });
    // A sibling that is not a direct subview is no error: the view goes to the front.
    if (it == m_subviews.end()) {
        addSubview(std::move(view));
        return;
    }
    attach(std::move(view), static_cast<std::size_t>(it - m_subviews.begin()));
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View* sibling)
{
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [sibling](auto& v) { return v.get() == sibling; });
    if (it == m_subviews.end()) {
        addSubview(std::move(view));
        return;
    }
    // One past the sibling, since later subviews lie in front.
    attach(std::move(view), static_cast<std::size_t>(it - m_subviews.begin()) + 1);
}

void View::bringSubviewToFront(const View* view)
{
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [view](auto& v) { return v.get() == view; });
    if (it == m_subviews.end())
        return;
    // This copy owns the view while it is out of the list; the erase might otherwise destroy it.
    auto keep = *it;
    m_subviews.erase(it);
    ++s_structureChanges;
    keep->noteChange();
    m_subviews.push_back(std::move(keep));
}

void View::sendSubviewToBack(const View* view)
{
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [view](auto& v) { return v.get() == view; });
    if (it == m_subviews.end())
        return;
    auto keep = *it;
    m_subviews.erase(it);
    ++s_structureChanges;
    keep->noteChange();
    m_subviews.insert(m_subviews.begin(), std::move(keep));
}

void View::exchangeSubviews(std::size_t i, std::size_t j)
{
    // Indices out of range leave the order alone, though the display count below still rises.
    if (i < m_subviews.size() && j < m_subviews.size()) {
        std::swap(m_subviews[i], m_subviews[j]);
        ++s_structureChanges;
        m_subviews[i]->noteChange();
        m_subviews[j]->noteChange();
    }
    noteDisplayChange();
}

void View::detachFromSuperview()
{
    View* parent = m_superview;
    if (!parent)
        return;
    // The hook and noteChange run while the view is still linked, so the parent can inspect it and
    // the old ancestors' tree counts rise. The list is searched only afterwards, as the hook may
    // have changed it.
    parent->willRemoveSubview(this);
    ++s_structureChanges;
    noteChange();
    auto it = std::find_if(
        parent->m_subviews.begin(), parent->m_subviews.end(), [this](auto& v) { return v.get() == this; });
    m_superview = nullptr;
    if (it != parent->m_subviews.end())
        parent->m_subviews.erase(it); // may drop the last owner: nothing touches `this` after
}

void View::removeFromSuperview()
{
    if (!m_superview)
        return;
    // The parent may hold the last reference, and didMoveToSuperview still has to run on this view
    // after the detach.
    auto keep = shared_from_this();
    endEditing(true);
    willMoveToSuperview(nullptr);
    detachFromSuperview();
    didMoveToSuperview();
}

// ---- Coordinates

AffineTransform View::transformToSuperview() const
{
    // bounds space -> centred -> transformed -> placed at the centre in the superview.
    AffineTransform t
        = AffineTransform::translation(-(m_bounds.x() + m_bounds.width() / 2), -(m_bounds.y() + m_bounds.height() / 2));
    // The first argument of concat is applied first. With bounds (0, 30, 100, 50), centre (60, 45)
    // and no transform, the point (0, 30) goes to (-50, -25) and then to (10, 20), the frame's
    // corner.
    t = AffineTransform::concat(t, m_transform);
    return AffineTransform::concat(t, AffineTransform::translation(m_center.x, m_center.y));
}

namespace {

AffineTransform toRoot(const View* v)
{
    // Stops below the root, whose own centre and transform are left out: the result is in the
    // root's bounds space. A null view gives the starting transform.
    AffineTransform t;
    for (; v && v->superview(); v = v->superview())
        t = AffineTransform::concat(t, v->transformToSuperview());
    return t;
}

} // namespace

Point View::convertPointTo(Point p, const View* view) const
{
    // Goes through the root's space, so the result means something only when both views share a
    // root.
    Point inRoot = toRoot(this).apply(p);
    return view ? toRoot(view).inverted().apply(inRoot) : inRoot;
}

Point View::convertPointFrom(Point p, const View* view) const
{
    Point inRoot = view ? toRoot(view).apply(p) : p;
    return toRoot(this).inverted().apply(inRoot);
}

Rect View::convertRectTo(const Rect& r, const View* view) const
{
    // Both legs are joined before the rectangle is mapped. Mapping twice would force an upright
    // rectangle in between, and opposite rotations would no longer cancel out.
    AffineTransform t = toRoot(this);
    if (view)
        t = AffineTransform::concat(t, toRoot(view).inverted());
    return t.apply(r);
}

Rect View::convertRectFrom(const Rect& r, const View* view) const
{
    AffineTransform t = view ? toRoot(view) : AffineTransform {};
    t = AffineTransform::concat(t, toRoot(this).inverted());
    return t.apply(r);
}

// ---- Hit testing

bool View::pointInside(Point p) const
{
    return m_bounds.contains(p);
}

View* View::hitTest(Point p)
{
    // Turning a view down here takes its whole subtree out too. An alpha of exactly 0.01 can still
    // be hit.
    if (!m_userInteractionEnabled || m_hidden || m_alpha < 0.01)
        return nullptr;
    // Parts of subviews that stick out of these bounds get no touches, even when the view does not
    // clip.
    if (!pointInside(p))
        return nullptr;
    // A copy: a subview's hitTest override may change the list.
    auto subs = m_subviews;
    // Backwards, because the last subview is the frontmost and the first hit wins.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        View& sub = **it;
        Point q = sub.transformToSuperview().inverted().apply(p);
        if (View* hit = sub.hitTest(q))
            return hit;
    }
    return this;
}

// ---- Layout

void View::layoutIfNeeded()
{
    if (!m_needsLayout && !m_layoutBelow)
        return;
    if (m_needsLayout) {
        // Cleared before the call, so a layoutSubviews that asks for another layout keeps its
        // request for the next pass.
        m_needsLayout = false;
        layoutSubviews();
    }
    // Cleared first: a layout below that asks for another sets it again.
    m_layoutBelow = false;
    // The copy keeps the loop valid and its views alive if a layout adds or removes subviews here.
    auto subs = m_subviews;
    for (auto& sub : subs)
        sub->layoutIfNeeded();
}

void View::sizeToFit()
{
    Size s = sizeThatFits(m_bounds.size);
    // Keeps the frame's origin, so the view grows to the right and down; setting the bounds would
    // grow it about its centre.
    Rect f = frame();
    setFrame({ f.origin, s });
}

// ---- Gestures and the responder chain

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer)
{
    if (!recognizer)
        return;
    // A recognizer belongs to one view at a time, so it leaves the old one first. Adding it again
    // to the same view makes no second entry.
    if (recognizer->m_view && recognizer->m_view != this)
        recognizer->m_view->removeGestureRecognizer(recognizer.get());
    recognizer->m_view = this;
    if (std::find(m_recognizers.begin(), m_recognizers.end(), recognizer) == m_recognizers.end())
        m_recognizers.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer)
{
    auto it = std::find_if(
        m_recognizers.begin(), m_recognizers.end(), [recognizer](auto& r) { return r.get() == recognizer; });
    if (it == m_recognizers.end())
        return;
    (*it)->m_view = nullptr;
    // The back pointer is cleared before this, as the erase may destroy the recognizer.
    m_recognizers.erase(it);
}

void View::touchesBegan(const TouchList& touches)
{
    // A controller takes the touches instead of the superview; this method does not go on up once
    // it has one. A view with neither drops them.
    if (m_controller)
        m_controller->touchesBegan(touches);
    else if (m_superview)
        m_superview->touchesBegan(touches);
}

void View::touchesMoved(const TouchList& touches)
{
    // The route is worked out anew for each phase, so changing the hierarchy during a touch can
    // change who receives the rest of it.
    if (m_controller)
        m_controller->touchesMoved(touches);
    else if (m_superview)
        m_superview->touchesMoved(touches);
}

void View::touchesEnded(const TouchList& touches)
{
    if (m_controller)
        m_controller->touchesEnded(touches);
    else if (m_superview)
        m_superview->touchesEnded(touches);
}

void View::touchesCancelled(const TouchList& touches)
{
    if (m_controller)
        m_controller->touchesCancelled(touches);
    else if (m_superview)
        m_superview->touchesCancelled(touches);
}

bool View::endEditing(bool force)
{
    TextField* editing = TextField::currentEditor();
    // True also when there was nothing to end. The test includes the view itself, so a text field
    // can end its own editing.
    if (!editing || !editing->isDescendantOf(this))
        return true;
    return editing->resignFirstResponder(force);
}

// ---- Touch locations

Point Touch::locationInView(const View* view) const
{
    // The null view stands for the root's space, which matches the stored window location only
    // while the view is in that window's tree.
    return view ? view->convertPointFrom(m_location, nullptr) : m_location;
}

Point Touch::previousLocationInView(const View* view) const
{
    // Converted like the current location, so their difference is movement in the view's own
    // units: 10 in the window is 5 inside a view scaled by 2.
    return view ? view->convertPointFrom(m_previous, nullptr) : m_previous;
}

} // namespace tessaly
