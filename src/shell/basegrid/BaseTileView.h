#pragma once

#include "ui/TableView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tessaly {

class Layer;
class LayerAnimation;
class View;

// One tile of a horizontal strip (BaseTableView): its content view and the animation it keeps
// running on one of its layers. Subclasses answer the reuse identifier and load their contents
// in loadTileData, which the strip calls each time the tile's row is about to show.
class BaseTileView {
public:
    BaseTileView() = default;
    // The tile's view leaves the strip with the tile.
    virtual ~BaseTileView();
    BaseTileView(const BaseTileView&) = delete;
    BaseTileView& operator=(const BaseTileView&) = delete;

    virtual void loadTileData() { }
    virtual std::string cellIdentifier() const { return {}; }

    const std::shared_ptr<View>& view() const { return m_view; }
    void setView(std::shared_ptr<View> view) { m_view = std::move(view); }
    const std::optional<IndexPath>& indexPath() const { return m_indexPath; }
    void setIndexPath(const IndexPath& path) { m_indexPath = path; }
    bool dataLoaded() const { return m_dataLoaded; }
    void setDataLoaded(bool loaded) { m_dataLoaded = loaded; }
    std::int32_t sortKey() const { return m_sortKey; }
    void setSortKey(std::int32_t key) { m_sortKey = key; }

    void setTileAnimation(std::shared_ptr<LayerAnimation> animation, std::shared_ptr<Layer> layer, std::string key);
    // Restarts the stored animation on the stored layer (a tile coming back on screen).
    void resetAllAnimations();
    const std::shared_ptr<LayerAnimation>& animation() const { return m_animation; }
    const std::shared_ptr<Layer>& layer() const { return m_layer; }
    const std::string& animationKey() const { return m_animationKey; }

private:
    std::shared_ptr<View> m_view;
    std::optional<IndexPath> m_indexPath;
    bool m_dataLoaded = false;
    std::shared_ptr<LayerAnimation> m_animation;
    std::shared_ptr<Layer> m_layer;
    std::string m_animationKey;
    std::int32_t m_sortKey = 0;
};

} // namespace tessaly
