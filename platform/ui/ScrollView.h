#pragma once

#include "foundation/RunLoop.h"
#include "ui/GestureRecognizer.h"
#include "ui/View.h"

#include <functional>
#include <memory>

namespace tessaly {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) { }
    virtual void scrollViewWillBeginDragging(ScrollView&) { }
    virtual void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) { }
    virtual void scrollViewWillBeginDecelerating(ScrollView&) { }
    virtual void scrollViewDidEndDecelerating(ScrollView&) { }
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) { }
    virtual View* viewForZoomingInScrollView(ScrollView&) { return nullptr; }
    virtual void scrollViewDidZoom(ScrollView&) { }
    virtual void scrollViewDidEndZooming(ScrollView&, View* view, double scale) { }
};

// A view whose bounds origin is the scroll offset over a larger content. A drag scrolls (within
// the content, no rubber band); with paging it settles on whole pages of the view's size. A pinch
// zooms the view the delegate names, between the minimum and maximum zoom scale, by giving it a
// scale transform. Animated moves step on the run loop's clock.
class ScrollView : public View {
public:
    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;

    Size contentSize() const { return m_contentSize; }
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    // Without animation this also stops a running scroll animation.
    void setContentOffset(Point offset, bool animated = false);
    // The largest offset that keeps the content covering the view (0 where the content is smaller).
    Point maximumContentOffset() const;
    void scrollRectToVisible(const Rect& rect, bool animated);

    bool isPagingEnabled() const { return m_paging; }
    void setPagingEnabled(bool on) { m_paging = on; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool on);
    bool bounces() const { return m_bounces; }
    void setBounces(bool on) { m_bounces = on; }
    bool bouncesZoom() const { return m_bouncesZoom; }
    void setBouncesZoom(bool on) { m_bouncesZoom = on; }
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontal; }
    void setShowsHorizontalScrollIndicator(bool on) { m_showsHorizontal = on; }
    bool showsVerticalScrollIndicator() const { return m_showsVertical; }
    void setShowsVerticalScrollIndicator(bool on) { m_showsVertical = on; }
    double decelerationRate() const { return m_decelerationRate; }
    void setDecelerationRate(double rate) { m_decelerationRate = rate; }

    double minimumZoomScale() const { return m_minZoom; }
    void setMinimumZoomScale(double s) { m_minZoom = s; }
    double maximumZoomScale() const { return m_maxZoom; }
    void setMaximumZoomScale(double s) { m_maxZoom = s; }
    double zoomScale() const { return m_zoom; }
    // Clamped to the limits; keeps the centre of the view (or `anchor`, in bounds coordinates)
    // over the same content.
    void setZoomScale(double scale, bool animated = false);
    void setZoomScale(double scale, Point anchor);

    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<ScrollViewDelegate> delegate() const { return m_delegate.lock(); }

    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }
    bool isZooming() const { return m_zooming; }
    bool isScrollAnimating() const { return m_animation != nullptr; }

    PanGestureRecognizer& panGestureRecognizer() { return *m_pan; }
    PinchGestureRecognizer& pinchGestureRecognizer() { return *m_pinch; }

    static constexpr double animationDuration = 0.3;

protected:
    // Called after every change of the offset.
    virtual void didScroll();

private:
    struct Animation;
    void setup();
    void handlePan();
    void handlePinch();
    void applyZoom(double scale, Point anchor);
    View* zoomingView();
    void animateTo(Point offset, double zoom, std::function<void()> done);
    void stopAnimation();
    void step();
    void applyOffset(Point offset);

    Size m_contentSize;
    bool m_paging = false;
    bool m_scrollEnabled = true;
    bool m_bounces = true;
    bool m_bouncesZoom = true;
    bool m_showsHorizontal = true;
    bool m_showsVertical = true;
    double m_decelerationRate = 0.998;
    double m_minZoom = 1;
    double m_maxZoom = 1;
    double m_zoom = 1;
    std::weak_ptr<ScrollViewDelegate> m_delegate;
    bool m_dragging = false;
    bool m_decelerating = false;
    bool m_zooming = false;
    Point m_dragStartOffset;
    double m_pinchStartZoom = 1;
    std::shared_ptr<PanGestureRecognizer> m_pan;
    std::shared_ptr<PinchGestureRecognizer> m_pinch;
    std::unique_ptr<Animation> m_animation;
};

} // namespace tessaly
