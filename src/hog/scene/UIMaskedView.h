#pragma once

#include "ui/GestureRecognizer.h"
#include "ui/ImageView.h"

#include <memory>

namespace tessaly {

class MaskTouchDelegate;

// The dark mask of a dark scene: a large picture whose clear square, at the picture's centre, is
// the only place where the scene can be tapped; a drag that starts inside the square moves it.
class UIMaskedView : public ImageView {
public:
    static constexpr const char* kImage = "darkscene.png";
    static constexpr double kCentreX = 1252;
    static constexpr double kCentreY = 750;

    UIMaskedView();
    // Adds the tap and drag recognisers (needs a shared owner).
    static std::shared_ptr<UIMaskedView> make();

    void setDelegate(std::weak_ptr<MaskTouchDelegate> delegate) { m_delegate = std::move(delegate); }
    int rectSize() const { return m_rectSize; }
    bool moveStart() const { return m_moveStart; }
    // The clear square in the mask's own coordinates.
    Rect clearSquare() const;

    // A tap at a point of the mask: inside the clear square it is a scene tap.
    void tapAt(Point inMask);
    // One report of a drag: its state, its location in the mask and its translation in the
    // superview since the last report; answers the translation left over (zero once applied).
    Point dragAt(GestureRecognizer::State state, Point inMask, Point translation);

    // Touches end here: only the recognisers speak for the mask, so a tap outside the clear square
    // never reaches the scene behind it.
    void touchesBegan(const TouchList&) override { }
    void touchesMoved(const TouchList&) override { }
    void touchesEnded(const TouchList&) override { }
    void touchesCancelled(const TouchList&) override { }

    std::string className() const override { return "UIMaskedView"; }

private:
    std::weak_ptr<MaskTouchDelegate> m_delegate;
    int m_rectSize;
    bool m_moveStart = false;
};

} // namespace tessaly
