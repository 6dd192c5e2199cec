/*
 * Connects a layout's outlets and its flip action to a card with two faces, of which one is hidden
 * at a time once it has flipped. The front view's hidden flag is the only record of which face is
 * up; flipTile reads it, and showFace changes it inside the animation block.
 */
#include "shell/basegrid/FlippingTileView.h"

#include "ui/Animation.h"
#include "ui/ImageView.h"
#include "ui/Layer.h"

#include <numbers>

namespace tessaly {

FlippingTileView::FlippingTileView()
{
    outlet("pTileFrontView", pTileFrontView);
    outlet("pTileBackView", pTileBackView);
    outlet("fTileSpecialView", fTileSpecialView);
    outlet("fTileStarView", fTileStarView);
    action("flipTile:", [this](Control&) { flipTile(); });
}

void FlippingTileView::setFlashingStar()
{
    if (fTileSpecialView)
        fTileSpecialView->setHidden(false);
    if (!fTileStarView)
        return;
    fTileStarView->setHidden(false);
    auto turn = BasicAnimation::withKeyPath("transform.rotation");
    turn->byValue = AnimValue(2 * std::numbers::pi);
    turn->repeatCount = LayerAnimation::infinity;
    turn->duration = kStarTurnSeconds;
    // Shares ownership with the star view but points at its layer, so the stored layer keeps the
    // view alive.
    std::shared_ptr<Layer> layer(fTileStarView, &fTileStarView->layer());
    setTileAnimation(turn, layer, kStarAnimationKey);
}

bool FlippingTileView::frontShowing() const
{
    return pTileFrontView && !pTileFrontView->isHidden();
}

void FlippingTileView::flipTile()
{
    if (!view())
        return;
    // Read before showFace alters it, as both the direction and the new face depend on the old
    // one.
    const bool front = frontShowing();
    View::beginAnimations("FlipTile");
    View::setAnimationDuration(kFlipSeconds);
    View::setAnimationTransition(
        front ? ViewAnimationTransition::FlipFromRight : ViewAnimationTransition::FlipFromLeft, view().get(), true);
    showFace(!front);
    View::commitAnimations();
}

void FlippingTileView::showFace(bool front)
{
    if (pTileFrontView)
        pTileFrontView->setHidden(!front);
    if (pTileBackView)
        pTileBackView->setHidden(front);
}

} // namespace tessaly
