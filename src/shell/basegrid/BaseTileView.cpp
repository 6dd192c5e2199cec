/*
 * Ties a tile's view and animation to the tile's lifetime; setting an animation stores it and
 * starts it through the same restart used later.
 */
#include "shell/basegrid/BaseTileView.h"

#include "ui/Animation.h"
#include "ui/Layer.h"
#include "ui/View.h"

namespace tessaly {

BaseTileView::~BaseTileView()
{
    if (m_view)
        m_view->removeFromSuperview();
}

void BaseTileView::setTileAnimation(
    std::shared_ptr<LayerAnimation> animation, std::shared_ptr<Layer> layer, std::string key)
{
    m_animation = std::move(animation);
    m_layer = std::move(layer);
    m_animationKey = std::move(key);
    resetAllAnimations();
}

void BaseTileView::resetAllAnimations()
{
    if (!m_layer)
        return;
    // Clears everything on the layer, including animations added elsewhere; with no stored
    // animation the layer stays still.
    m_layer->removeAllAnimations();
    if (m_animation)
        m_layer->addAnimation(*m_animation, m_animationKey);
}

} // namespace tessaly
