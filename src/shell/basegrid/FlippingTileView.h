#pragma once

#include "shell/basegrid/BaseTileView.h"
#include "ui/LayoutOwner.h"

#include <memory>

namespace tessaly {

class ImageView;
class View;

// A two-faced card of a strip: a front and a back that turn over in a flip (the layout's
// "flipTile:"), and a star on the front that turns for ever over the special mark. Subclasses
// fill the faces.
class FlippingTileView : public BaseTileView, public LayoutOwner {
public:
    static constexpr double kFlipSeconds = 0.5;
    static constexpr double kStarTurnSeconds = 10.0;
    static constexpr const char* kStarAnimationKey = "rotationAnimation";

    // Shows the special mark and its star and keeps the star turning (the tile's animation, so
    // it restarts when the tile comes back on screen).
    void setFlashingStar();
    // The front face is up (the back shows after a flip).
    bool frontShowing() const;
    // Turns the card over, animated; nothing without a view.
    virtual void flipTile();

    std::shared_ptr<View> pTileFrontView, pTileBackView;
    std::shared_ptr<ImageView> fTileSpecialView, fTileStarView;

protected:
    FlippingTileView();

    // Shows the face that comes up in a flip; a card with more to change on a flip adds it.
    virtual void showFace(bool front);
};

} // namespace tessaly
